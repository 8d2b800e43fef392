// The geometric drawing operations: each records into the current display
// list (when one is recorded) and draws into the immediate context (when one
// is open); the two branches run independently in one call.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/RendererImpl.h"

namespace zk::ui {
namespace {

using render::PackColor;

constexpr std::size_t kMaxDashes = 512;
constexpr std::size_t kDashedRunEntries = 32;
// The dashed-run cache is bounded by bytes as well as by entries: 32 runs of
// the largest size would otherwise hold a gigabyte.
constexpr std::size_t kDashedRunBytes = std::size_t{64} << 20;
constexpr double kMaxRunPixels = 8388608.0;

zk::Color WithAlpha(const zk::Color& c, float alpha) {
  return {c.r, c.g, c.b, alpha};
}

bool DashCacheEnabled() {
  static const bool on = [] {
    const char* v = std::getenv("ZKI_DASH_CACHE");
    return !(v != nullptr && v[0] == '0');
  }();
  return on;
}

std::int32_t Sixteenths(float v) {
  return static_cast<std::int32_t>(std::lround(v * 16.0f));
}

bool IsConvex(const zk::Point* p, std::size_t n) {
  bool positive = false;
  bool negative = false;
  for (std::size_t i = 0; i < n; ++i) {
    const zk::Point a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const float cross = (b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y);
    if (cross > 0.000001f) positive = true;
    if (cross < -0.000001f) negative = true;
  }
  return !(positive && negative);
}

// The on and off lengths of the immediate path's dashes, in points.
std::vector<float> ApplyDash(float dash, float width, DashCap cap) {
  const float d = std::max(dash, 0.25f);
  if (cap == DashCap::Round) {
    const float on = std::max(d - width, 0.05f);
    return {on, 2.0f * d - on};
  }
  return {d, d};
}

raster::LineCap CapOf(DashCap cap) {
  return cap == DashCap::Round ? raster::LineCap::Round : raster::LineCap::Butt;
}

// Appends the butt dashes of one line (display-list units: line widths).
void RecordButtDashes(render::DisplayList& list, zk::Point a, zk::Point b, std::uint32_t color, float width, float dash,
                      float phase) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0.0f)) return;
  const float unit = width > 0.0f ? width : 1.0f;
  const float r = unit * (dash > 0.0f ? dash : 1.0f);
  const float period = 2.0f * r;
  const zk::Point u{dx / len, dy / len};
  float start = std::fmod(phase * unit, period);
  if (start < 0.0f) start += period;
  start = -start;
  for (std::size_t n = 0; start < len && n < kMaxDashes; start += period, ++n) {
    const float s0 = std::max(start, 0.0f);
    const float s1 = std::min(len, start + r);
    if (s1 > s0) list.AddLine({a.x + u.x * s0, a.y + u.y * s0}, {a.x + u.x * s1, a.y + u.y * s1}, color, width);
  }
}

}  // namespace

bool PatternCellIsInk(PatternId id, int x, int y) noexcept {
  x &= 7;
  y &= 7;
  switch (id) {
    case PatternId::Checker:
      return (x + y) % 2 == 0;
    case PatternId::DotGrid:
      return x % 2 == 0 && y % 2 == 0;
    case PatternId::DotGridInverse:
      return !(x % 2 == 0 && y % 2 == 0);
    case PatternId::EvenRows:
      return y % 2 == 0;
    case PatternId::ScatterA:
      return x == static_cast<int>((0x15F872u >> (3 * y)) & 7);
    case PatternId::ScatterB:
      return x == static_cast<int>((0x2F2F05u >> (3 * y)) & 7);
    case PatternId::SparseDot:
      return x == 0 && y == 0;
  }
  return false;
}

std::size_t Renderer::Impl::PatternKeyHash::operator()(const PatternKey& k) const noexcept {
  return (std::size_t{k.id} * 0x9E3779B97F4A7C15ull) ^ (std::size_t{k.ink} << 1) ^ (std::size_t{k.background} << 7) ^
         k.scale256;
}

std::size_t Renderer::Impl::DashedRunKeyHash::operator()(const DashedRunKey& k) const noexcept {
  std::size_t h = 1469598103934665603ull;
  for (std::int64_t v :
       {std::int64_t{k.length16}, std::int64_t{k.width16}, std::int64_t{k.dash16}, std::int64_t{k.phase16},
        std::int64_t{k.color}, std::int64_t{k.scale16}, std::int64_t{k.roundCap}, std::int64_t{k.bits}}) {
    h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull;
  }
  return h;
}

