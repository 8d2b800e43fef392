#pragma once
// The decisions behind a Graphic's intermediate surfaces. A group whose opacity or blend
// mode must apply to the group as a whole is drawn onto a surface of its own, composited,
// and placed as one layer among its siblings; the canvas gets a surface when it is
// letterboxed inside the output, so that nothing draws outside it. Surfaces are cropped to
// the pixels their layers reach and held to a byte budget (working surfaces at 16 bytes a
// pixel, finished group results at 4), with one retry that grants isolation by estimate.
//
//   group at 50 % over one rectangle   -> no surface; the rectangle draws at 50 %
//   group at 50 % over two rectangles  -> a surface; its placeholder draws at 50 %
//
// Pure functions; any thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/compositor/CompositeLayer.h"
#include "gfx/raster/GraphicSlots.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::gfx {

inline constexpr int64_t kGraphicSurfaceBudget = 268435456;  // bytes
inline constexpr size_t kGraphicEstimatedSurfaces = 64;

// What a group holds: drawable leaves below it (through nested groups) and whether every
// one is a plain shape (rectangle, ellipse, path or polystar, Normal blend, no enabled
// filter). Hidden leaves and leaves whose condition fails count 0.
struct GroupHolding {
  int64_t count = 0;
  bool allSimple = true;
};

// Over the nodes from last to first, so nested groups are summed before their parents.
std::unordered_map<std::string, GroupHolding> HoldingPass(const std::vector<mt::project::GraphicNode>& nodes,
                                                          const GraphicSlots& slots);

// A visible group above 0 opacity wants a surface when its blend mode is not Normal, or
// when it is partly transparent over two or more leaves or over one that is not simple.
bool GroupWantsIsolation(double opacity, bool visible, int32_t blend, const GroupHolding* holding);

// The canvas is letterboxed (fit "fit" leaving part of the output uncovered by more than
// half a pixel).
bool CanvasSurfaceNeeded(const mt::project::GraphicDefinition& definition,
                         const mt::project::GraphicCanvasPlacement& placement, int32_t width, int32_t height);
// The canvas surface's pixels for the budget estimate.
int64_t CanvasPixels(const mt::project::GraphicDefinition& definition,
                     const mt::project::GraphicCanvasPlacement& placement);

// In the retry, whether one more group surface fits the estimate: at most 64 surfaces and
// 16 × (canvas pixels + group surfaces × width × height) within the budget.
bool BudgetGrantsIsolation(size_t surfaces, bool canvasSurface, int64_t canvasPixels, int32_t width, int32_t height);

// Whole pixels [x0, x1) × [y0, y1) that the layers can reach inside the output: the union
// of their rotated and scaled corners, or the whole output when any layer has effects or
// a rounded-corner mask.
struct PixelRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
PixelRect LayerReach(const std::vector<CompositeLayer>& layers, int32_t width, int32_t height);

}  // namespace mt::gfx
