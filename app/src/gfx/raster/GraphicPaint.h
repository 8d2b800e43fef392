#pragma once
// A Graphic node's fill or stroke frozen at one time: plain numbers, one sorted list of
// stops with their final colours, the paint's opacity already folded into alpha. The
// shape resolution stores two of them in every ShapeRaster, the processor coverage and
// the shape draw list read them, and the shape caches compare them.
//
// Colours are straight alpha. Gradient points are in shape units when localCoordinates
// is set, else fractions of the node's box ((0, 0) its top-left, (1, 1) its bottom-right).
// Plain values and pure functions; any thread.

#include <cstdint>
#include <vector>

#include "framework/core/Color.h"
#include "project/graphics/GraphicNode.h"

namespace mt::gfx {

struct ResolvedPaint {
  int32_t kind = 0;  // 0 none, 1 solid, 2 linear gradient, 3 radial gradient (start = centre)
  bool localCoordinates = false;
  zk::Color colour;  // alpha multiplied by the opacity
  double startX = 0.0;
  double startY = 0.0;
  double endX = 0.0;
  double endY = 0.0;
  std::vector<double> stopOffsets;    // ascending, each in [0, 1]
  std::vector<zk::Color> stopColors;  // same length; opacity folded in

  // Every field exactly; numbers compare as numbers (an undefined value equals nothing).
  friend bool operator==(const ResolvedPaint&, const ResolvedPaint&) = default;
};

// The paint at `time` (ticks). Never fails. With opacity stops, the result holds one stop
// for every colour-stop and opacity-stop offset (duplicates kept, so two stops at one
// offset make a hard edge), its colour from the colour stops and its alpha from the
// opacity stops.
ResolvedPaint ResolvePaint(const mt::project::GraphicPaint& paint, int64_t time);

// The colour (straight alpha) at shape point (x, y); halfWidth and halfHeight are the
// node's half box, used when the gradient points are box fractions. Beyond its ends a
// gradient keeps its end colours; none is transparent.
zk::Color PaintColor(const ResolvedPaint& paint, double x, double y, double halfWidth, double halfHeight);

// True for none, and for a solid paint: the colour is the same at every point.
bool PaintIsUniform(const ResolvedPaint& paint) noexcept;

}  // namespace mt::gfx
