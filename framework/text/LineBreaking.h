#pragma once
// Wrapping text into lines: ICU's line-break iterator says where a line may end (after
// spaces, between ideographs, never inside a word), a line feed always ends one, and a
// word wider than the whole width is cut between characters. Widths come from one
// shaping of each paragraph (ShapeLine), so a wrapped line measures as the engine
// draws it, give or take kerning across the cut.
//
// Threads: any thread.

#include <cstddef>
#include <string_view>
#include <vector>

#include "framework/text/TextShaping.h"

namespace zk::text {

// The character indices after which a line may end (ascending, the text's length
// last); empty for an empty text.
std::vector<std::size_t> LineBreakOpportunities(std::wstring_view text);

struct WrappedLine {
  std::size_t first = 0;   // characters
  std::size_t length = 0;  // including trailing spaces, excluding the line feed
  float width = 0.0f;      // without trailing white space
};

// Lines of at most `maxWidth` (a single character wider than it still gets a line).
std::vector<WrappedLine> WrapText(std::wstring_view text, const FontRequest& font, float maxWidth);

}  // namespace zk::text
