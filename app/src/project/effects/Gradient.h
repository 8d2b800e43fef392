#pragma once
// The animatable colour ramp that a Gradient parameter holds. Everything that
// can change over time is a zk::Curve, so a gradient is keyframed like any
// number: its geometry and every stop's position, colour, opacity and midpoint.
//
// Units: offsets, midpoints, opacities, centre, scale and aspect in percent
// (0..100 for stops; centre 50 = middle); colour channels 0..1 (sRGB-encoded);
// angle in degrees. Times are ticks.
//
// One curve of a gradient is named by a path (exact, case-sensitive):
//   "Angle", "Center X", "Center Y", "Scale", "Aspect"
//   "Color Stop <id>/Offset|Red|Green|Blue|Midpoint"
//   "Opacity Stop <id>/Offset|Opacity|Midpoint"
// Nothing here fails loudly: a path, id or name that matches nothing gives
// null or false.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"
#include "framework/look/GradientRamp.h"

namespace mt::project {

struct GradientColorStop {
  std::uint64_t id = 0;  // unique among all stops of the gradient, never 0
  zk::Curve offset;      // percent 0..100
  zk::Curve red;         // 0..1
  zk::Curve green;
  zk::Curve blue;
  zk::Curve midpoint;  // percent of the way to the next stop; 50 = even
  zk::look::GradientStopInterpolation interpolation = zk::look::GradientStopInterpolation::Linear;
};

struct GradientOpacityStop {
  std::uint64_t id = 0;
  zk::Curve offset;    // percent 0..100
  zk::Curve alpha;     // percent 0..100; shown and addressed as "Opacity"
  zk::Curve midpoint;  // percent
  zk::look::GradientStopInterpolation interpolation = zk::look::GradientStopInterpolation::Linear;
};

struct Gradient {
  // The record defaults: Linear, Clamp, Oklab, not reversed, dithered, angle 0,
  // centre 50/50, scale 100, aspect 100, no stops.
  Gradient();

  zk::look::GradientShape shape = zk::look::GradientShape::Linear;
  zk::look::GradientRepeat repeat = zk::look::GradientRepeat::Clamp;
  zk::look::GradientSpace space = zk::look::GradientSpace::Oklab;
  bool reverse = false;
  bool dither = true;
  zk::Curve angle;
  zk::Curve centerX;
  zk::Curve centerY;
  zk::Curve scale;
  zk::Curve aspect;
  std::vector<GradientColorStop> colorStops;      // the user's order, not sorted
  std::vector<GradientOpacityStop> opacityStops;  // the user's order, not sorted

  // Id 0 always gives null, even when a corrupt gradient has such a stop.
  GradientColorStop* FindColorStop(std::uint64_t id);
  const GradientColorStop* FindColorStop(std::uint64_t id) const;
  GradientOpacityStop* FindOpacityStop(std::uint64_t id);
  const GradientOpacityStop* FindOpacityStop(std::uint64_t id) const;

  // Indices into the stop lists ordered by offset at `time`; equal offsets keep
  // list order. The lists themselves are never reordered.
  std::vector<std::size_t> ColorOrder(std::int64_t time) const;
  std::vector<std::size_t> OpacityOrder(std::int64_t time) const;
};

bool operator==(const GradientColorStop& a, const GradientColorStop& b);
bool operator==(const GradientOpacityStop& a, const GradientOpacityStop& b);
bool operator==(const Gradient& a, const Gradient& b);

// One animatable curve of a gradient as the keyframe lanes and automation list it.
struct GradientCurveEntry {
  std::wstring path;
  std::wstring label;
  double minimum = 0.0;
  double maximum = 1.0;
  double defaultValue = 0.0;
  double step = 0.01;
  bool percent = false;
  bool angle = false;
};

// The gradient at one time; stops keep list order (the sampler sorts).
zk::look::GradientRamp EvaluateGradient(const Gradient& gradient, std::int64_t time);

// The sampling of zk::look (GradientRamp.h) applied to the gradient as it is at
// `time`: each evaluates a temporary ramp and samples it.
double GradientPositionCoordinate(const Gradient& gradient, std::int64_t time, double x, double y, double frameAspect);
zk::look::GradientSample SampleGradient(const Gradient& gradient, std::int64_t time, double position);
zk::look::GradientSample SampleGradientAt(const Gradient& gradient, std::int64_t time, double x, double y,
                                          double frameAspect);
zk::Color GradientColorAt(const Gradient& gradient, std::int64_t time, double position);
// Folding reads only the repeat mode and the reverse switch, so needs no time.
double NormalizeGradientCoordinate(const Gradient& gradient, double position);

// One more than the largest stop id of either kind; 1 without stops.
std::uint64_t NextGradientStopId(const Gradient& gradient);
// Ids of all colour stops in list order, then of all opacity stops.
std::vector<std::uint64_t> GradientStopIds(const Gradient& gradient);

// A stop of constant curves at `offset` percent, midpoint 50, linear; colour 0..1,
// alpha percent 0..100.
GradientColorStop MakeGradientColorStop(std::uint64_t id, double offset, double red, double green, double blue);
GradientOpacityStop MakeGradientOpacityStop(std::uint64_t id, double offset, double alpha);

// Standard gradients (constant curves; colour stops 1 and 2, opacity stops 3 and 4).
Gradient MakeFlatGradient(double red, double green, double blue);
Gradient MakeValueGradient();                                      // black to white, sRGB space
Gradient MakeFadeGradient(double red, double green, double blue);  // opaque at 0, clear at 100
Gradient MakeDefaultGradient();                                    // MakeFadeGradient(0, 0, 0)

// Display names; a value outside the enumeration reads as "Linear", "Clamp",
// "Oklab" and "Linear".
std::wstring_view GradientShapeName(zk::look::GradientShape shape);
std::wstring_view GradientRepeatName(zk::look::GradientRepeat repeat);
std::wstring_view GradientSpaceName(zk::look::GradientSpace space);
std::wstring_view StopInterpolationName(zk::look::GradientStopInterpolation interpolation);

// Exact display name to value; false leaves `out` untouched.
bool GradientShapeFromName(std::wstring_view name, zk::look::GradientShape& out);
bool GradientRepeatFromName(std::wstring_view name, zk::look::GradientRepeat& out);
bool GradientSpaceFromName(std::wstring_view name, zk::look::GradientSpace& out);
bool StopInterpolationFromName(std::wstring_view name, zk::look::GradientStopInterpolation& out);

// The curve a gradient path names, or null.
zk::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path);
const zk::Curve* ResolveGradientCurve(const Gradient& gradient, std::wstring_view path);

// The geometry curves, then five entries per colour stop and three per opacity
// stop, stops numbered in their order at `time`.
std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& gradient, std::int64_t time);

}  // namespace mt::project
