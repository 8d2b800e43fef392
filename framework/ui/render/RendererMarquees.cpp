// Animated highlights: marquees (strokes whose gradient colours travel or
// turn with the caller's phase) and streaks (soft gradient bands between two
// points). They are immediate-path drawings; the display list records a plain
// solid equivalent, and with a display-list path streaks become up to 512
// solid slices. High contrast and reduced motion make every marquee a plain
// stroke.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/ui/motion/SurfaceLight.h"
#include "framework/ui/render/RectilinearOutline.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/RendererImpl.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

zk::Color Swatch(int index) {
  return zk::SwatchColor(index);
}
zk::Color Red() {
  return Swatch(1);
}
zk::Color Magenta() {
  return Swatch(8);
}
zk::Color Green() {
  return Swatch(4);
}
// The second accent colour of the animated border.
zk::Color Attention() {
  return GetTheme().warning;
}

zk::Color Lighter(const zk::Color& c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a + (1 - c.a) * k};
}

float PositiveMod(float v, float m) {
  float r = std::fmod(v, m);
  if (r < 0.0f) r += m;
  return r;
}

raster::LinearGradient SpectrumBrush() {
  raster::LinearGradient g;
  const int order[9] = {1, 2, 3, 4, 5, 6, 7, 8, 1};
  for (int k = 0; k <= 8; ++k) g.stops.push_back({static_cast<float>(k) / 8.0f, Swatch(order[k])});
  return g;
}

raster::LinearGradient DropTargetBrush() {
  raster::LinearGradient g;
  g.stops = {{0, Magenta()}, {0.2f, Swatch(7)}, {0.4f, Red()}, {0.6f, Swatch(2)}, {0.8f, Swatch(3)}, {1, Magenta()}};
  return g;
}

raster::LinearGradient AccentBorder(const zk::Color& a, const zk::Color& b) {
  raster::LinearGradient g;
  const zk::Color faint{a.r, a.g, a.b, 0.38f * a.a};
  g.stops = {{0, faint}, {0.22f, b}, {0.5f, Lighter(a, 0.34f)}, {0.78f, b}, {1, faint}};
  return g;
}

raster::Path ClosedPolygon(const zk::Point* points, std::size_t count, float tolerance) {
  raster::Path path(tolerance);
  path.AddPolygon(points, count);
  return path;
}

zk::Rect BoundsOf(const zk::Point* points, std::size_t count) {
  float l = points[0].x, t = points[0].y, r = l, b = t;
  for (std::size_t i = 1; i < count; ++i) {
    l = std::min(l, points[i].x);
    r = std::max(r, points[i].x);
    t = std::min(t, points[i].y);
    b = std::max(b, points[i].y);
  }
  return {l, t, r - l, b - t};
}

// The gradient's axis through the centre of `box` at angle theta, reaching
// half the diagonal each way.
void AimAxis(raster::LinearGradient& g, const zk::Rect& box, float theta) {
  const float h = 0.5f * std::hypot(box.width, box.height);
  const zk::Point c{box.x + box.width * 0.5f, box.y + box.height * 0.5f};
  g.start = {c.x - h * std::cos(theta), c.y - h * std::sin(theta)};
  g.end = {c.x + h * std::cos(theta), c.y + h * std::sin(theta)};
}

}  // namespace

float GradientMarqueeBandLength(float length, float s) {
  return std::max(72.0f * s, std::min(0.55f * length, 160.0f * s));
}
float SpectrumMarqueeLineBandLength(float length, float s) {
  return std::clamp(0.72f * length, 64.0f * s, 360.0f * s);
}
float SpectrumMarqueeBandLength(float width, float s) {
  return std::clamp(0.52f * width, 120.0f * s, 360.0f * s);
}

