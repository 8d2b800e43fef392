#pragma once
// A title's unit program at one time: the text is cut at every range boundary of the acting
// groups, and each piece gets the frame that all groups covering it give together. The
// title draw builder and the graphic rasterizer evaluate it per frame. Pure functions; any
// thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "project/TitleAnimationModel.h"
#include "project/TitleText.h"
#include "project/TitleUnitFrames.h"

namespace mt::project {

// One piece of an evaluated program: characters [begin, end) of the text and their frame.
struct TitleProgramUnit {
  uint64_t begin = 0;
  uint64_t end = 0;
  TitleUnitFrame frame;

  friend bool operator==(const TitleProgramUnit&, const TitleProgramUnit&) = default;
};

// Equal lengths and equal characters after a simple case folding of Latin-1, Latin
// Extended-A, Greek (final sigma as medial) and Cyrillic capitals; ß and × fold to nothing
// else.
bool TitleWordsEqual(std::wstring_view a, std::wstring_view b) noexcept;

// The character ranges a group selects in `text`: its explicit spans cut to the text; else,
// without a match word, the units of its kind; else the start of every word whose trimmed
// text equals the trimmed match (so a word with punctuation attached, or a match of several
// words, selects nothing there).
std::vector<TitleUnitSpan> ResolveTitleUnitGroupSpans(std::wstring_view text, const TitleUnitGroup& group);

// True when the group changes something: a tint, an opacity or scale other than 1, or any
// segment.
bool TitleUnitGroupActs(const TitleUnitGroup& group) noexcept;
bool TitleUnitProgramActs(const TitleUnitProgram& program) noexcept;
// Enabled, with a program in which some group acts.
bool TitleAnimationHasUnitProgram(const TitleAnimation& animation) noexcept;

// The pieces of `text` at `time` with segments clamped into `window`: they cover the whole
// text in order, neighbours with equal frames merged. Empty when nothing is transformed
// (empty text, no acting group, or every piece at the identity).
std::vector<TitleProgramUnit> EvaluateTitleUnitFrames(std::wstring_view text, const TitleUnitProgram& program,
                                                      TitleUnitInterval window, int64_t time);

// The animation's program at `time` over its window for a clip of `duration` ticks; empty
// when TitleAnimationHasUnitProgram does not hold.
std::vector<TitleProgramUnit> EvaluateTitleUnitProgram(std::wstring_view text, const TitleAnimation& animation,
                                                       int64_t time, int64_t duration);

}  // namespace mt::project
