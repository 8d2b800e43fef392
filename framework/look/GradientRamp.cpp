#include "framework/look/GradientRamp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace zk::look {
namespace {

double Linearize(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double EncodeTransfer(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double Clamp01(double v) {
  if (v > 1.0) v = 1.0;
  if (v < 0.0) v = 0.0;
  return v;
}

// Orders stops by offset with equal offsets in list order. A NaN offset sorts
// after every number, so the order stays strict even for a damaged ramp.
template <class Stop>
std::vector<std::size_t> OrderByOffset(const std::vector<Stop>& stops) {
  std::vector<std::size_t> order(stops.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const double x = stops[a].offset;
    const double y = stops[b].offset;
    return x < y || (!std::isnan(x) && std::isnan(y));
  });
  return order;
}

// How far the blend from a stop toward the next has come at `t` (0..1 across
// the segment), shaped by the left stop's midpoint and interpolation.
double BlendWeight(double t, double midpoint, GradientStopInterpolation interpolation) {
  if (interpolation == GradientStopInterpolation::Hold) return 0.0;
  double m = midpoint / 100.0;
  if (m < 0.001) m = 0.001;
  if (m > 0.999) m = 0.999;
  double u = t <= m ? 0.5 * t / m : 0.5 + 0.5 * (t - m) / (1.0 - m);
  u = Clamp01(u);
  if (interpolation == GradientStopInterpolation::Smooth) return u * u * (3.0 - 2.0 * u);
  return u;
}

// The stops that bound `position`: a single stop (left == right) at either end
// or with one stop, otherwise the segment and the weight toward its right stop.
struct Segment {
  std::size_t left = 0;
  std::size_t right = 0;
  double weight = 0.0;
};

// `order` holds the stop indices by offset (OrderByOffset).
template <class Stop>
Segment FindSegment(const std::vector<Stop>& stops, const std::vector<std::size_t>& order, double position) {
  const std::size_t first = order.front();
  const std::size_t last = order.back();
  if (order.size() == 1 || position <= stops[first].offset / 100.0) return {first, first, 0.0};
  if (position >= stops[last].offset / 100.0) return {last, last, 0.0};
  for (std::size_t k = 1; k < order.size(); ++k) {
    const Stop& b = stops[order[k]];
    if (position > b.offset / 100.0) continue;
    const Stop& a = stops[order[k - 1]];
    const double span = b.offset / 100.0 - a.offset / 100.0;
    const double t = span > 1e-9 ? (position - a.offset / 100.0) / span : 1.0;
    return {order[k - 1], order[k], BlendWeight(t, a.midpoint, a.interpolation)};
  }
  return {last, last, 0.0};  // a NaN position
}

// The one sampling routine. `encoded` holds every colour stop in the ramp's
// space, or is empty, and then the two stops a sample blends are encoded here.
GradientSample SampleOrdered(const GradientRamp& ramp, const std::vector<std::size_t>& colorOrder,
                             const std::vector<std::size_t>& opacityOrder, const std::vector<GradientCoords>& encoded,
                             double position) {
  GradientSample sample;
  if (!colorOrder.empty()) {
    const Segment segment = FindSegment(ramp.colorStops, colorOrder, position);
    const GradientColorStopValue& a = ramp.colorStops[segment.left];
    const GradientColorStopValue& b = ramp.colorStops[segment.right];
    if (segment.left == segment.right) {
      sample.red = a.red;
      sample.green = a.green;
      sample.blue = a.blue;
    } else {
      const GradientCoords ca =
          encoded.empty() ? EncodeGradientColor(ramp.space, a.red, a.green, a.blue) : encoded[segment.left];
      const GradientCoords cb =
          encoded.empty() ? EncodeGradientColor(ramp.space, b.red, b.green, b.blue) : encoded[segment.right];
      const double w = segment.weight;
      const GradientCoords mix = {ca.x + (cb.x - ca.x) * w, ca.y + (cb.y - ca.y) * w, ca.z + (cb.z - ca.z) * w};
      DecodeGradientColor(ramp.space, mix, &sample.red, &sample.green, &sample.blue);
    }
  }
  if (!opacityOrder.empty()) {
    const Segment segment = FindSegment(ramp.opacityStops, opacityOrder, position);
    const double alphaA = ramp.opacityStops[segment.left].alpha / 100.0;
    const double alphaB = ramp.opacityStops[segment.right].alpha / 100.0;
    sample.alpha = segment.left == segment.right ? alphaA : alphaA + (alphaB - alphaA) * segment.weight;
  }
  sample.alpha = Clamp01(sample.alpha);
  return sample;
}

}  // namespace

GradientCoords EncodeGradientColor(GradientSpace space, double red, double green, double blue) {
  switch (space) {
    case GradientSpace::SRgb:
      return {red, green, blue};
    case GradientSpace::Linear:
      return {Linearize(red), Linearize(green), Linearize(blue)};
    case GradientSpace::Oklab: {
      const double r = Linearize(red);
      const double g = Linearize(green);
      const double b = Linearize(blue);
      const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
      const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
      const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
      return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
              1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
              0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
    }
  }
  return {red, green, blue};
}

void DecodeGradientColor(GradientSpace space, GradientCoords c, double* red, double* green, double* blue) {
  switch (space) {
    case GradientSpace::SRgb:
      break;
    case GradientSpace::Linear:
      c = {EncodeTransfer(c.x), EncodeTransfer(c.y), EncodeTransfer(c.z)};
      break;
    case GradientSpace::Oklab: {
      double l = c.x + 0.3963377774 * c.y + 0.2158037573 * c.z;
      double m = c.x - 0.1055613458 * c.y - 0.0638541728 * c.z;
      double s = c.x - 0.0894841775 * c.y - 1.2914855480 * c.z;
      l = l * l * l;
      m = m * m * m;
      s = s * s * s;
      c = {EncodeTransfer(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
           EncodeTransfer(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
           EncodeTransfer(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
      break;
    }
  }
  *red = c.x;
  *green = c.y;
  *blue = c.z;
}

double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double frameAspect) {
  const double k = frameAspect > 0.0 ? frameAspect : 1.0;
  const double dx = k * (x - ramp.centerX / 100.0);
  const double dy = (y - ramp.centerY / 100.0) / std::max(ramp.aspect / 100.0, 0.01);
  const double phi = -ramp.angle * std::numbers::pi / 180.0;
  const double u = dx * std::cos(phi) - dy * std::sin(phi);
  const double v = dx * std::sin(phi) + dy * std::cos(phi);
  const double s = std::max(ramp.scale / 100.0, 0.001);
  switch (ramp.shape) {
    case GradientShape::Radial:
      return std::sqrt(u * u + v * v) / (s / 2.0);
    case GradientShape::Angular:
      return std::atan2(v, u) / (2.0 * std::numbers::pi) + 0.5;
    case GradientShape::Reflected:
      return std::abs(u) / (s / 2.0);
    case GradientShape::Diamond:
      return (std::abs(u) + std::abs(v)) / (s / 2.0);
    case GradientShape::Linear:
      break;
  }
  return u / s + 0.5;
}

double NormalizeGradientCoordinate(const GradientRamp& ramp, double position) {
  double p = std::isfinite(position) ? position : 0.0;
  switch (ramp.repeat) {
    case GradientRepeat::Clamp:
      p = Clamp01(p);
      break;
    case GradientRepeat::Repeat:
      p = p - std::floor(p);
      break;
    case GradientRepeat::Mirror: {
      const double half = std::abs(p) / 2.0;
      const double m = half - std::floor(half);
      p = m <= 0.5 ? 2.0 * m : 2.0 - 2.0 * m;
      break;
    }
  }
  if (ramp.reverse) p = 1.0 - p;
  return Clamp01(p);
}

GradientSample SampleGradientRamp(const GradientRamp& ramp, double position) {
  return SampleOrdered(ramp, OrderByOffset(ramp.colorStops), OrderByOffset(ramp.opacityStops), {}, position);
}

GradientRampSampler::GradientRampSampler(const GradientRamp& ramp)
    : ramp_(&ramp), colorOrder_(OrderByOffset(ramp.colorStops)), opacityOrder_(OrderByOffset(ramp.opacityStops)) {
  encoded_.reserve(ramp.colorStops.size());
  for (const GradientColorStopValue& stop : ramp.colorStops) {
    encoded_.push_back(EncodeGradientColor(ramp.space, stop.red, stop.green, stop.blue));
  }
}

GradientSample GradientRampSampler::Sample(double position) const {
  return SampleOrdered(*ramp_, colorOrder_, opacityOrder_, encoded_, position);
}

GradientSample SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double frameAspect) {
  return SampleGradientRamp(ramp,
                            NormalizeGradientCoordinate(ramp, GradientPositionCoordinate(ramp, x, y, frameAspect)));
}

zk::Color GradientRampColorAt(const GradientRamp& ramp, double position) {
  const GradientSample s = SampleGradientRamp(ramp, position);
  return {static_cast<float>(s.red), static_cast<float>(s.green), static_cast<float>(s.blue),
          static_cast<float>(s.alpha)};
}

}  // namespace zk::look
