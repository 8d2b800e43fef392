#include "framework/ui/render/raster/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zk::ui::raster {
namespace {

struct Rgba {
  float b = 0, g = 0, r = 0, a = 0;  // premultiplied, 0..1
};

Rgba Premultiplied(const zk::Color& c) {
  const float a = std::clamp(c.a, 0.0f, 1.0f);
  return {std::clamp(c.b, 0.0f, 1.0f) * a, std::clamp(c.g, 0.0f, 1.0f) * a, std::clamp(c.r, 0.0f, 1.0f) * a, a};
}

Rgba Unpack(std::uint32_t p, bool opaque) {
  constexpr float k = 1.0f / 255.0f;
  Rgba c{static_cast<float>(p & 0xFF) * k, static_cast<float>((p >> 8) & 0xFF) * k,
         static_cast<float>((p >> 16) & 0xFF) * k, static_cast<float>(p >> 24) * k};
  if (opaque) c.a = 1.0f;
  return c;
}

std::uint32_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

// Overlap of the pixel [i, i + 1) with [lo, hi).
float Overlap(int i, float lo, float hi) {
  const float a = std::max(static_cast<float>(i), lo);
  const float b = std::min(static_cast<float>(i + 1), hi);
  return b > a ? b - a : 0.0f;
}

zk::Rect Intersect(const zk::Rect& a, const zk::Rect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.width, b.x + b.width);
  const float bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

bool Invert(const zk::Matrix3x2& m, zk::Matrix3x2& out) {
  const float det = m.m11 * m.m22 - m.m12 * m.m21;
  if (!(std::fabs(det) > 1e-12f)) return false;
  const float inv = 1.0f / det;
  out.m11 = m.m22 * inv;
  out.m12 = -m.m12 * inv;
  out.m21 = -m.m21 * inv;
  out.m22 = m.m11 * inv;
  out.m31 = -(m.m31 * out.m11 + m.m32 * out.m21);
  out.m32 = -(m.m31 * out.m12 + m.m32 * out.m22);
  return true;
}

// Adds the signed area a segment (pixels, inside the window horizontally)
// covers to the accumulation rows; the running sum along a row is then the
// winding number integrated over each pixel.
void AccumulateInside(float* acc, int cols, int rows, int* rowMin, int* rowMax, zk::Point p0, zk::Point p1) {
  float dir = 1.0f;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    dir = -1.0f;
  }
  if (p1.y <= 0.0f || p0.y >= static_cast<float>(rows) || p0.y == p1.y) return;
  const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
  float x = p0.x;
  if (p0.y < 0.0f) {
    x -= p0.y * dxdy;
    p0.y = 0.0f;
  }
  const float yEnd = std::min(p1.y, static_cast<float>(rows));
  const int y0 = static_cast<int>(p0.y);
  const int y1 = static_cast<int>(std::ceil(yEnd));
  for (int y = y0; y < y1; ++y) {
    float* line = acc + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
    const float dy = std::min(static_cast<float>(y + 1), yEnd) - std::max(static_cast<float>(y), p0.y);
    const float xnext = x + dxdy * dy;
    const float d = dy * dir;
    const float xa = std::min(x, xnext);
    const float xb = std::max(x, xnext);
    const float xaFloor = std::floor(xa);
    const int xai = static_cast<int>(xaFloor);
    const float xbCeil = std::ceil(xb);
    const int xbi = static_cast<int>(xbCeil);
    int last;
    if (xbi <= xai + 1) {
      const float xmf = 0.5f * (x + xnext) - xaFloor;
      line[xai] += d - d * xmf;
      line[xai + 1] += d * xmf;
      last = xai + 1;
    } else {
      const float s = 1.0f / (xb - xa);
      const float xaf = xa - xaFloor;
      const float a0 = 0.5f * s * (1.0f - xaf) * (1.0f - xaf);
      const float xbf = xb - xbCeil + 1.0f;
      const float am = 0.5f * s * xbf * xbf;
      line[xai] += d * a0;
      if (xbi == xai + 2) {
        line[xai + 1] += d * (1.0f - a0 - am);
      } else {
        const float a1 = s * (1.5f - xaf);
        line[xai + 1] += d * (a1 - a0);
        for (int xi = xai + 2; xi < xbi - 1; ++xi) line[xi] += d * s;
        const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
        line[xbi - 1] += d * (1.0f - a2 - am);
      }
      line[xbi] += d * am;
      last = xbi;
    }
    rowMin[y] = std::min(rowMin[y], xai);
    rowMax[y] = std::max(rowMax[y], last);
    x = xnext;
  }
}

