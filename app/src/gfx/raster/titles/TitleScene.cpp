#include "gfx/raster/titles/TitleScene.h"

#include <algorithm>
#include <cmath>

namespace mt::gfx::titlescene {

Affine Affine::Then(const Affine& o) const {
  Affine r;
  r.a = o.a * a + o.c * b;
  r.b = o.b * a + o.d * b;
  r.c = o.a * c + o.c * d;
  r.d = o.b * c + o.d * d;
  r.tx = o.a * tx + o.c * ty + o.tx;
  r.ty = o.b * tx + o.d * ty + o.ty;
  return r;
}

bool Affine::Invert(Affine* out) const {
  if (out == nullptr) return false;
  const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  Affine r;
  r.a = static_cast<float>(d / det);
  r.b = static_cast<float>(-b / det);
  r.c = static_cast<float>(-c / det);
  r.d = static_cast<float>(a / det);
  r.tx = -(tx * r.a + ty * r.c);
  r.ty = -(tx * r.b + ty * r.d);
  *out = r;
  return true;
}

ShapeBuilder::ShapeBuilder(const Affine& transform, float tolerance)
    : transform_(transform), tolerance_(std::max(tolerance, 0.01f)) {}

void ShapeBuilder::Add(float x, float y) {
  if (x == current_[0] && y == current_[1]) return;
  const Segment s{current_[0], current_[1], x, y};
  if (!any_) {
    shape_.bounds[0] = std::min(s.x0, s.x1);
    shape_.bounds[1] = std::min(s.y0, s.y1);
    shape_.bounds[2] = std::max(s.x0, s.x1);
    shape_.bounds[3] = std::max(s.y0, s.y1);
    any_ = true;
  } else {
    shape_.bounds[0] = std::min({shape_.bounds[0], s.x0, s.x1});
    shape_.bounds[1] = std::min({shape_.bounds[1], s.y0, s.y1});
    shape_.bounds[2] = std::max({shape_.bounds[2], s.x0, s.x1});
    shape_.bounds[3] = std::max({shape_.bounds[3], s.y0, s.y1});
  }
  shape_.segments.push_back(s);
  current_[0] = x;
  current_[1] = y;
}

void ShapeBuilder::MoveTo(float x, float y) {
  if (open_) Add(start_[0], start_[1]);
  float px = 0, py = 0;
  transform_.Apply(x, y, px, py);
  start_[0] = current_[0] = px;
  start_[1] = current_[1] = py;
  open_ = true;
}

void ShapeBuilder::LineTo(float x, float y) {
  float px = 0, py = 0;
  transform_.Apply(x, y, px, py);
  if (open_) {
    Add(px, py);
    return;
  }
  start_[0] = current_[0] = px;
  start_[1] = current_[1] = py;
  open_ = true;
}

namespace {

int SegmentCount(double v, double factor, float tolerance) {
  const double n = std::ceil(std::sqrt(v * factor / tolerance));
  if (!std::isfinite(n) || n < 1.0) return 1;
  return n > 64.0 ? 64 : static_cast<int>(n);
}

}  // namespace

void ShapeBuilder::QuadTo(float cx, float cy, float x, float y) {
  float qx = 0, qy = 0, ex = 0, ey = 0;
  transform_.Apply(cx, cy, qx, qy);
  transform_.Apply(x, y, ex, ey);
  if (!open_) {
    start_[0] = current_[0] = qx;
    start_[1] = current_[1] = qy;
    open_ = true;
  }
  const float p0x = current_[0], p0y = current_[1];
  const double v = std::hypot(static_cast<double>(p0x) - 2.0 * qx + ex, static_cast<double>(p0y) - 2.0 * qy + ey);
  const int n = SegmentCount(v, 0.25, tolerance_);
  for (int i = 1; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float u = 1.0f - t;
    Add(u * u * p0x + 2 * u * t * qx + t * t * ex, u * u * p0y + 2 * u * t * qy + t * t * ey);
  }
  Add(ex, ey);
}

void ShapeBuilder::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  float ax = 0, ay = 0, bx = 0, by = 0, ex = 0, ey = 0;
  transform_.Apply(c1x, c1y, ax, ay);
  transform_.Apply(c2x, c2y, bx, by);
  transform_.Apply(x, y, ex, ey);
  if (!open_) {
    start_[0] = current_[0] = ax;
    start_[1] = current_[1] = ay;
    open_ = true;
  }
  const float p0x = current_[0], p0y = current_[1];
  const double v1 = std::hypot(static_cast<double>(p0x) - 2.0 * ax + bx, static_cast<double>(p0y) - 2.0 * ay + by);
  const double v2 = std::hypot(static_cast<double>(ax) - 2.0 * bx + ex, static_cast<double>(ay) - 2.0 * by + ey);
  const int n = SegmentCount(std::max(v1, v2), 0.75, tolerance_);
  for (int i = 1; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    Add(w0 * p0x + w1 * ax + w2 * bx + w3 * ex, w0 * p0y + w1 * ay + w2 * by + w3 * ey);
  }
  Add(ex, ey);
}

void ShapeBuilder::Close() {
  if (!open_) return;
  Add(start_[0], start_[1]);
  open_ = false;
}

Shape ShapeBuilder::Take() {
  Close();
  Shape out = std::move(shape_);
  shape_ = Shape{};
  any_ = false;
  return out;
}

float TextContrast(float pixelSize) {
  if (!(pixelSize > 0.0f)) return 0.0f;
  return std::clamp((128.0f - pixelSize) * 0.03125f, 0.0f, 1.0f);
}

}  // namespace mt::gfx::titlescene
