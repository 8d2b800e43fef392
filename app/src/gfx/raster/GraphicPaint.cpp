#include "gfx/raster/GraphicPaint.h"

#include <algorithm>
#include <cmath>

namespace mt::gfx {
namespace {

struct Stop {
  double offset = 0.0;
  zk::Color colour;
};

double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

std::vector<Stop> ReadStops(const std::vector<mt::project::GraphicGradientStop>& stops, int64_t time) {
  std::vector<Stop> out;
  out.reserve(stops.size());
  for (const auto& stop : stops) {
    double offset = stop.offset.Evaluate(time);
    offset = std::isnan(offset) ? 0.0 : Clamp01(offset);
    out.push_back({offset, stop.color.Evaluate(time)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
  return out;
}

// The value of the stops at offset g by the merge rule: a stop lying exactly at g gives
// its colour (the first of several when `first`, else the last); otherwise the colour
// between the neighbours, or the end colour outside them.
zk::Color ValueAt(const std::vector<Stop>& stops, double g, bool first) {
  int firstAt = -1;
  int lastAt = -1;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].offset == g) {
      if (firstAt < 0) firstAt = static_cast<int>(i);
      lastAt = static_cast<int>(i);
    }
  }
  if (firstAt >= 0) return stops[static_cast<size_t>(first ? firstAt : lastAt)].colour;
  if (g < stops.front().offset) return stops.front().colour;
  if (g > stops.back().offset) return stops.back().colour;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (g < stops[i].offset) {
      const Stop& a = stops[i - 1];
      const Stop& b = stops[i];
      const double f = Clamp01((g - a.offset) / (b.offset - a.offset));
      const auto mix = [f](float x, float y) { return static_cast<float>(x + (y - x) * f); };
      return {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g), mix(a.colour.b, b.colour.b),
              mix(a.colour.a, b.colour.a)};
    }
  }
  return stops.back().colour;
}

zk::Color Lerp(const zk::Color& a, const zk::Color& b, double f) {
  const auto mix = [f](float x, float y) { return static_cast<float>(x + (y - x) * f); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace

ResolvedPaint ResolvePaint(const mt::project::GraphicPaint& paint, int64_t time) {
  ResolvedPaint out;
  out.kind = static_cast<int32_t>(paint.kind);
  out.localCoordinates = paint.localCoordinates;
  if (out.kind == 0) return out;
  out.colour = paint.color.Evaluate(time);
  double opacity = paint.opacity.Evaluate(time);
  opacity = std::isnan(opacity) ? 0.0 : Clamp01(opacity);
  out.colour.a *= static_cast<float>(opacity);
  if (out.kind == 1) return out;
  out.startX = paint.startX.Evaluate(time);
  out.startY = paint.startY.Evaluate(time);
  out.endX = paint.endX.Evaluate(time);
  out.endY = paint.endY.Evaluate(time);

  std::vector<Stop> stops = ReadStops(paint.stops, time);
  if (!paint.opacityStops.empty()) {
    const std::vector<Stop> alphas = ReadStops(paint.opacityStops, time);
    std::vector<double> offsets;
    for (const Stop& s : stops) offsets.push_back(s.offset);
    for (const Stop& s : alphas) offsets.push_back(s.offset);
    std::stable_sort(offsets.begin(), offsets.end());
    std::vector<Stop> merged;
    merged.reserve(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
      const double g = offsets[i];
      const bool first = i == 0 || offsets[i - 1] != g;
      zk::Color c{1.0f, 1.0f, 1.0f, 1.0f};
      if (!stops.empty()) c = ValueAt(stops, g, first);
      c.a = ValueAt(alphas, g, first).a;
      merged.push_back({g, c});
    }
    stops = std::move(merged);
  }
  for (Stop& s : stops) {
    s.colour.a *= static_cast<float>(opacity);
    out.stopOffsets.push_back(s.offset);
    out.stopColors.push_back(s.colour);
  }
  return out;
}

zk::Color PaintColor(const ResolvedPaint& paint, double x, double y, double halfWidth, double halfHeight) {
  if (paint.kind == 0) return {};
  if (paint.kind == 1) return paint.colour;
  double u = x;
  double v = y;
  if (!paint.localCoordinates) {
    u = (x + halfWidth) / std::max(2.0 * halfWidth, 1.0);
    v = (y + halfHeight) / std::max(2.0 * halfHeight, 1.0);
  }
  u -= paint.startX;
  v -= paint.startY;
  const double dx = paint.endX - paint.startX;
  const double dy = paint.endY - paint.startY;
  const double m = dx * dx + dy * dy;
  double t = 0.0;
  if (paint.kind == 2) {
    if (m > 1e-7) t = (u * dx + v * dy) / m;
  } else if (std::sqrt(m) > 1e-7) {
    t = std::sqrt(u * u + v * v) / std::sqrt(m);
  }
  t = std::isnan(t) ? 0.0 : Clamp01(t);
  const auto& offsets = paint.stopOffsets;
  const size_t count = std::min(offsets.size(), paint.stopColors.size());
  if (count == 0) return paint.colour;
  if (t <= offsets[0]) return paint.stopColors[0];
  for (size_t i = 1; i < count; ++i) {
    if (t <= offsets[i]) {
      const double span = offsets[i] - offsets[i - 1];
      const double f = span > 1e-7 ? Clamp01((t - offsets[i - 1]) / span) : 1.0;
      return Lerp(paint.stopColors[i - 1], paint.stopColors[i], f);
    }
  }
  return paint.stopColors[count - 1];
}

bool PaintIsUniform(const ResolvedPaint& paint) noexcept {
  return paint.kind == 0 || paint.kind == 1;
}

}  // namespace mt::gfx