// Splits a segment where it leaves the window horizontally; the parts beyond
// an edge run along that edge, which leaves the winding of every pixel inside
// unchanged.
void Accumulate(float* acc, int cols, int rows, int* rowMin, int* rowMax, zk::Point p0, zk::Point p1, float w) {
  if (p0.y == p1.y) return;
  float ts[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  int n = 2;
  const float dx = p1.x - p0.x;
  if (dx != 0.0f) {
    for (float edge : {0.0f, w}) {
      const float t = (edge - p0.x) / dx;
      if (t > 0.0f && t < 1.0f) ts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i) {  // at most four values: an insertion sort
    for (int k = i; k > 0 && ts[k] < ts[k - 1]; --k) std::swap(ts[k], ts[k - 1]);
  }
  for (int i = 0; i + 1 < n; ++i) {
    zk::Point a{p0.x + dx * ts[i], p0.y + (p1.y - p0.y) * ts[i]};
    zk::Point b{p0.x + dx * ts[i + 1], p0.y + (p1.y - p0.y) * ts[i + 1]};
    if (i == 0) a = p0;
    if (i + 2 == n) b = p1;
    a.x = std::clamp(a.x, 0.0f, w);
    b.x = std::clamp(b.x, 0.0f, w);
    AccumulateInside(acc, cols, rows, rowMin, rowMax, a, b);
  }
}

}  // namespace

class Canvas::Shader {
 public:
  virtual ~Shader() = default;
  // Premultiplied colours of `count` pixels of row y from x0, 4 floats each
  // (b, g, r, a); null for a constant colour, which Constant() answers.
  virtual bool ShadeRow(int y, int x0, int count, float* out) = 0;
  virtual Rgba Constant() const { return {}; }
};

class Canvas::SolidShader final : public Shader {
 public:
  explicit SolidShader(Rgba c) : c_(c) {}
  bool ShadeRow(int, int, int, float*) override { return false; }
  Rgba Constant() const override { return c_; }

 private:
  Rgba c_;
};

class Canvas::ImageShader final : public Shader {
 public:
  ImageShader(const ImageView& image, const zk::Matrix3x2& deviceToImage, const zk::Rect& source, bool repeat,
              bool nearest, const zk::Color* tint)
      : image_(image), toImage_(deviceToImage), repeat_(repeat), nearest_(nearest) {
    x0_ = std::max(0, static_cast<int>(std::floor(source.x)));
    y0_ = std::max(0, static_cast<int>(std::floor(source.y)));
    x1_ = std::min(image.width, static_cast<int>(std::ceil(source.x + source.width)));
    y1_ = std::min(image.height, static_cast<int>(std::ceil(source.y + source.height)));
    if (tint != nullptr) tint_ = {tint->b, tint->g, tint->r, 1.0f};
  }

  bool ShadeRow(int y, int x0, int count, float* out) override {
    const zk::Point start = toImage_.Apply({static_cast<float>(x0) + 0.5f, static_cast<float>(y) + 0.5f});
    for (int i = 0; i < count; ++i) {
      const zk::Point p{start.x + toImage_.m11 * static_cast<float>(i), start.y + toImage_.m12 * static_cast<float>(i)};
      const Rgba c = nearest_ ? Nearest(p) : Bilinear(p);
      out[i * 4 + 0] = c.b * tint_.b;
      out[i * 4 + 1] = c.g * tint_.g;
      out[i * 4 + 2] = c.r * tint_.r;
      out[i * 4 + 3] = c.a;
    }
    return true;
  }

 private:
  int Wrap(int v, int lo, int hi) const {
    if (hi <= lo) return lo;
    if (repeat_) {
      const int span = hi - lo;
      if ((span & (span - 1)) == 0) return lo + ((v - lo) & (span - 1));
      int m = (v - lo) % span;
      if (m < 0) m += span;
      return lo + m;
    }
    return std::clamp(v, lo, hi - 1);
  }
  Rgba Texel(int x, int y) const {
    return Unpack(image_.pixels[static_cast<std::size_t>(Wrap(y, y0_, y1_)) * image_.stride +
                                static_cast<std::size_t>(Wrap(x, x0_, x1_))],
                  image_.opaque);
  }
  Rgba Nearest(zk::Point p) const {
    return Texel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
  }
  Rgba Bilinear(zk::Point p) const {
    const float fx = p.x - 0.5f;
    const float fy = p.y - 0.5f;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix);
    const float ty = fy - static_cast<float>(iy);
    const Rgba a = Texel(ix, iy), b = Texel(ix + 1, iy), c = Texel(ix, iy + 1), d = Texel(ix + 1, iy + 1);
    auto mix = [&](float pa, float pb, float pc, float pd) {
      return (pa * (1 - tx) + pb * tx) * (1 - ty) + (pc * (1 - tx) + pd * tx) * ty;
    };
    return {mix(a.b, b.b, c.b, d.b), mix(a.g, b.g, c.g, d.g), mix(a.r, b.r, c.r, d.r), mix(a.a, b.a, c.a, d.a)};
  }

  ImageView image_;
  zk::Matrix3x2 toImage_;
  bool repeat_;
  bool nearest_;
  int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  Rgba tint_{1, 1, 1, 1};
};

