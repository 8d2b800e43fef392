#pragma once
// The program's own reader of interface icons: small SVG texts built into the
// application (outline and filled glyphs on a 24 by 24 view box, as a rule). It builds
// one path in view-box units from the path, line, rect, circle, polygon and polyline
// elements; transforms, styles and per-element fill or stroke settings are not read.
// Both drawing paths rasterize icons from this geometry through the coverage
// rasterizer.
//
// Numbers: separators (tab, line feed, carriage return, space, comma) are skipped
// before every token; a token starting with a letter ends the list; numerals are read
// as far as they go (sign, digits, point, exponent) with std::from_chars, never the
// process locale; a token that does not convert ends the list.
//
// Never fails: unreadable data only ends the path early. Threads: any; no state.

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Geometry.h"
#include "framework/ui/render/raster/Path.h"

namespace zk::ui::render {

// How the icon wants to be painted, from its svg element.
struct IconSvgTraits {
  double viewBoxWidth = 24.0;
  double viewBoxHeight = 24.0;
  bool filled = false;   // true unless fill="none"
  bool evenOdd = false;  // fill-rule="evenodd"
};

// The geometry in view-box units; curves flattened to within `tolerance` units.
raster::Path CreateIconPath(std::string_view markup, float tolerance = 0.01f);

// The first attribute of the element text named exactly `name` (preceded by white
// space, followed by `="`), up to the next double quote; false when missing.
bool AttributeValue(std::string_view element, const char* name, std::string& value);

// Pairs of numbers: the first moves, each further pair draws a line; `closed` closes
// the subpath when at least one pair was read.
void AppendPointList(raster::Path& path, std::string_view points, bool closed);

// The view box's size from the first "viewBox" of the text (four numbers, single
// precision); 24 by 24 when missing, short or not above 0.
zk::Size ParseSvgViewBox(std::string_view markup);

// The traits read from the svg element's header (the markup up to its first ">").
IconSvgTraits ReadIconSvgTraits(std::string_view markup);

}  // namespace zk::ui::render

namespace zk::ui::render {

// 8-bit coverage (width × height bytes, top row first) of the icon fitted into the
// bitmap: the view box scaled uniformly and centred; filled icons with their fill rule,
// others stroked 2 view-box units wide with round caps and joins. False for an empty
// size or an icon without geometry.
bool RasterizeIcon(std::string_view markup, int width, int height, std::vector<std::uint8_t>& coverage);

}  // namespace zk::ui::render
