#pragma once
// One title to draw: its text, font, box, alignment, colours, outline, shadow,
// background plates and per-unit animation, at an output size. The title layout
// measures it (TitleLayout.h), the title rasterizer draws it (TitleRasterizer.h), and
// the text plates of motion graphics build one per text node (TextPlates.h). A new
// request carries the title defaults: 72-pixel text, line height 1.2, a white fill,
// centred and middle-aligned in a box 80 % of the output width, word wrap on, and
// outline, shadow, plate and units off.
//
// Units: pixels of the output, origin top left, y down; text positions are indices of
// wide (32-bit) characters. Colours are straight (not premultiplied) sRGB.
// A plain value; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Color.h"

namespace mt::gfx {

// How one text unit (a character, word or line) is drawn in one frame, over the title's
// own layout. The unit covers [begin, end) of the request text.
struct TitleUnitDraw {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  float offsetX = 0.0f;  // pixels
  float offsetY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float rotation = 0.0f;  // degrees, positive turns clockwise on screen
  float skewX = 0.0f;     // degrees
  float skewY = 0.0f;
  float opacity = 1.0f;     // 0..1
  float tintWeight = 0.0f;  // 0..1: how far the fill moves toward `tint`
  zk::Color tint{1.0f, 1.0f, 1.0f, 1.0f};

  friend bool operator==(const TitleUnitDraw&, const TitleUnitDraw&) = default;
};

// 0 left, 1 centre, 2 right, 3 justified; any other value reads as centre.
inline constexpr std::int32_t kTitleAlignLeft = 0;
inline constexpr std::int32_t kTitleAlignCenter = 1;
inline constexpr std::int32_t kTitleAlignRight = 2;
inline constexpr std::int32_t kTitleAlignJustified = 3;
// Background plates: one for the box, one around all lines, or one per line.
inline constexpr std::int32_t kTitleBackgroundBox = 0;
inline constexpr std::int32_t kTitleBackgroundText = 1;
inline constexpr std::int32_t kTitleBackgroundLines = 2;

struct TitleRenderRequest {
  std::int32_t width = 0;  // output size in pixels
  std::int32_t height = 0;
  std::wstring text;              // line breaks included
  std::wstring fontFamily;        // resolved by ResolveTitleFont (TitleFonts.h)
  std::uint64_t fontMediaId = 0;  // the project media item that supplies the font; 0 none
  float fontSize = 72.0f;         // pixels
  bool bold = false;
  bool italic = false;
  float tracking = 0.0f;    // extra spacing after each character, pixels
  float lineHeight = 1.2f;  // line pitch as a multiple of the font size
  bool wordWrap = true;
  std::wstring language;  // empty: the system language
  // The text box. A width of 0 or less means 80 % of the output width; a height of 0 or
  // less means as tall as the text with its padding.
  float boxX = 0.0f;
  float boxY = 0.0f;
  float boxWidth = 0.0f;
  float boxHeight = 0.0f;
  std::int32_t align = kTitleAlignCenter;
  std::int32_t verticalAlign = 1;  // 0 top, 1 middle, 2 bottom
  float paddingLeft = 0.0f;
  float paddingTop = 0.0f;
  float paddingRight = 0.0f;
  float paddingBottom = 0.0f;
  zk::Color fill{1.0f, 1.0f, 1.0f, 1.0f};
  bool strokeEnabled = false;
  float strokeWidth = 0.0f;  // pixels outside the glyphs
  zk::Color strokeColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool shadowEnabled = false;
  float shadowOffsetX = 0.0f;  // pixels, y down
  float shadowOffsetY = 0.0f;
  float shadowBlur = 0.0f;     // pixels; 0..24 is used
  float shadowOpacity = 0.0f;  // percent, 0..100
  zk::Color shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool backgroundEnabled = false;
  zk::Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
  float backgroundRadius = 0.0f;
  std::int32_t backgroundFit = kTitleBackgroundBox;
  bool hugText = false;              // the box shrinks to the text
  std::vector<TitleUnitDraw> units;  // drawing order

  friend bool operator==(const TitleRenderRequest&, const TitleRenderRequest&) = default;
};

// The alignment a request means: values outside 0..3 read as centre.
constexpr std::int32_t EffectiveTitleAlign(std::int32_t align) noexcept {
  return align >= 0 && align <= 3 ? align : kTitleAlignCenter;
}

}  // namespace mt::gfx