class Canvas::GradientShader final : public Shader {
 public:
  GradientShader(const LinearGradient& g, const zk::Matrix3x2& deviceToUser) : g_(g), toUser_(deviceToUser) {
    axis_ = {g.end.x - g.start.x, g.end.y - g.start.y};
    length2_ = axis_.x * axis_.x + axis_.y * axis_.y;
  }
  bool ShadeRow(int y, int x0, int count, float* out) override {
    for (int i = 0; i < count; ++i) {
      const zk::Point p = toUser_.Apply({static_cast<float>(x0 + i) + 0.5f, static_cast<float>(y) + 0.5f});
      float t = length2_ > 0.0f ? ((p.x - g_.start.x) * axis_.x + (p.y - g_.start.y) * axis_.y) / length2_ : 0.0f;
      Rgba c;
      if ((t < 0.0f && !g_.extendStart) || (t > 1.0f && !g_.extendEnd) || g_.stops.empty()) {
        c = {};
      } else {
        c = Premultiplied(GradientColorAt(g_.stops, std::clamp(t, 0.0f, 1.0f)));
      }
      out[i * 4 + 0] = c.b;
      out[i * 4 + 1] = c.g;
      out[i * 4 + 2] = c.r;
      out[i * 4 + 3] = c.a;
    }
    return true;
  }

 private:
  const LinearGradient& g_;
  zk::Matrix3x2 toUser_;
  zk::Point axis_;
  float length2_ = 0.0f;
};

void EdgeCoverage(const CoverageEdge* edges, std::size_t count, int width, int height, FillRule rule,
                  std::vector<float>& scratch, float* coverage) {
  if (width <= 0 || height <= 0 || coverage == nullptr) return;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::fill(coverage, coverage + pixels, 0.0f);
  if (count == 0 || edges == nullptr) return;
  const int cols = width + 2;
  const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(height);
  scratch.assign(cells, 0.0f);
  std::vector<int> rowMin(static_cast<std::size_t>(height), INT_MAX);
  std::vector<int> rowMax(static_cast<std::size_t>(height), -1);
  for (std::size_t i = 0; i < count; ++i) {
    const CoverageEdge& e = edges[i];
    if (!std::isfinite(e.p0.x) || !std::isfinite(e.p0.y) || !std::isfinite(e.p1.x) || !std::isfinite(e.p1.y)) continue;
    Accumulate(scratch.data(), cols, height, rowMin.data(), rowMax.data(), e.p0, e.p1, static_cast<float>(width));
  }
  for (int j = 0; j < height; ++j) {
    if (rowMax[static_cast<std::size_t>(j)] < 0) continue;
    const float* line = scratch.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(cols);
    float* out = coverage + static_cast<std::size_t>(j) * static_cast<std::size_t>(width);
    float sum = 0.0f;
    for (int i = 0; i < width; ++i) {
      sum += line[i];
      float v = std::fabs(sum);
      if (rule == FillRule::EvenOdd) {
        v = std::fmod(v, 2.0f);
        if (v > 1.0f) v = 2.0f - v;
      } else if (v > 1.0f) {
        v = 1.0f;
      }
      out[i] = v < 1e-4f ? 0.0f : v;
    }
  }
}