namespace {

// Gradient bands of length L moving along a → b by v per unit of phase,
// inside the line stroked with butt caps.
void TravellingBands(raster::Canvas& c, zk::Point a, zk::Point b, float width, raster::LinearGradient g, float L,
                     float v, float phase, float opacity) {
  const float len = std::hypot(b.x - a.x, b.y - a.y);
  const zk::Point u{(b.x - a.x) / len, (b.y - a.y) / len};
  const float o = PositiveMod(phase * v, L);
  raster::Path line(c.UserTolerance());
  line.MoveTo(a);
  line.LineTo(b);
  raster::StrokeStyle style;
  style.width = width;
  c.Save();
  c.ClipToPath(raster::StrokePath(line, style), raster::FillRule::NonZero);
  c.SetAlpha(opacity);
  for (float t = o - L; t < len; t += L) {
    g.start = {a.x + u.x * t, a.y + u.y * t};
    g.end = {a.x + u.x * (t + L), a.y + u.y * (t + L)};
    c.FillClipGradient(g);
  }
  c.Restore();
}

// Clips to the band from the rectangle's edge inward by `width`; false when
// nothing is left inside.
bool InsetOutlineClip(raster::Canvas& c, const zk::Rect& rect, float radius, float width) {
  const float r = width * 0.5f;
  const zk::Rect inner{rect.x + r, rect.y + r, rect.width - 2 * r, rect.height - 2 * r};
  if (!(inner.width > 0.0f) || !(inner.height > 0.0f)) return false;
  raster::Path path(c.UserTolerance());
  path.AddRoundedRect(inner, std::max(radius - width * 0.5f, 0.0f));
  raster::StrokeStyle style;
  style.width = width;
  c.ClipToPath(raster::StrokePath(path, style), raster::FillRule::NonZero);
  return true;
}

void AimDropTarget(raster::Canvas& c, const zk::Rect& box, float phase, float alpha) {
  raster::LinearGradient g = DropTargetBrush();
  AimAxis(g, box, std::fmod(MotionEnabled() ? phase * 0.55f : 0.0f, kTwoPi));
  c.SetAlpha(alpha);
  c.FillClipGradient(g);
}

void AccentPasses(raster::Canvas& c, const raster::Path& path, const zk::Rect& box, const zk::Color& a,
                  const zk::Color& b, float phase, float width, float opacity) {
  const float s = UiScale();
  raster::LinearGradient g = AccentBorder(a, b);
  AimAxis(g, box, std::fmod(phase * 0.42f, kTwoPi));
  g.extendStart = g.extendEnd = true;
  raster::StrokeStyle glow;
  glow.width = 2.75f * width;
  c.Save();
  c.ClipToPath(raster::StrokePath(path, glow), raster::FillRule::NonZero);
  c.SetAlpha(0.24f * opacity);
  c.FillClipGradient(g);
  c.Restore();
  raster::StrokeStyle core;
  core.width = width;
  core.dashes = {7.0f * s, 7.0f * s};
  core.dashPhase = -30.0f * s * phase;
  c.Save();
  c.ClipToPath(raster::StrokePath(path, core), raster::FillRule::NonZero);
  c.SetAlpha(opacity);
  c.FillClipGradient(g);
  c.Restore();
}

}  // namespace

void Renderer::DrawGradientMarqueeLine(zk::Point a, zk::Point b, const zk::Color& p, const zk::Color& q, float phase,
                                       float width) {
  const float len = std::hypot(b.x - a.x, b.y - a.y);
  if (!(width > 0.0f) || !(len > 0.0f)) return;
  if (!MotionEnabled() || SystemHighContrast() || !HasContext()) {
    DrawLine(a, b, p, width);
    return;
  }
  if (countPaintOps) paintOps.lines += 1;
  if (currentList_ != nullptr) currentList_->AddLine(a, b, render::PackColor(p), width);
  if (Suppressed(kSuppressLine)) return;
  const zk::Color m{(p.r + q.r) * 0.5f, (p.g + q.g) * 0.5f, (p.b + q.b) * 0.5f, (p.a + q.a) * 0.5f};
  raster::LinearGradient g;
  g.stops = {{0, p}, {0.24f, q}, {0.5f, Lighter(m, 0.18f)}, {0.76f, q}, {1, p}};
  const float s = UiScale();
  TravellingBands(*impl_->context, a, b, width, g, GradientMarqueeBandLength(len, s), 54.0f * s, phase, CgOpacity());
}

void Renderer::DrawSpectrumMarqueeLine(zk::Point a, zk::Point b, float phase, float width) {
  const float len = std::hypot(b.x - a.x, b.y - a.y);
  if (!(width > 0.0f) || !(len > 0.0f)) return;
  if (SystemHighContrast()) {
    DrawLine(a, b, GetTheme().accent, width);
    return;
  }
  if (!HasContext()) {
    DrawLine(a, b, Red(), width);
    return;
  }
  if (countPaintOps) paintOps.lines += 1;
  if (currentList_ != nullptr) currentList_->AddLine(a, b, render::PackColor(Red()), width);
  if (Suppressed(kSuppressLine)) return;
  const float s = UiScale();
  TravellingBands(*impl_->context, a, b, width, SpectrumBrush(), SpectrumMarqueeLineBandLength(len, s), 78.0f * s,
                  MotionEnabled() ? phase : 0.0f, CgOpacity());
}

