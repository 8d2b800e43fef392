#pragma once
// Title layout presets: five placements and sizes of a title's box for the
// sequence's frame, their names, applying and recognising them, and widening
// a box when size-to-text is switched on. Pure functions apart from the title
// they are given; any thread that owns it.
//
// For a frame of W x H (m = 0.1 W, the side margin):
//
//   preset         box x  box y              width   height       align   vertical  font     line  hug
//   Plain          m      0.35 H             W - 2m  0.3 H        Center  Middle    0.06 H   1.2   on
//   Lower Third    m      H - 0.24 H         W - 2m  0.14 H       Left    Middle    0.055 H  1.2   on  (shadow on)
//   Centered Card  m      0.35 H             W - 2m  0.3 H        Center  Middle    0.09 H   1.2   on
//   Subtitle       m      H - 0.22 H         W - 2m  0.12 H       Center  Bottom    0.042 H  1.2   on  (plate, radius 4)
//   Credits        m      0.1 H              W - 2m  H - 0.2 H    Center  Middle    0.045 H  1.35  off

#include <cstdint>
#include <optional>
#include <string>

#include "project/TitleText.h"

namespace mt::project {

enum class TitlePreset : int32_t { Plain = 0, LowerThird = 1, CenteredCard = 2, Subtitle = 3, Credits = 4 };

// Display names; unknown values are named "Center" and "Middle".
const wchar_t* TextAlignDisplayName(TextAlign align);
const wchar_t* TextVerticalAlignDisplayName(TextVerticalAlign align);
// Name and one-line description; values outside 1..4 are Plain's.
const wchar_t* TitlePresetName(TitlePreset preset);
const wchar_t* TitlePresetDescription(TitlePreset preset);

// Writes the preset's row (Plain for unknown values) with line height 1.2
// unless the row says otherwise; a plate that was already on keeps its radius.
void ApplyTitleLayoutPreset(TitleText& title, TitlePreset preset, int32_t width, int32_t height);
// A default title holding `text`, laid out by the preset.
TitleText MakeTitle(TitlePreset preset, int32_t width, int32_t height, std::wstring text);
// The first preset (in value order) whose row the title still has: box within
// 0.1 pixel, font size within 0.05, line height within 0.001, alignments and
// size-to-text equal. None for a custom layout.
std::optional<TitlePreset> MatchTitleLayoutPreset(const TitleText& title, int32_t width, int32_t height);
// A quick guess that never answers Plain: a plate means Subtitle, left
// alignment Lower Third, centred loose lines Credits, anything else Centered Card.
TitlePreset PresetOf(const TitleText& title);
// Turns size-to-text on, widening the box toward the side margins while
// keeping the edge its alignment anchors; never narrows it. Nothing when it
// is already on.
void EnableTitleSizeToText(TitleText& title, int32_t width, int32_t height);

}  // namespace mt::project