zk::Color GradientColorAt(const std::vector<GradientStop>& stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().position) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].position) {
      const GradientStop& a = stops[i - 1];
      const GradientStop& b = stops[i];
      const float span = b.position - a.position;
      const float k = span > 0.0f ? (t - a.position) / span : 1.0f;
      return {a.color.r + (b.color.r - a.color.r) * k, a.color.g + (b.color.g - a.color.g) * k,
              a.color.b + (b.color.b - a.color.b) * k, a.color.a + (b.color.a - a.color.a) * k};
    }
  }
  return stops.back().color;
}

Canvas::Canvas(std::uint32_t* pixels, int width, int height, std::size_t stride)
    : pixels_(pixels), width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(stride) {
  State base;
  base.clipBox = {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
  stack_.push_back(base);
}

void Canvas::Save() {
  stack_.push_back(stack_.back());
}

void Canvas::Restore() {
  if (stack_.size() > 1) stack_.pop_back();
}

void Canvas::ConcatTransform(const zk::Matrix3x2& m) {
  state().transform = m * state().transform;
}
void Canvas::SetTransform(const zk::Matrix3x2& m) {
  state().transform = m;
}
void Canvas::SetAlpha(float alpha) {
  state().alpha = std::clamp(alpha, 0.0f, 1.0f);
}

bool Canvas::AxisAligned() const {
  return state().transform.m12 == 0.0f && state().transform.m21 == 0.0f;
}

float Canvas::UserTolerance() const {
  const zk::Matrix3x2& m = state().transform;
  const float scale = std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21));
  return 0.02f / std::max(scale, 1e-3f);
}

zk::Rect Canvas::ClipBounds() const {
  return state().clipBox;
}

void Canvas::ClipToRect(const zk::Rect& rect) {
  if (AxisAligned()) {
    state().clipBox = Intersect(state().clipBox, state().transform.TransformBounds(rect));
    return;
  }
  Path path(UserTolerance());
  path.AddRect(rect);
  ClipToPath(path, FillRule::NonZero);
}

void Canvas::ClipToPath(const Path& path, FillRule rule) {
  State& s = state();
  auto mask = std::make_shared<Mask>();
  mask->coverage.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  const Mask* old = s.mask.get();
  float left = static_cast<float>(width_), top = static_cast<float>(height_), right = 0.0f, bottom = 0.0f;
  Rasterize(path, rule, s.clipBox, [&](int y, int x0, int x1, const float* coverage) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
      const float prior = old != nullptr ? static_cast<float>(old->coverage[at]) : 255.0f;
      const float box = Overlap(x, s.clipBox.x, s.clipBox.x + s.clipBox.width) *
                        Overlap(y, s.clipBox.y, s.clipBox.y + s.clipBox.height);
      const float v = prior * coverage[x - x0] * box;
      mask->coverage[at] = static_cast<std::uint8_t>(std::min(255.0f, v + 0.5f));
    }
    left = std::min(left, static_cast<float>(x0));
    right = std::max(right, static_cast<float>(x1));
    top = std::min(top, static_cast<float>(y));
    bottom = std::max(bottom, static_cast<float>(y + 1));
  });
  s.clipBox = right > left && bottom > top ? Intersect(s.clipBox, {left, top, right - left, bottom - top})
                                           : zk::Rect{0, 0, 0, 0};
  s.mask = std::move(mask);
}

