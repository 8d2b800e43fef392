#pragma once
// The layout presets of titles and the few facts about a title animation that captions
// need. A layout preset writes a title's box, alignment, type size and the related
// switches for one frame size, keeping words, font and colours. Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/TitleText.h"

namespace mt::project {

enum class TitlePreset : int32_t { Plain = 0, LowerThird = 1, CenteredCard = 2, Subtitle = 3, Credits = 4 };

// "Plain", "Lower Third", "Centered Card", "Subtitle", "Credits"; Plain outside 1..4.
const wchar_t* TitlePresetName(TitlePreset preset) noexcept;

// Writes the preset's layout for a frame of width x height (side margin 10% of the width);
// line height 1.2 first (Credits 1.35), and a plate that was already on keeps its radius.
void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int32_t width, int32_t height);
// A default title holding the text, laid out by the preset.
TitleText MakeTitle(TitlePreset preset, int32_t width, int32_t height, std::wstring text);

// Whether the preset scrolls the text as a marquee.
bool TitleAnimationUsesMarquee(TitleAnimationPreset preset) noexcept;
// Whether an enabled animation moves text units: a unit preset (Reveal by Unit, Word Pop
// and the word presets after it), or no preset with a unit motion that changes something.
bool TitleAnimationHasUnitMotion(const TitleAnimation& animation) noexcept;
// The text split into units (characters, white-space separated words, or lines), one
// (position, length) span per unit in code units, in order.
std::vector<std::pair<size_t, size_t>> TitleAnimationUnitSpans(std::wstring_view text, TitleAnimationUnit unit);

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
