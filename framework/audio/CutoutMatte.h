#pragma once

// The matte of the cutout (background removal) effect, without a trained
// model: the background colour is the per-channel median of the picture's
// border band, each pixel scores its colour distance from it (x 1.15) plus a
// small bonus for lying near the centre (up to 0.18), Choke grows (> 0) or
// shrinks (< 0) the scored region by a square window, and Threshold with
// Feather turn the score into alpha:
//
//   alpha 0 ____/‾‾‾‾ 255      ramp from threshold - feather/2 to + feather/2
//
// A pure function: no state, no threads. The score loop runs 16 and 8 pixels
// at a time with a scalar tail; both paths compute the same formula, so the
// result does not depend on the path (the tests compare them bit for bit).

#include <cstdint>
#include <span>

namespace zk::audio {

struct CutoutRefine {
  float threshold = 0.5f;  // 0..1 (the effect's Threshold / 100), used clamped to 0.02..0.98
  float feather = 0.1f;    // 0..1 (Feather / 100), used clamped to 0..0.5
  float choke = 0.0f;      // -1..1 (Choke / 100); radius = |choke| x 24 pixels
  bool invert = false;
};

// Writes width x height alpha bytes (0 background .. 255 subject) for an RGBA
// picture (A unread). Nothing is written for a size of 0 or spans too short.
void ComputeCutoutMatte(std::span<const std::uint8_t> rgba, int width, int height, std::span<std::uint8_t> matte,
                        const CutoutRefine& refine);

namespace detail {

struct CutoutScoreInputs {
  float background[3];  // R, G, B of the background, 0..1
  float cx, cy;         // picture centre
  float radius;         // centre distance normaliser
};

// Scores one row (y) of `width` RGBA pixels into `out`; `vector` picks the
// 16/8-wide path where the row is wide enough, else the scalar one.
void ScoreCutoutRow(const std::uint8_t* row, int width, int y, const CutoutScoreInputs& in, float* out, bool vector);

}  // namespace detail
}  // namespace zk::audio