template <typename Emit>
void Canvas::Rasterize(const Path& path, FillRule rule, const zk::Rect& limit, Emit&& emit) {
  const zk::Matrix3x2& m = state().transform;
  std::vector<std::vector<zk::Point>> device;
  device.reserve(path.Contours().size());
  float left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (const Contour& c : path.Contours()) {
    if (c.points.size() < 2) continue;
    auto& out = device.emplace_back();
    out.reserve(c.points.size());
    for (const zk::Point& p : c.points) {
      const zk::Point d = m.Apply(p);
      if (!std::isfinite(d.x) || !std::isfinite(d.y)) {
        device.pop_back();
        break;
      }
      out.push_back(d);
      if (!any) {
        left = right = d.x;
        top = bottom = d.y;
        any = true;
      }
      left = std::min(left, d.x);
      right = std::max(right, d.x);
      top = std::min(top, d.y);
      bottom = std::max(bottom, d.y);
    }
  }
  if (!any) return;
  const zk::Rect window = Intersect(Intersect({left, top, right - left, bottom - top}, limit),
                                    {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)});
  const int ix0 = static_cast<int>(std::floor(window.x));
  const int iy0 = static_cast<int>(std::floor(window.y));
  const int ix1 = static_cast<int>(std::ceil(window.x + window.width));
  const int iy1 = static_cast<int>(std::ceil(window.y + window.height));
  if (window.width <= 0.0f || window.height <= 0.0f || ix1 <= ix0 || iy1 <= iy0) return;
  const int ww = ix1 - ix0;
  const int wh = iy1 - iy0;
  const int cols = ww + 2;
  const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(wh);
  if (accumulation_.size() < cells) accumulation_.resize(cells, 0.0f);
  std::vector<int> rowMin(static_cast<std::size_t>(wh), INT_MAX);
  std::vector<int> rowMax(static_cast<std::size_t>(wh), -1);
  const zk::Point origin{static_cast<float>(ix0), static_cast<float>(iy0)};
  for (const auto& contour : device) {
    const std::size_t n = contour.size();
    for (std::size_t i = 0; i < n; ++i) {
      const zk::Point a{contour[i].x - origin.x, contour[i].y - origin.y};
      const zk::Point b{contour[(i + 1) % n].x - origin.x, contour[(i + 1) % n].y - origin.y};
      Accumulate(accumulation_.data(), cols, wh, rowMin.data(), rowMax.data(), a, b, static_cast<float>(ww));
    }
  }
  rowCoverage_.resize(static_cast<std::size_t>(ww) + 2);
  for (int j = 0; j < wh; ++j) {
    if (rowMax[static_cast<std::size_t>(j)] < 0) continue;
    float* line = accumulation_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(cols);
    const int first = std::max(rowMin[static_cast<std::size_t>(j)], 0);
    const int lastCell = rowMax[static_cast<std::size_t>(j)];
    const int last = std::min(lastCell, ww - 1);
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) {
      sum += line[i];
      line[i] = 0.0f;
      float v = std::fabs(sum);
      if (rule == FillRule::EvenOdd) {
        v = std::fmod(v, 2.0f);
        if (v > 1.0f) v = 2.0f - v;
      } else if (v > 1.0f) {
        v = 1.0f;
      }
      rowCoverage_[static_cast<std::size_t>(i - first)] = v < 1e-4f ? 0.0f : v;
    }
    for (int i = last + 1; i <= lastCell; ++i) line[i] = 0.0f;
    if (last >= first) emit(iy0 + j, ix0 + first, ix0 + last + 1, rowCoverage_.data());
  }
}

