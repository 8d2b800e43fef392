#pragma once
// A gradient frozen at one moment: plain numbers, no curves, and the sampling
// that turns a ramp and a position (or a point of the frame) into a colour. The
// animatable document form is mt::project::Gradient (project/effects/Gradient.h),
// which EvaluateGradient turns into a ramp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Color.h"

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

// A colour expressed in one gradient space: sRGB-encoded red, green, blue;
// linear red, green, blue; or Oklab L, a, b.
struct GradientCoords {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The colour and opacity of a ramp at one position: sRGB-encoded red, green,
// blue (a blend in Linear or Oklab may leave 0..1 slightly) and alpha 0..1.
struct GradientSample {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 1.0;
};

// ---- Sampling. Pure functions; any thread. -----------------------------------
// The free functions cache nothing: every sample orders both stop lists anew. A
// caller that needs many samples of one ramp (one colour per particle, a
// 256-entry ramp texture) prepares a GradientRampSampler once; it gives
// bit-identical samples.

// sRGB-encoded colour into `space` (IEC 61966-2-1 transfer; Oklab with its
// published matrices). A value outside the enumeration leaves the colour as is.
GradientCoords EncodeGradientColor(GradientSpace space, double red, double green, double blue);
// The inverse: writes the sRGB-encoded colour through the three pointers, which
// must be valid.
void DecodeGradientColor(GradientSpace space, GradientCoords coords, double* red, double* green, double* blue);

// The raw ramp position of the point (x, y), given in frame units (0..1 across
// the width and the height), for a frame of `frameAspect` = width / height (0,
// negative or NaN count as 1). Distances are measured in frame heights; a Linear
// ramp with the default geometry runs from 0 half a frame height left of the
// centre to 1 half a frame height right of it. A shape outside the enumeration
// reads as Linear.
double GradientPositionCoordinate(const GradientRamp& ramp, double x, double y, double frameAspect);
// Folds a raw position into 0..1 by the ramp's repeat mode, then reverses it when
// asked. Infinite and NaN positions count as 0.
//   Clamp:  1.7 -> 1     Repeat: 1.0 -> 0, -0.25 -> 0.75     Mirror: 1.5 -> 0.5, -1 -> 1
double NormalizeGradientCoordinate(const GradientRamp& ramp, double position);
// The colour and opacity at `position` (expected in 0..1; not folded). Stops are
// taken in offset order, equal offsets in list order. No colour stops: black;
// no opacity stops: opaque.
GradientSample SampleGradientRamp(const GradientRamp& ramp, double position);
// The stops of one ramp ordered and their colours encoded once, for many
// samples. It reads the ramp it was made from, which must outlive it and stay
// unchanged. Sample(p) equals SampleGradientRamp(ramp, p) bit for bit. Const
// members may run on several threads at once.
class GradientRampSampler {
 public:
  explicit GradientRampSampler(const GradientRamp& ramp);
  GradientSample Sample(double position) const;

 private:
  const GradientRamp* ramp_;
  std::vector<std::size_t> colorOrder_;
  std::vector<std::size_t> opacityOrder_;
  std::vector<GradientCoords> encoded_;  // by colour stop index, in the ramp's space
};

// SampleGradientRamp of the folded position of the point.
GradientSample SampleGradientRampAt(const GradientRamp& ramp, double x, double y, double frameAspect);
// SampleGradientRamp in single precision.
zk::Color GradientRampColorAt(const GradientRamp& ramp, double position);

}  // namespace zk::look
