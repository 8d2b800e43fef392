#pragma once
// Automatic balance: Temperature, Tint, Exposure and Contrast from one decoded
// frame, so that near-neutral pixels come out neutral, the median brightness
// sits at a target and the tonal spread reaches a target. The frame is
// rendered with the processor look renderer under candidate values, measured,
// and the four values adjusted by secant and Newton steps: twelve renders in
// all. The result is absolute: solving the same frame again gives the same
// values. Pure computation on the caller's thread (the renders use the given
// worker pool); it always finishes its renders, so a caller that must be
// cancellable checks before and after.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/look/LookImage.h"
#include "framework/look/LookParams.h"

namespace zk::platform {
class WorkerPool;
}

namespace zk::look {

struct LookBalanceTargets {
  float median = 0.45f;        // wanted median display luma
  float spread = 0.8f;         // wanted 98th minus 2nd percentile of display luma
  float contrastMin = -20.0f;  // Contrast the solver may choose
  float contrastMax = 60.0f;
  float exposureLimit = 3.0f;  // largest Exposure magnitude in stops (negative counts as 0)
};

struct LookBalanceResult {
  float temperature = 0.0f;
  float tint = 0.0f;
  float exposure = 0.0f;  // stops
  float contrast = 0.0f;
  std::int32_t renders = 0;  // 12 on success
  // warmth (mean R - mean B), green excess (mean G - (R + B) / 2), median and
  // spread: with the four values at 0, and for the final values.
  std::array<float, 4> before{};
  std::array<float, 4> after{};
  bool ok = false;
  std::string message;  // why no solution was produced; empty on success
};

// A linear-light image from 8-bit sRGB B, G, R, A pixels (alpha ignored),
// reduced by a whole factor so it is at most `maxWidth` wide (below 2 counts
// as 1): each output pixel is the mean of its factor x factor box. `stride` is
// bytes per row (0: width * 4); a stride below width * 4 gives an empty image.
// A box that reaches past the last row or column averages the pixels it has,
// so nothing past the source is read. Empty for no pixels or a size below 1.
LookImage LookImageFromBgra8(const std::uint8_t* pixels, int width, int height, std::size_t stride, int maxWidth);

LookBalanceResult SolveLookBalance(const LookImage& image, const LookBalanceTargets& targets,
                                   platform::WorkerPool* pool = nullptr);

// The defaults with the result's four values in their slots.
LookPayload LookBalancePayload(const LookBalanceResult& result);

}  // namespace zk::look