void Canvas::BlendRow(int y, int x0, int x1, const float* coverage, Shader& shader) {
  const State& s = state();
  const int count = x1 - x0;
  if (count <= 0) return;
  const float* shaded = nullptr;
  const Rgba constant = shader.Constant();
  shaded_.resize(static_cast<std::size_t>(count) * 4);
  if (shader.ShadeRow(y, x0, count, shaded_.data())) shaded = shaded_.data();
  const std::uint8_t* mask =
      s.mask != nullptr ? s.mask->coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)
                        : nullptr;
  std::uint32_t* row = pixels_ + static_cast<std::size_t>(y) * stride_;
  constexpr float k = 1.0f / 255.0f;
  // A solid opaque colour at full coverage replaces the pixel in either mode
  // that paints; the packed word is exactly what the blend would round to.
  const bool solidOpaque = shaded == nullptr && constant.a >= 1.0f && s.blend != BlendMode::DestinationOut;
  const std::uint32_t packed =
      (ToByte(constant.a) << 24) | (ToByte(constant.r) << 16) | (ToByte(constant.g) << 8) | ToByte(constant.b);
  const bool copyTransparent = shaded == nullptr && s.blend == BlendMode::Copy && constant.a <= 0.0f;
  // A solid colour blends over in integers: the source scaled by its
  // coverage and rounded to bytes, then d = s + (d × (255 − sa) + 127) / 255.
  const bool solidOver = shaded == nullptr && s.blend == BlendMode::SourceOver;
  const std::uint32_t s8[4] = {ToByte(constant.b), ToByte(constant.g), ToByte(constant.r), ToByte(constant.a)};
  const std::uint32_t keep8 = 255u - s8[3];
  for (int i = 0; i < count; ++i) {
    const int x = x0 + i;
    if (coverage[i] <= 0.0f) continue;
    float c = coverage[i] * s.alpha;
    if (mask != nullptr) c *= static_cast<float>(mask[x]) * k;
    if (c <= 0.0f && s.blend != BlendMode::Copy) continue;
    if (c >= 1.0f && solidOpaque) {
      row[x] = packed;
      continue;
    }
    if (coverage[i] >= 1.0f && copyTransparent) {
      row[x] = 0;
      continue;
    }
    if (solidOver) {
      const bool full = c >= 1.0f;
      const std::uint32_t sb = full ? s8[0] : ToByte(constant.b * c);
      const std::uint32_t sg = full ? s8[1] : ToByte(constant.g * c);
      const std::uint32_t sr = full ? s8[2] : ToByte(constant.r * c);
      const std::uint32_t sa = full ? s8[3] : ToByte(constant.a * c);
      const std::uint32_t keep = full ? keep8 : 255u - sa;
      const std::uint32_t d = row[x];
      const std::uint32_t b = sb + ((d & 0xFF) * keep + 127) / 255;
      const std::uint32_t g = sg + (((d >> 8) & 0xFF) * keep + 127) / 255;
      const std::uint32_t r = sr + (((d >> 16) & 0xFF) * keep + 127) / 255;
      const std::uint32_t a = sa + ((d >> 24) * keep + 127) / 255;
      row[x] = (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
      continue;
    }
    if (shaded != nullptr && shaded[i * 4 + 3] <= 0.0f && s.blend != BlendMode::Copy) continue;
    Rgba src = constant;
    if (shaded != nullptr) src = {shaded[i * 4], shaded[i * 4 + 1], shaded[i * 4 + 2], shaded[i * 4 + 3]};
    const Rgba d = Unpack(row[x], false);
    Rgba o;
    switch (s.blend) {
      case BlendMode::Copy: {
        const float keep = 1.0f - std::min(coverage[i], 1.0f);
        const float a = std::min(c / std::max(coverage[i], 1e-6f), 1.0f);  // alpha and mask, not coverage
        o = {src.b * a * coverage[i] + d.b * keep, src.g * a * coverage[i] + d.g * keep,
             src.r * a * coverage[i] + d.r * keep, src.a * a * coverage[i] + d.a * keep};
        break;
      }
      case BlendMode::DestinationOut: {
        const float keep = 1.0f - src.a * c;
        o = {d.b * keep, d.g * keep, d.r * keep, d.a * keep};
        break;
      }
      case BlendMode::SourceOver:
      default: {
        const float keep = 1.0f - src.a * c;
        o = {src.b * c + d.b * keep, src.g * c + d.g * keep, src.r * c + d.r * keep, src.a * c + d.a * keep};
        break;
      }
    }
    row[x] = (ToByte(o.a) << 24) | (ToByte(o.r) << 16) | (ToByte(o.g) << 8) | ToByte(o.b);
  }
}

void Canvas::PaintRect(const zk::Rect& device, Shader& shader) {
  const zk::Rect box = Intersect(Intersect(device, state().clipBox),
                                 {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)});
  if (box.width <= 0.0f || box.height <= 0.0f) return;
  const int ix0 = static_cast<int>(std::floor(box.x));
  const int iy0 = static_cast<int>(std::floor(box.y));
  const int ix1 = std::min(width_, static_cast<int>(std::ceil(box.x + box.width)));
  const int iy1 = std::min(height_, static_cast<int>(std::ceil(box.y + box.height)));
  std::vector<float>& columns = rectColumns_;
  columns.resize(static_cast<std::size_t>(std::max(ix1 - ix0, 0)));
  for (int x = ix0; x < ix1; ++x) columns[static_cast<std::size_t>(x - ix0)] = Overlap(x, box.x, box.x + box.width);
  std::vector<float>& line = rectLine_;
  line.resize(columns.size());
  for (int y = iy0; y < iy1; ++y) {
    const float cy = Overlap(y, box.y, box.y + box.height);
    for (std::size_t i = 0; i < columns.size(); ++i) line[i] = columns[i] * cy;
    BlendRow(y, ix0, ix1, line.data(), shader);
  }
}