void Renderer::DrawSpectrumMarquee(const zk::Rect& rect, float radius, float phase, float width) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(width > 0.0f)) return;
  if (SystemHighContrast()) {
    DrawRoundedRect(rect, radius, GetTheme().accent, width);
    return;
  }
  if (!HasContext()) {
    DrawRoundedRect(rect, radius, Red(), width);
    return;
  }
  if (countPaintOps) paintOps.roundedRects += 1;
  if (currentList_ != nullptr) currentList_->AddRoundedRectOutline(rect, radius, render::PackColor(Red()), width);
  if (Suppressed(kSuppressShape)) return;
  const float s = UiScale();
  const float L = SpectrumMarqueeBandLength(rect.width, s);
  const float o = PositiveMod((MotionEnabled() ? phase : 0.0f) * 78.0f * s, L);
  raster::Canvas& c = *impl_->context;
  c.Save();
  if (InsetOutlineClip(c, rect, radius, width)) {
    c.SetAlpha(CgOpacity());
    raster::LinearGradient g = SpectrumBrush();
    const float cy = rect.y + rect.height * 0.5f;
    for (float x = rect.x + o - L; x < rect.x + rect.width; x += L) {
      g.start = {x, cy};
      g.end = {x + L, cy};
      c.FillClipGradient(g);
    }
  }
  c.Restore();
}

void Renderer::DrawDropTargetMarquee(const zk::Rect& rect, float radius, float phase, float width) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(width > 0.0f)) return;
  if (SystemHighContrast()) {
    DrawRoundedRect(rect, radius, GetTheme().accent, width);
    return;
  }
  if (!HasContext()) {
    DrawRoundedRect(rect, radius, Magenta(), width);
    return;
  }
  if (countPaintOps) paintOps.roundedRects += 1;
  if (currentList_ != nullptr) currentList_->AddRoundedRectOutline(rect, radius, render::PackColor(Magenta()), width);
  if (Suppressed(kSuppressShape)) return;
  raster::Canvas& c = *impl_->context;
  c.Save();
  if (InsetOutlineClip(c, rect, radius, width)) AimDropTarget(c, rect, phase, CgOpacity());
  c.Restore();
}

void Renderer::DrawDropTargetMarqueePath(const zk::Point* points, std::size_t count, float radius, float phase,
                                         float width) {
  if (points == nullptr || count <= 2 || !(width > 0.0f)) return;
  zk::Rect rect;
  if (ClosedOutlineIsRect(points, count, rect)) {
    DrawDropTargetMarquee(rect, radius, phase, width);
    return;
  }
  const bool high = SystemHighContrast();
  if (!high && HasContext()) {
    if (countPaintOps) paintOps.lines += 1;
    if (currentList_ != nullptr) {
      for (std::size_t i = 0; i < count; ++i) {
        currentList_->AddLine(points[i], points[(i + 1) % count], render::PackColor(Magenta()), width);
      }
    }
    if (Suppressed(kSuppressShape)) return;
    raster::Canvas& c = *impl_->context;
    raster::StrokeStyle style;
    style.width = width;
    c.Save();
    c.ClipToPath(raster::StrokePath(ClosedPolygon(points, count, c.UserTolerance()), style), raster::FillRule::NonZero);
    AimDropTarget(c, BoundsOf(points, count), phase, CgOpacity());
    c.Restore();
    return;
  }
  const zk::Color colour = high ? GetTheme().accent : Magenta();
  for (std::size_t i = 0; i < count; ++i) DrawLine(points[i], points[(i + 1) % count], colour, width);
}

void Renderer::DrawAccentMarquee(const zk::Rect& rect, float radius, float phase, float width) {
  if (SystemHighContrast() || !MotionEnabled()) {
    DrawRoundedRect(rect, radius, GetTheme().accent, width);
    return;
  }
  DrawAnimatedBorderShader(rect, radius, GetTheme().accent, Attention(), phase, width);
}

