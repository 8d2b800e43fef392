#pragma once
// The stabilization correction of a media item: the camera's path, accumulated
// from the per-frame motion that the analysis measured, and how far each frame
// lies from the moving average of that path. A layer shifts its picture by
// the correction of the frame it shows, so the camera follows the smooth path.
//
// Units: fractions of the analysed width and height; one value per analysed
// frame. Pure functions; any thread; never fail.

#include <cstdint>
#include <vector>

#include "framework/core/Time.h"

namespace mt::media {

// The camera's position accumulated from the first frame.
struct StabilizationAbsolutePath {
  std::vector<float> x;
  std::vector<float> y;
};

// The absolute path minus its moving average.
struct StabilizationCorrectionPath {
  std::vector<float> x;
  std::vector<float> y;
  friend bool operator==(const StabilizationCorrectionPath&, const StabilizationCorrectionPath&) = default;
};

// The correction at `smoothness` 0..1 (above 1 counts as 1): the moving average
// is taken over 1 + round(30 x smoothness) frames each side, cut short at the
// ends of the path. All zeros when the path has fewer than 2 frames, the lists
// differ in length, or the smoothness is not positive.
void BuildStabilizationCorrectionPath(const StabilizationAbsolutePath& path, double smoothness,
                                      StabilizationCorrectionPath& out);

// The correction at source `time` (ticks), interpolated between the analysed
// frames of `rate` and scaled by `strength` clamped to 0..1: a time past the
// last frame takes the last one. (0, 0) for a path of fewer than 2 frames,
// lists of different lengths, a rate with a zero part or no positive strength.
struct StabilizationCorrection {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const StabilizationCorrection&, const StabilizationCorrection&) = default;
};
StabilizationCorrection SampleStabilizationCorrection(const StabilizationCorrectionPath& path, zk::Rational rate,
                                                      std::int64_t time, double strength);

}  // namespace mt::media
