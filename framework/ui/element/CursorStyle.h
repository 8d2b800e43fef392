#pragma once
// The cursor styles elements answer, their vector artwork, the large overlay
// pointer painted in recordings and headless renders, and the rule that turns
// a point into the tooltip to show.
//
// Threads: the interface thread.

#include <cstdint>
#include <string>

#include "framework/core/Geometry.h"

namespace zk::ui {

class Element;
class Renderer;

enum class CursorStyle : std::int32_t {
  Inherit = 0,  // ask the parent; the arrow at the root
  Arrow = 1,
  PointingHand = 2,
  IBeam = 3,
  ResizeLeftRight = 4,
  ResizeUpDown = 5,
  ResizeDiagonalDown = 6,
  ResizeDiagonalUp = 7,
  ChevronRight = 8,
  ChevronLeft = 9,
  DoubleChevronRight = 10,
  DoubleChevronLeft = 11,
  SwapArrows = 12,
  ChevronsInward = 13,
  ChevronsOutward = 14,
  Gauge = 15,
  Scissors = 16,
  SelectForward = 17,
  SelectBackward = 18,
  Pen = 19,
  PenAdd = 20,
  Hand = 21,
  HandGrab = 22,
  ZoomIn = 23,
  ZoomOut = 24,
  Crosshair = 25,
  Eyedropper = 26,
  Move = 27,
  NotAllowed = 28,
  Hidden = 29,  // the overlay pointer is not drawn
};

// The artwork of one style on a 32 × 32 canvas: up to two SVG layers (24-unit
// view box, white round strokes 2 wide, no fill), each with its placement and
// colour (0xAARRGGBB; an alpha byte of 0 counts as opaque).
struct CursorSvg {
  struct Layer {
    const char* svg = nullptr;
    Rect rect{3.0f, 3.0f, 26.0f, 26.0f};
    std::uint32_t argb = 0xFFFFFFFFu;
  };
  Layer layers[2];
  int layerCount = 0;
  Point hotspot{16.0f, 16.0f};
};

// Artwork of the vector cursors; styles 0 to 5, 25, 29 and unknown values have
// no layers and the hotspot 16, 16.
CursorSvg CursorSvgForStyle(CursorStyle style);
// Artwork of the overlay pointer: its own glyphs for 1 to 5 and 25, nothing
// for 0 and 29, CursorSvgForStyle for the rest.
CursorSvg OverlayCursorSvgForStyle(CursorStyle style);
// Paints the overlay pointer with a dark halo; `size` below 16 counts as 16.
void PaintOverlayCursor(Renderer& renderer, CursorStyle style, Point position, float size);

struct TooltipQuery {
  std::wstring text;
  std::uint32_t image = 0;
};
// The tooltip at a point: the reason of the first disabled element (or one
// under a disabled ancestor) that has one, walking up from the deepest element
// under the point (enabled or not); else the first non-empty OnQueryTooltip on
// that walk; else the same walk from `fallback`.
TooltipQuery ResolveTooltipQuery(Element* root, Element* fallback, Point point);
std::wstring ResolveTooltip(Element* root, Element* fallback, Point point);

}  // namespace zk::ui