void Renderer::DrawAnimatedBorderShader(const zk::Rect& rect, float radius, const zk::Color& a, const zk::Color& b,
                                        float phase, float width) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(width > 0.0f)) return;
  if (!HasContext()) {
    DrawRoundedRect(rect, radius, a, width);
    return;
  }
  if (countPaintOps) paintOps.roundedRects += 1;
  if (currentList_ != nullptr) currentList_->AddRoundedRectOutline(rect, radius, render::PackColor(a), width);
  const float g = 2.75f * width;
  const zk::Rect inner{rect.x + g * 0.5f, rect.y + g * 0.5f, rect.width - g, rect.height - g};
  if (!(inner.width > 0.0f) || !(inner.height > 0.0f)) return;
  raster::Path path(impl_->context->UserTolerance());
  path.AddRoundedRect(inner, std::max(radius - g * 0.5f, 0.0f));
  AccentPasses(*impl_->context, path, rect, a, b, phase, width, CgOpacity());
}

void Renderer::DrawAccentMarqueePath(const zk::Point* points, std::size_t count, float radius, float phase,
                                     float width) {
  if (points == nullptr || count <= 2 || !(width > 0.0f)) return;
  zk::Rect rect;
  if (ClosedOutlineIsRect(points, count, rect)) {
    DrawAccentMarquee(rect, radius, phase, width);
    return;
  }
  const bool animated = MotionEnabled() && !SystemHighContrast();
  const float g = 2.75f * width;
  const std::vector<zk::Point> outline = InsetRectilinearOutline(points, count, g * 0.5f);
  if (outline.size() < 3) return;
  const std::size_t n = outline.size();
  const zk::Color accent = GetTheme().accent;
  if (!animated || !HasContext()) {
    for (std::size_t i = 0; i < n; ++i) DrawLine(outline[i], outline[(i + 1) % n], accent, width);
    return;
  }
  if (countPaintOps) paintOps.lines += 1;
  if (currentList_ != nullptr) {
    for (std::size_t i = 0; i < n; ++i)
      currentList_->AddLine(outline[i], outline[(i + 1) % n], render::PackColor(accent), width);
  }
  // Convex corners (turning clockwise on screen) are rounded; reflex ones stay sharp.
  raster::Path path(impl_->context->UserTolerance());
  for (std::size_t k = 0; k <= n; ++k) {
    const std::size_t i = k % n;
    const zk::Point p = outline[i];
    const zk::Point prev = outline[(i + n - 1) % n];
    const zk::Point next = outline[(i + 1) % n];
    const zk::Point e1{p.x - prev.x, p.y - prev.y};
    const zk::Point e2{next.x - p.x, next.y - p.y};
    const float l1 = std::hypot(e1.x, e1.y);
    const float l2 = std::hypot(e2.x, e2.y);
    float r = 0.0f;
    if (e1.x * e2.y - e1.y * e2.x > 0.01f && l1 > 1.0f && l2 > 1.0f) r = std::min(0.49f * std::min(l1, l2), radius);
    if (r <= 0.0f) {
      if (k == 0) {
        path.MoveTo(p);
      } else {
        path.LineTo(p);
      }
      continue;
    }
    // Tangent arc: the corner's two unit edges, the centre on the bisector.
    const zk::Point u1{-e1.x / l1, -e1.y / l1};  // towards prev
    const zk::Point u2{e2.x / l2, e2.y / l2};    // towards next
    const float cosTheta = std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0f, 1.0f);
    const float theta = std::acos(cosTheta);
    const float d = r / std::tan(theta * 0.5f);
    const zk::Point t1{p.x + u1.x * d, p.y + u1.y * d};
    const zk::Point t2{p.x + u2.x * d, p.y + u2.y * d};
    zk::Point bis{u1.x + u2.x, u1.y + u2.y};
    const float bl = std::hypot(bis.x, bis.y);
    bis = {bis.x / bl, bis.y / bl};
    const float reach = r / std::sin(theta * 0.5f);
    const zk::Point centre{p.x + bis.x * reach, p.y + bis.y * reach};
    const float a0 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    float a1 = std::atan2(t2.y - centre.y, t2.x - centre.x);
    float sweep = a1 - a0;
    while (sweep > std::numbers::pi_v<float>) sweep -= kTwoPi;
    while (sweep < -std::numbers::pi_v<float>) sweep += kTwoPi;
    a1 = a0 + sweep;
    if (k == 0) path.MoveTo(t1);
    path.ArcTo(centre, r, a0, a1);
  }
  path.Close();
  AccentPasses(*impl_->context, path, BoundsOf(outline.data(), n), accent, Attention(), phase, width, CgOpacity());
}

