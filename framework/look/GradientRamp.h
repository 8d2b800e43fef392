#pragma once
// A gradient frozen at one moment: plain numbers, no curves. The renderer and
// the colour samplers read this; the animatable document form is
// mt::project::Gradient (project/effects/Gradient.h), which EvaluateGradient
// turns into a ramp.

#include <cstdint>
#include <vector>

namespace zk::look {

enum class GradientShape : std::int32_t { Linear = 0, Radial = 1, Angular = 2, Reflected = 3, Diamond = 4 };
enum class GradientRepeat : std::int32_t { Clamp = 0, Repeat = 1, Mirror = 2 };
// The space in which neighbouring stop colours are blended.
enum class GradientSpace : std::int32_t { SRgb = 0, Linear = 1, Oklab = 2 };
// How a stop blends toward the next stop.
enum class GradientStopInterpolation : std::int32_t { Linear = 0, Smooth = 1, Hold = 2 };

// Offsets and midpoints in percent (0..100); colour channels sRGB-encoded 0..1.
struct GradientColorStopValue {
  double offset = 0.0;
  double red = 1.0;
  double green = 1.0;
  double blue = 1.0;
  double midpoint = 50.0;
  GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
};

// Offset, alpha and midpoint in percent.
struct GradientOpacityStopValue {
  double offset = 0.0;
  double alpha = 100.0;
  double midpoint = 50.0;
  GradientStopInterpolation interpolation = GradientStopInterpolation::Linear;
};

// Stops keep the document's list order; they are not sorted here.
struct GradientRamp {
  GradientShape shape = GradientShape::Linear;
  GradientRepeat repeat = GradientRepeat::Clamp;
  GradientSpace space = GradientSpace::Oklab;
  bool reverse = false;
  bool dither = true;
  double angle = 0.0;     // degrees
  double centerX = 50.0;  // percent of the frame width
  double centerY = 50.0;  // percent of the frame height
  double scale = 100.0;   // percent
  double aspect = 100.0;  // percent
  std::vector<GradientColorStopValue> colorStops;
  std::vector<GradientOpacityStopValue> opacityStops;
};

}  // namespace zk::look