void Renderer::FillRect(const zk::Rect& rect, const zk::Color& color) {
  if (countPaintOps) paintOps.rects += 1;
  if (currentList_ != nullptr) currentList_->AddRect(rect, PackColor(color));
  if (HasContext() && !Suppressed(kSuppressShape) && rect.width > 0.0f && rect.height > 0.0f) {
    impl_->context->FillRect(rect, WithAlpha(color, color.a * CgOpacity()));
  }
}

void Renderer::DrawRect(const zk::Rect& rect, const zk::Color& color, float width) {
  if (countPaintOps) paintOps.rects += 1;
  if (currentList_ != nullptr) currentList_->AddRectOutline(rect, PackColor(color), width);
  if (!HasContext() || Suppressed(kSuppressShape) || !(rect.width > 0.0f) || !(rect.height > 0.0f) || !(width > 0.0f)) {
    return;
  }
  // A stroke centred on the rectangle's edge: the ring between the rectangle
  // grown and shrunk by half the width.
  const float h = width * 0.5f;
  raster::Path path(impl_->context->UserTolerance());
  path.AddRect({rect.x - h, rect.y - h, rect.width + width, rect.height + width});
  if (rect.width > width && rect.height > width)
    path.AddRect({rect.x + h, rect.y + h, rect.width - width, rect.height - width});
  impl_->context->FillPath(path, raster::FillRule::EvenOdd, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::FillRoundedRect(const zk::Rect& rect, float radius, const zk::Color& color) {
  if (countPaintOps) paintOps.roundedRects += 1;
  if (currentList_ != nullptr) currentList_->AddRoundedRect(rect, radius, PackColor(color));
  if (!HasContext() || Suppressed(kSuppressShape) || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.AddRoundedRect(rect, std::clamp(radius, 0.0f, std::min(rect.width, rect.height) * 0.5f));
  impl_->context->FillPath(path, raster::FillRule::NonZero, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::DrawRoundedRect(const zk::Rect& rect, float radius, const zk::Color& color, float width) {
  if (countPaintOps) paintOps.roundedRects += 1;
  if (currentList_ != nullptr) currentList_->AddRoundedRectOutline(rect, radius, PackColor(color), width);
  if (!HasContext() || Suppressed(kSuppressShape) || !(rect.width > 0.0f) || !(rect.height > 0.0f) || !(width > 0.0f)) {
    return;
  }
  // The offsets of a rounded rectangle are rounded rectangles, so the ring
  // between them is the exact centred stroke.
  const float r = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) * 0.5f);
  const float h = width * 0.5f;
  raster::Path path(impl_->context->UserTolerance());
  path.AddRoundedRect({rect.x - h, rect.y - h, rect.width + width, rect.height + width}, r + h);
  if (rect.width > width && rect.height > width) {
    path.AddRoundedRect({rect.x + h, rect.y + h, rect.width - width, rect.height - width}, std::max(r - h, 0.0f));
  }
  impl_->context->FillPath(path, raster::FillRule::EvenOdd, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::FillCircle(zk::Point center, float radius, const zk::Color& color) {
  if (countPaintOps) paintOps.circles += 1;
  if (currentList_ != nullptr) currentList_->AddCircle(center, radius, PackColor(color));
  if (!HasContext() || !(radius > 0.0f)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.AddEllipse({center.x - radius, center.y - radius, 2.0f * radius, 2.0f * radius});
  impl_->context->FillPath(path, raster::FillRule::NonZero, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::DrawLine(zk::Point a, zk::Point b, const zk::Color& color, float width) {
  if (countPaintOps) paintOps.lines += 1;
  if (currentList_ != nullptr) currentList_->AddLine(a, b, PackColor(color), width);
  if (!HasContext() || Suppressed(kSuppressLine) || !(width > 0.0f)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.MoveTo(a);
  path.LineTo(b);
  raster::StrokeStyle style;
  style.width = width;
  style.cap = raster::LineCap::Round;
  impl_->context->StrokePath(path, style, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::RecordPolygon(const zk::Point* points, std::size_t n, const zk::Color& color) {
  if (currentList_ == nullptr || points == nullptr || n < 3) return;
  if (!IsConvex(points, n)) {
    currentList_->unsupportedCount += 1;
    return;
  }
  const std::uint32_t c = PackColor(color);
  if (n == 3) {
    currentList_->AddTriangle(points[0], points[1], points[2], c, 7);
    return;
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::uint32_t mask = i == 1 ? 5u : (i + 2 == n ? 3u : 1u);
    currentList_->AddTriangle(points[0], points[i], points[i + 1], c, mask);
  }
}

void Renderer::FillPolygon(const zk::Point* points, std::size_t count, const zk::Color& color) {
  if (countPaintOps) paintOps.polygons += 1;
  RecordPolygon(points, count, color);
  if (!HasContext() || points == nullptr || count < 3) return;
  raster::Path path(impl_->context->UserTolerance());
  path.AddPolygon(points, count);
  impl_->context->FillPath(path, raster::FillRule::NonZero, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::RecordRectMinusConvex(const zk::Rect& rect, const zk::Point* points, std::size_t n,
                                     const zk::Color& color) {
  if (currentList_ == nullptr || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  const std::uint32_t c = PackColor(color);
  if (points == nullptr || n < 3) {
    currentList_->AddRect(rect, c);
    return;
  }
  if (!IsConvex(points, n)) {
    currentList_->unsupportedCount += 1;
    currentList_->AddRect(rect, c);
    return;
  }
  const float L = rect.x, T = rect.y, R = rect.x + rect.width, B = rect.y + rect.height;
  // Clip the hole to the rectangle, one side at a time.
  std::vector<zk::Point> poly(points, points + n);
  auto clip = [&](auto inside, auto cross) {
    std::vector<zk::Point> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const zk::Point p = poly[i];
      const zk::Point q = poly[(i + 1) % poly.size()];
      const bool pin = inside(p);
      const bool qin = inside(q);
      if (pin) out.push_back(p);
      if (pin != qin) out.push_back(cross(p, q));
    }
    poly = std::move(out);
  };
  auto atX = [](float x) {
    return [x](zk::Point p, zk::Point q) { return zk::Point{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
  };
  auto atY = [](float y) {
    return [y](zk::Point p, zk::Point q) { return zk::Point{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
  };
  clip([&](zk::Point p) { return p.x >= L; }, atX(L));
  clip([&](zk::Point p) { return p.x <= R; }, atX(R));
  clip([&](zk::Point p) { return p.y >= T; }, atY(T));
  clip([&](zk::Point p) { return p.y <= B; }, atY(B));
  float area = 0.0f;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const zk::Point p = poly[i], q = poly[(i + 1) % poly.size()];
    area += p.x * q.y - q.x * p.y;
  }
  if (poly.size() < 3 || std::fabs(area) < 0.001f) {
    currentList_->AddRect(rect, c);
    return;
  }
  const std::size_t m = poly.size();
  std::size_t left = 0, right = 0;
  for (std::size_t i = 1; i < m; ++i) {
    if (poly[i].x < poly[left].x || (poly[i].x == poly[left].x && poly[i].y < poly[left].y)) left = i;
    if (poly[i].x > poly[right].x || (poly[i].x == poly[right].x && poly[i].y > poly[right].y)) right = i;
  }
  std::vector<zk::Point> chainA, chainB;
  for (std::size_t i = left;; i = (i + 1) % m) {
    chainA.push_back(poly[i]);
    if (i == right) break;
  }
  for (std::size_t i = left;; i = (i + m - 1) % m) {
    chainB.push_back(poly[i]);
    if (i == right) break;
  }
  auto sumOf = [](const std::vector<zk::Point>& chain) {
    float s = 0.0f;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      s += (chain[i + 1].x - chain[i].x) * (chain[i].y + chain[i + 1].y);
    }
    return s;
  };
  const bool aUpper = sumOf(chainA) <= sumOf(chainB);
  const std::vector<zk::Point>& upper = aUpper ? chainA : chainB;
  const std::vector<zk::Point>& lower = aUpper ? chainB : chainA;
  const float lx = poly[left].x;
  const float rx = poly[right].x;
  if (lx > L) {
    currentList_->AddTriangle({L, T}, {lx, T}, {lx, B}, c, 4);
    currentList_->AddTriangle({L, T}, {lx, B}, {L, B}, c, 3);
  }
  if (rx < R) {
    currentList_->AddTriangle({rx, T}, {R, T}, {R, B}, c, 5);
    currentList_->AddTriangle({rx, T}, {R, B}, {rx, B}, c, 1);
  }
  for (std::size_t i = 0; i + 1 < upper.size(); ++i) {
    const zk::Point p0 = upper[i], p1 = upper[i + 1];
    if (!(p1.x - p0.x > 0.0f)) continue;
    currentList_->AddTriangle({p0.x, T}, {p1.x, T}, p1, c, 4);
    currentList_->AddTriangle({p0.x, T}, p1, p0, c, 1);
  }
  for (std::size_t i = 0; i + 1 < lower.size(); ++i) {
    const zk::Point p0 = lower[i], p1 = lower[i + 1];
    if (!(p1.x - p0.x > 0.0f)) continue;
    currentList_->AddTriangle(p0, p1, {p1.x, B}, c, 4);
    currentList_->AddTriangle(p0, {p1.x, B}, {p0.x, B}, c, 1);
  }
}

void Renderer::FillRectMinusConvex(const zk::Rect& rect, const zk::Point* points, std::size_t count,
                                   const zk::Color& color) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(color.a > 0.0f)) return;
  if (points == nullptr || count < 3) {
    FillRect(rect, color);
    return;
  }
  if (countPaintOps) paintOps.rects += 1;
  RecordRectMinusConvex(rect, points, count, color);
  if (!HasContext() || Suppressed(kSuppressShape)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.AddRect(rect);
  path.AddPolygon(points, count);
  impl_->context->FillPath(path, raster::FillRule::EvenOdd, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::FillRectPattern(const zk::Rect& rect, PatternId id, const zk::Color& ink, const zk::Color& background,
                               float scale) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  if (countPaintOps) paintOps.patterns += 1;
  if (currentList_ != nullptr) {
    currentList_->AddRect(rect, PackColor(background));
    currentList_->AddPattern(rect, PackColor(ink), static_cast<std::uint32_t>(id), scale);
  }
  if (!HasContext()) return;
  const float s = std::max(scale, 1.0f);
  const Impl::PatternKey key{static_cast<std::uint32_t>(id), PackColor(ink), PackColor(background),
                             static_cast<std::uint32_t>(s * 256.0f + 0.5f)};
  auto found = impl_->patterns.find(key);
  if (found == impl_->patterns.end()) {
    Impl::Held tile;
    tile.width = tile.height = 8;
    tile.alpha = ImageAlpha::Premultiplied;
    tile.pixels.resize(64);
    auto pack = [](const zk::Color& c) {
      const float a = std::clamp(c.a, 0.0f, 1.0f);
      auto ch = [a](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * a * 255.0f + 0.5f); };
      return (static_cast<std::uint32_t>(a * 255.0f + 0.5f) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    };
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x)
        tile.pixels[static_cast<std::size_t>(y * 8 + x)] = pack(PatternCellIsInk(id, x, y) ? ink : background);
    }
    found = impl_->patterns.emplace(key, std::move(tile)).first;
  }
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.ClipToRect(rect);
  c.SetInterpolation(raster::Interpolation::None);
  c.SetAlpha(CgOpacity());
  c.FillTiled(found->second.View(), rect, {0.0f, 0.0f}, {8.0f * s, 8.0f * s});
  c.Restore();
}

void Renderer::RecordDashedLine(zk::Point a, zk::Point b, const zk::Color& color, float width, float dash, float phase,
                                DashCap cap) {
  if (countPaintOps) {
    paintOps.dashedLines += 1;
    if (std::fabs(a.y - b.y) < 0.01f && a.x != b.x) {
      paintOps.horizontalDashedLines += 1;
      paintOps.horizontalDashLength += std::fabs(static_cast<double>(b.x) - a.x);
    }
  }
  if (currentList_ == nullptr || (a.x == b.x && a.y == b.y)) return;
  const std::uint32_t c = PackColor(color);
  if (cap != DashCap::Round) {
    RecordButtDashes(*currentList_, a, b, c, width, dash, phase);
    return;
  }
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float unit = width > 0.0f ? width : 1.0f;
  const float d = dash > 0.0f ? dash : 1.0f;
  const float r = unit * d;
  const float period = 2.0f * r;
  const zk::Point u{dx / len, dy / len};
  const float e = width > 0.0f ? width * 0.5f : 0.5f;
  float start = std::fmod(phase * unit, period);
  if (start < 0.0f) start += period;
  start = -start;
  for (std::size_t n = 0; start < len && n < kMaxDashes; start += period, ++n) {
    const float s0 = std::max(start, 0.0f);
    const float s1 = std::min(len, start + unit * std::max(d - 1.0f, 0.05f));
    if (!(s1 > s0)) continue;
    const zk::Point p{a.x + u.x * s0, a.y + u.y * s0};
    const zk::Point q{a.x + u.x * s1, a.y + u.y * s1};
    if (std::fabs(p.y - q.y) < 0.01f) {
      currentList_->AddRoundedRect({std::min(p.x, q.x) - e, p.y - e, std::fabs(q.x - p.x) + 2 * e, 2 * e}, e, c);
    } else if (std::fabs(p.x - q.x) < 0.01f) {
      currentList_->AddRoundedRect({p.x - e, std::min(p.y, q.y) - e, 2 * e, std::fabs(q.y - p.y) + 2 * e}, e, c);
    } else {
      currentList_->AddLine(p, q, c, width);
      currentList_->AddCircle(p, e, c);
      currentList_->AddCircle(q, e, c);
    }
  }
}

void Renderer::RecordDashedRect(const zk::Rect& rect, const zk::Color& color, float width, float dash, float phase) {
  if (currentList_ == nullptr || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  const float unit = width > 0.0f ? width : 1.0f;
  const float L = rect.x, T = rect.y, R = rect.x + rect.width, B = rect.y + rect.height;
  const zk::Point corners[5] = {{L, T}, {R, T}, {R, B}, {L, B}, {L, T}};
  float walked = 0.0f;
  for (int side = 0; side < 4; ++side) {
    RecordButtDashes(*currentList_, corners[side], corners[side + 1], PackColor(color), width, dash,
                     phase + walked / unit);
    walked += side % 2 == 0 ? rect.width : rect.height;
  }
}

std::size_t Renderer::DashedRunCacheEntries() const {
  return impl_ ? impl_->dashedRuns.size() : 0;
}
std::size_t Renderer::DashedRunCacheBytes() const {
  return impl_ ? impl_->dashedRunBytes : 0;
}

bool Renderer::DrawDashedRunCached(zk::Point a, zk::Point b, const zk::Color& color, float width, float dash,
                                   float phase, DashCap cap) {
  if (!HasContext() || !(width > 0.0f) || !(dash > 0.0f) || !DashCacheEnabled()) return false;
  const bool horizontal = std::fabs(a.y - b.y) < 0.01f;
  const bool vertical = !horizontal && std::fabs(a.x - b.x) < 0.01f;
  if (!horizontal && !vertical) return false;
  const float length = horizontal ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y);
  if (length < 64.0f) return false;
  // Runs are blitted pixel for pixel, which needs a uniform scale without turns.
  raster::Canvas& canvas = *impl_->context;
  const zk::Matrix3x2 m = canvas.Transform();
  if (m.m12 != 0.0f || m.m21 != 0.0f || m.m11 != m.m22 || !(m.m11 > 0.0f)) return false;
  const float k = std::max(m.m11, 1.0f);
  if (k != m.m11) return false;
  const float pad = width * 0.5f + 1.0f;
  const float along = length + 2.0f * pad;
  const float across = width + 2.0f * pad;
  const double alongPx = std::ceil(static_cast<double>(along) * k);
  const double acrossPx = std::ceil(static_cast<double>(across) * k);
  if (alongPx <= 0.0 || acrossPx <= 0.0 || alongPx * acrossPx > kMaxRunPixels) return false;
  const int pw = static_cast<int>(horizontal ? alongPx : acrossPx);
  const int ph = static_cast<int>(horizontal ? acrossPx : alongPx);
  const float B = width * 0.5f + pad;
  const zk::Point corner = horizontal ? zk::Point{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - B}
                                      : zk::Point{std::min(a.x, b.x) - B, std::min(a.y, b.y) - pad};
  const zk::Point device = m.Apply(corner);
  const zk::Point snapped{std::floor(device.x), std::floor(device.y)};
  const float phaseX = std::floor(std::clamp(device.x - snapped.x, 0.0f, 1.0f) * 8.0f) / 8.0f;
  const float phaseY = std::floor(std::clamp(device.y - snapped.y, 0.0f, 1.0f) * 8.0f) / 8.0f;
  const Impl::DashedRunKey key{
      Sixteenths(length),
      Sixteenths(width),
      Sixteenths(dash),
      Sixteenths(phase),
      PackColor(color),
      Sixteenths(k),
      cap == DashCap::Round,
      (vertical ? 1 : 0) | (static_cast<int>(phaseX * 8.0f) << 1) | (static_cast<int>(phaseY * 8.0f) << 4)};
  auto found = impl_->dashedRuns.find(key);
  if (found == impl_->dashedRuns.end()) {
    Impl::Held run;
    run.width = pw;
    run.height = ph;
    run.alpha = ImageAlpha::Premultiplied;
    const std::size_t bytes = static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4;
    try {
      run.pixels.assign(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), 0u);
    } catch (const std::bad_alloc&) {
      return false;
    }
    raster::Canvas target(run.pixels.data(), pw, ph, static_cast<std::size_t>(pw));
    target.SetTransform({k, 0.0f, 0.0f, k, phaseX, phaseY});
    raster::Path path(target.UserTolerance());
    path.MoveTo(horizontal ? zk::Point{pad, B} : zk::Point{B, pad});
    path.LineTo(horizontal ? zk::Point{pad + length, B} : zk::Point{B, pad + length});
    raster::StrokeStyle style;
    style.width = width;
    style.cap = CapOf(cap);
    style.dashes = ApplyDash(dash, width, cap);
    style.dashPhase = phase;
    target.StrokePath(path, style, color);
    while (!impl_->dashedRunOrder.empty() &&
           (impl_->dashedRuns.size() >= kDashedRunEntries || impl_->dashedRunBytes + bytes > kDashedRunBytes)) {
      auto oldest = impl_->dashedRuns.find(impl_->dashedRunOrder.front());
      if (oldest != impl_->dashedRuns.end()) {
        impl_->dashedRunBytes -= oldest->second.pixels.size() * 4;
        impl_->dashedRuns.erase(oldest);
      }
      impl_->dashedRunOrder.pop_front();
    }
    impl_->dashedRunOrder.push_back(key);
    impl_->dashedRunBytes += bytes;
    found = impl_->dashedRuns.emplace(key, std::move(run)).first;
  }
  canvas.Save();
  canvas.SetInterpolation(raster::Interpolation::None);
  canvas.SetAlpha(CgOpacity());
  const zk::Point user{(snapped.x - m.m31) / k, (snapped.y - m.m32) / k};
  canvas.DrawImage(found->second.View(), {user.x, user.y, static_cast<float>(pw) / k, static_cast<float>(ph) / k});
  canvas.Restore();
  return true;
}

void Renderer::DrawLineDashed(zk::Point a, zk::Point b, const zk::Color& color, float width, float dash, float phase,
                              DashCap cap) {
  RecordDashedLine(a, b, color, width, dash, phase, cap);
  if (!HasContext() || Suppressed(kSuppressLine)) return;
  if (DrawDashedRunCached(a, b, color, width, dash, phase, cap)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.MoveTo(a);
  path.LineTo(b);
  raster::StrokeStyle style;
  style.width = width;
  style.cap = CapOf(cap);
  style.dashes = ApplyDash(dash, width, cap);
  style.dashPhase = phase;
  impl_->context->StrokePath(path, style, WithAlpha(color, color.a * CgOpacity()));
}

void Renderer::DrawRectDashed(const zk::Rect& rect, const zk::Color& color, float width, float dash, float phase) {
  RecordDashedRect(rect, color, width, dash, phase);
  if (!HasContext() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.AddRect(rect);
  raster::StrokeStyle style;
  style.width = width;
  const float d = std::max(dash, 0.25f);
  style.dashes = {d, d};
  style.dashPhase = phase;
  impl_->context->StrokePath(path, style, WithAlpha(color, color.a * CgOpacity()));
}

}  // namespace zk::ui
