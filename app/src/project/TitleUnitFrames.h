#pragma once
// How the units (characters, words, lines) of an animated title are drawn over
// the title's own layout, as captions schedule and highlight spoken words.
// Pure functions; any thread.

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "project/TitleText.h"

namespace mt::project {

// Whether an enabled animation moves text units: a unit preset (Reveal by Unit, Word Pop
// and the word presets after it), or no preset with a unit motion that changes something.
bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) noexcept;

// One (start, end) pair of ticks per text unit.
using TitleUnitSchedule = std::vector<std::pair<int64_t, int64_t>>;

// How one unit of a title is drawn at a time, on top of the title's own layout.
struct TitleUnitFrame {
  double offsetX = 0.0;
  double offsetY = 0.0;
  double scaleX = 1.0;
  double scaleY = 1.0;
  double rotation = 0.0;  // degrees
  double skewX = 0.0;
  double skewY = 0.0;
  double opacity = 1.0;
  double colorWeight = 0.0;  // 0..1, how far the unit's fill blends to `color`
  zk::Color color{1.0f, 1.0f, 1.0f, 1.0f};

  friend bool operator==(const TitleUnitFrame&, const TitleUnitFrame&) = default;
};

// `frame` with `overlay` laid over it: offsets, rotation and skews add, scales and opacity
// multiply, and a colour overlay of weight d over a frame of weight e mixes to weight
// 1 - (1 - e)(1 - d).
TitleUnitFrame ComposeUnitFrame(const TitleUnitFrame& frame, const TitleUnitFrame& overlay);

}  // namespace mt::project
