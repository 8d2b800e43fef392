#pragma once
// The processor renderer of a Look: applies one payload to one float picture
// in place, along the path light takes (read side, optics on linear light,
// balance and exposure, the LogC grade, print, gradient, clarity, creative,
// vignette, grain and gate, then the Intensity mix against the input). It is
// the reference for the graphics-card twin and the renderer the automatic
// balance solver runs.
//
// Rows are rendered on a worker pool. A pixel depends only on the payload,
// the input (or the copy of it taken before any pixel is written), the
// pyramid, its coordinates and the frame size, never on pixels already
// written, so the result is bit-identical for any number of threads.
//
// Flicker and gate weave (Age) are left to the frame consumer, which owns the
// frame sequence and the read coordinate.

#include <array>

#include "framework/look/LookImage.h"
#include "framework/look/LookParams.h"

namespace zk::platform {
class WorkerPool;
}

namespace zk::look {

inline constexpr int LOOK_PYRAMID_LEVELS = 7;
inline constexpr int LOOK_STREAK_TAPS = 20;

// Straight samples of the input at 1/2, 1/4 ... 1/128 of its resolution. With
// level 0 invalid the pyramid counts as absent: focus, soften, diffusion,
// bloom, streaks, halation and clarity are then skipped.
struct LookPyramid {
  std::array<LookImage, LOOK_PYRAMID_LEVELS> levels;
  bool Present() const { return levels[0].IsValid(); }
};

// One pyramid step: each output pixel averages four bilinear reads half a
// source texel around its centre (an exact 2x2 box for even sizes). A side of
// 3 or less halves to 1. An invalid source gives zeros of that size.
LookImage HalveLookImage(const LookImage& source, platform::WorkerPool* pool = nullptr);
// Seven halvings; every level empty for an invalid image. Rows run on `pool`
// (null: the interactive pool); memory that cannot be had throws bad_alloc
// here, on the caller's thread.
LookPyramid BuildLookPyramid(const LookImage& image, platform::WorkerPool* pool = nullptr);

// Whether the payload reads the pyramid (lens softening, clarity or diffusion;
// halation or bloom; streaks; focus).
bool LookNeedsPyramid(const LookPayload& payload);
// The same rule on loose values, as the effect cost estimate evaluates them.
bool LookNeedsPyramid(float lensEnable, float diffusion, float clarity, float soften, float halationEnable,
                      float halationAmount, float bloom, float streaksEnable, float streakAmount, float focusEnable,
                      float focusAmount);

// Renders the look into `image`, building the pyramid first when the payload
// needs one. An invalid image is left untouched and counts as done. False when
// memory for the pyramid or the source copy could not be had, or a worker
// failed; the image is then left as it was (a failed worker may have written
// some rows). `pool` null means the interactive pool.
bool RenderLook(LookImage& image, const LookPayload& payload, platform::WorkerPool* pool = nullptr);
bool RenderLook(LookImage& image, const LookPayload& payload, const LookPyramid& pyramid,
                platform::WorkerPool* pool = nullptr);

}  // namespace zk::look
