#pragma once
// How the units (characters, words, lines) of an animated title are drawn over
// the title's own layout, as captions schedule and highlight spoken words.
// Pure functions; any thread.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "project/TitleText.h"

namespace mt::project {

// Whether an enabled animation moves text units: a unit preset (Reveal by Unit, Word Pop
// and the word presets after it), or no preset with a unit motion that changes something.
bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) noexcept;

// A half-open range [start, end) of ticks.
using TitleUnitInterval = std::pair<int64_t, int64_t>;
// One (start, end) pair of ticks per text unit.
using TitleUnitSchedule = std::vector<TitleUnitInterval>;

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

// A unit's progress p (0 at its start, 1 at rest) through the ease: linear p; out-cubic
// 1 - (1 - p)^3; out-back 1 + 2.70158 q^3 + 1.70158 q^2 with q = p - 1 (overshoots 1);
// in-out-cubic 4p^3 below one half, else 1 - (2 - 2p)^3 / 2. Other values are linear.
double EaseTitleUnitProgress(TitleUnitEase ease, double p) noexcept;

// The start slot of each of `count` units: slots[i] is the place of unit i in the order in
// which the units start. Forward (and unknown values) 0..n-1; reverse; centre out from
// (n-1)/2; edges in; shuffled from the back by xorshift32 seeded with `seed` (1 for 0 or 1).
std::vector<uint64_t> TitleUnitOrderSlots(TitleUnitOrder order, uint64_t count, uint32_t seed);

// `count` unit intervals spread over `window` [b, e): with o the motion's overlap (0..1),
// the starts spread over the first o of the window in the order's slots and each unit lasts
// (1 - o) of it; the motion's sync offset shifts both ends, which stay inside the window.
TitleUnitSchedule MakeStaggerSchedule(uint64_t count, const UnitMotion& motion, TitleUnitInterval window);

// `count` unit intervals starting at `marks` (sorted here) plus the sync offset: the unit
// with slot s starts at mark min(s, marks - 1) and ends after the motion's unit duration
// when set, else at the next mark, else at the window's end; both ends stay inside the
// window. Empty for no units or no marks.
TitleUnitSchedule MakeMarksSchedule(uint64_t count, const UnitMotion& motion, std::vector<int64_t> marks,
                                    TitleUnitInterval window);

// A custom motion (preset None) at eased progress `x`: its entrance values weighed by
// 1 - x toward the identity, the tint taking the motion's colour when its weight is above 0.
TitleUnitFrame CustomUnitFrame(const UnitMotion& motion, double x) noexcept;

// The curve of a unit-motion preset (Reveal by Unit, Word Pop .. Neon Pulse) at eased
// progress `x` for the unit at `unitIndex` in text order. Every curve rests (the identity
// frame) at x = 1; other presets only fade the unit in (opacity min(3.5 x, 1)).
TitleUnitFrame PresetUnitFrame(TitleAnimationPreset preset, double x, uint64_t unitIndex) noexcept;

// One frame per unit (TitleAnimationUnitSpans of `text`) at `time`, each unit moving over
// its (start, end) of `schedule` from the motion's entrance state to rest: along its
// preset's curve, or (preset None) from the motion's own values. Empty, meaning no unit
// needs a transform, when the text or schedule is empty, the motion neither has a preset
// nor animates, the unit count differs from the schedule's, or no unit is active (with
// a neutral pre-state: `time` outside every unit's interval; with an entrance pre-state:
// every unit has come to rest).
std::vector<TitleUnitFrame> EvaluateTitleUnitFrames(std::wstring_view text, TitleAnimationUnit unit,
                                                    const TitleUnitSchedule& schedule, const UnitMotion& motion,
                                                    int64_t time);

}  // namespace mt::project