void Canvas::Paint(const Path& path, FillRule rule, Shader& shader) {
  const State& s = state();
  const zk::Rect clip = s.clipBox;
  std::vector<float>& line = rectLine_;
  Rasterize(path, rule, clip, [&](int y, int x0, int x1, const float* coverage) {
    line.assign(coverage, coverage + (x1 - x0));
    const float cy = Overlap(y, clip.y, clip.y + clip.height);
    for (int x = x0; x < x1; ++x)
      line[static_cast<std::size_t>(x - x0)] *= Overlap(x, clip.x, clip.x + clip.width) * cy;
    BlendRow(y, x0, x1, line.data(), shader);
  });
}

void Canvas::FillRect(const zk::Rect& rect, const zk::Color& color) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  SolidShader shader(Premultiplied(color));
  if (AxisAligned()) {
    PaintRect(state().transform.TransformBounds(rect), shader);
    return;
  }
  Path path(UserTolerance());
  path.AddRect(rect);
  Paint(path, FillRule::NonZero, shader);
}

void Canvas::FillPath(const Path& path, FillRule rule, const zk::Color& color) {
  SolidShader shader(Premultiplied(color));
  Paint(path, rule, shader);
}

void Canvas::StrokePath(const Path& path, const StrokeStyle& style, const zk::Color& color) {
  FillPath(raster::StrokePath(path, style), FillRule::NonZero, color);
}

void Canvas::FillClip(const zk::Color& color) {
  SolidShader shader(Premultiplied(color));
  PaintRect(state().clipBox, shader);
}

void Canvas::DrawImage(const ImageView& image, const zk::Rect& dest, const zk::Rect& sourceIn, const zk::Color* tint) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || !(dest.width > 0.0f) ||
      !(dest.height > 0.0f)) {
    return;
  }
  zk::Rect source = sourceIn;
  if (!(source.width > 0.0f) || !(source.height > 0.0f)) {
    source = {0.0f, 0.0f, static_cast<float>(image.width), static_cast<float>(image.height)};
  }
  // Image pixels to user space, then to device space.
  const zk::Matrix3x2 imageToUser{dest.width / source.width,
                                  0.0f,
                                  0.0f,
                                  dest.height / source.height,
                                  dest.x - source.x * dest.width / source.width,
                                  dest.y - source.y * dest.height / source.height};
  zk::Matrix3x2 deviceToImage;
  if (!Invert(imageToUser * state().transform, deviceToImage)) return;
  ImageShader shader(image, deviceToImage, source, false, state().interpolation == Interpolation::None, tint);
  if (AxisAligned()) {
    PaintRect(state().transform.TransformBounds(dest), shader);
    return;
  }
  Path path(UserTolerance());
  path.AddRect(dest);
  Paint(path, FillRule::NonZero, shader);
}

void Canvas::FillTiled(const ImageView& image, const zk::Rect& area, zk::Point origin, zk::Point tileSize) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || !(tileSize.x > 0.0f) ||
      !(tileSize.y > 0.0f) || !(area.width > 0.0f) || !(area.height > 0.0f)) {
    return;
  }
  const float sx = tileSize.x / static_cast<float>(image.width);
  const float sy = tileSize.y / static_cast<float>(image.height);
  const zk::Matrix3x2 imageToUser{sx, 0.0f, 0.0f, sy, origin.x, origin.y};
  zk::Matrix3x2 deviceToImage;
  if (!Invert(imageToUser * state().transform, deviceToImage)) return;
  const zk::Rect whole{0.0f, 0.0f, static_cast<float>(image.width), static_cast<float>(image.height)};
  ImageShader shader(image, deviceToImage, whole, true, state().interpolation == Interpolation::None, nullptr);
  if (AxisAligned()) {
    PaintRect(state().transform.TransformBounds(area), shader);
    return;
  }
  Path path(UserTolerance());
  path.AddRect(area);
  Paint(path, FillRule::NonZero, shader);
}

void Canvas::FillClipGradient(const LinearGradient& gradient) {
  zk::Matrix3x2 deviceToUser;
  if (!Invert(state().transform, deviceToUser)) return;
  GradientShader shader(gradient, deviceToUser);
  PaintRect(state().clipBox, shader);
}

void Canvas::FillGradient(const Path& path, FillRule rule, const LinearGradient& gradient) {
  zk::Matrix3x2 deviceToUser;
  if (!Invert(state().transform, deviceToUser)) return;
  GradientShader shader(gradient, deviceToUser);
  Paint(path, rule, shader);
}

}  // namespace zk::ui::raster
