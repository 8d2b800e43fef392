#pragma once
// Measuring interface text in points without a renderer: any measure or arrange step
// may call MeasureUiText, which keeps one process-wide cache (2048 entries, oldest
// insertion dropped first, the theme generation in every key). Measuring uses exactly
// the faces drawing uses (FontFamilies.h), so a measured size matches the drawn text.
//
// Threads: the interface thread (the cache is not locked).

#include <cstddef>
#include <string_view>

#include "framework/core/Geometry.h"
#include "framework/ui/render/FontFamilies.h"

namespace zk::ui {

// Maximum widths from this one up measure a single line.
inline constexpr float kSingleLineWidth = 100000.0f;

// The size of the text in the font: below kSingleLineWidth the text wraps at maxWidth
// (width of the widest line, height the lines' height rounded up to a whole point);
// otherwise one line, its width capped at maxWidth, height ascent + descent + leading.
// (0, 0) for an empty text or a font without a face.
zk::Size MeasureResolvedText(std::wstring_view text, const ResolvedFont& font, float maxWidth);

// Empty text: (0, 0). A size of 0 or less takes the family's default; `translate`
// translates the text first; maxWidth is clamped to 1..1000000 (tenths in the key).
zk::Size MeasureUiText(std::wstring_view text, float size, bool bold, float maxWidth, FontFamily family, bool translate,
                       bool italic);

// The one-line height of the font ("Mg" measured; cached like any measurement).
float UiTextLineHeight(float size, bool bold, FontFamily family, bool italic);

// Entries in the process-wide cache.
std::size_t CachedUiTextMeasureCount();

}  // namespace zk::ui