void Renderer::StreakSlices(const zk::Rect& rect, zk::Point from, zk::Point to, const StreakStop* stops,
                            std::size_t count, const zk::Color& base, float alpha) {
  const float f = std::min(alpha, 1.0f);
  const bool alongX = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y);
  const float s0 = alongX ? from.x : from.y;
  const float s1 = alongX ? to.x : to.y;
  if (s0 == s1) return;
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(s1 - s0))), 1, 512);
  for (int k = 0; k < n; ++k) {
    const float a = s0 + (s1 - s0) * static_cast<float>(k) / static_cast<float>(n);
    const float b = s0 + (s1 - s0) * static_cast<float>(k + 1) / static_cast<float>(n);
    const float lo = std::min(a, b), hi = std::max(a, b);
    zk::Rect slice = alongX ? zk::Rect{lo, rect.y, hi - lo, rect.height} : zk::Rect{rect.x, lo, rect.width, hi - lo};
    const float left = std::max(slice.x, rect.x), top = std::max(slice.y, rect.y);
    const float right = std::min(slice.x + slice.width, rect.x + rect.width);
    const float bottom = std::min(slice.y + slice.height, rect.y + rect.height);
    if (!(right > left) || !(bottom > top)) continue;
    slice = {left, top, right - left, bottom - top};
    const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
      if (stops[i].position < t) j = i;
    }
    const StreakStop& p = stops[j];
    const StreakStop& q = stops[std::min(j + 1, count - 1)];
    const float span = q.position - p.position;
    const float local = span > 0.0f ? std::clamp((t - p.position) / span, 0.0f, 1.0f) : 0.0f;
    const zk::Color cp = p.swatch == 0 ? base : Swatch(static_cast<int>(p.swatch));
    const zk::Color cq = q.swatch == 0 ? base : Swatch(static_cast<int>(q.swatch));
    const float mixed = cp.a * p.alpha + (cq.a * q.alpha - cp.a * p.alpha) * local;
    if (mixed <= 0.0f) continue;
    FillRect(slice,
             {cp.r + (cq.r - cp.r) * local, cp.g + (cq.g - cp.g) * local, cp.b + (cq.b - cp.b) * local, f * mixed});
  }
}

void Renderer::StreakGradient(const zk::Rect& rect, zk::Point from, zk::Point to, const StreakStop* stops,
                              std::size_t count, const zk::Color& base, float alpha) {
  if (!HasContext() || Suppressed(kSuppressShape)) return;
  raster::LinearGradient g;
  for (std::size_t i = 0; i < count; ++i) {
    const zk::Color c = stops[i].swatch == 0 ? base : Swatch(static_cast<int>(stops[i].swatch));
    g.stops.push_back({stops[i].position, {c.r, c.g, c.b, c.a * stops[i].alpha}});
  }
  g.start = from;
  g.end = to;
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.ClipToRect(rect);
  c.SetAlpha(alpha * CgOpacity());
  c.FillClipGradient(g);
  c.Restore();
}

void Renderer::FillSpectrumStreak(const zk::Rect& rect, zk::Point from, zk::Point to, float alpha) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(alpha > 0.0f)) return;
  const bool high = SystemHighContrast();
  if (gpuPath_ != nullptr && !high) {
    StreakSlices(rect, from, to, kSpectrumStreakProfile, 8, Green(), alpha);
    return;
  }
  const float f = std::min(alpha, 1.0f);
  if (high) {
    const zk::Color accent = GetTheme().accent;
    FillRect(rect, {accent.r, accent.g, accent.b, f * accent.a});
    return;
  }
  if (countPaintOps) paintOps.rects += 1;
  const zk::Color green = Green();
  if (currentList_ != nullptr) currentList_->AddRect(rect, render::PackColor({green.r, green.g, green.b, f * green.a}));
  StreakGradient(rect, from, to, kSpectrumStreakProfile, 8, green, f);
}

void Renderer::FillStreak(const zk::Rect& rect, zk::Point from, zk::Point to, const zk::Color& color, float alpha) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(alpha > 0.0f) || !(color.a > 0.0f)) return;
  const bool high = SystemHighContrast();
  if (gpuPath_ != nullptr && !high) {
    StreakSlices(rect, from, to, kStreakProfile, 6, color, alpha);
    return;
  }
  const float f = std::min(alpha, 1.0f);
  if (high) {
    FillRect(rect, {color.r, color.g, color.b, f * color.a});
    return;
  }
  if (countPaintOps) paintOps.rects += 1;
  if (currentList_ != nullptr) currentList_->AddRect(rect, render::PackColor({color.r, color.g, color.b, f * color.a}));
  StreakGradient(rect, from, to, kStreakProfile, 6, color, f);
}

}  // namespace zk::ui
