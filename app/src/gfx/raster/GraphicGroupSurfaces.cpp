#include "gfx/raster/GraphicGroupSurfaces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt::gfx {

using mt::project::GraphicNodeKind;

std::unordered_map<std::string, GroupHolding> HoldingPass(const std::vector<mt::project::GraphicNode>& nodes,
                                                          const GraphicSlots& slots) {
  std::unordered_map<std::string, GroupHolding> holding;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const auto& node = *it;
    int64_t count = 0;
    bool simple = true;
    if (node.kind == GraphicNodeKind::Group) {
      const auto own = holding.find(node.id);
      if (own != holding.end()) {
        count = own->second.count;
        simple = own->second.allSimple;
      }
      simple = simple && node.blend == 0;
    } else if (node.visible && slots.Shows(node)) {
      count = 1;
      const bool shape = node.kind == GraphicNodeKind::Rectangle || node.kind == GraphicNodeKind::Ellipse ||
                         node.kind == GraphicNodeKind::Path || node.kind == GraphicNodeKind::Polystar;
      const bool filtered =
          std::any_of(node.filters.begin(), node.filters.end(), [](const auto& f) { return f.enabled; });
      simple = shape && node.blend == 0 && !filtered;
    }
    if (!node.parentId.empty()) {
      GroupHolding& parent = holding[node.parentId];
      parent.count += count;
      parent.allSimple = parent.allSimple && simple;
    }
  }
  return holding;
}

bool GroupWantsIsolation(double opacity, bool visible, int32_t blend, const GroupHolding* holding) {
  if (!(opacity > 0.0) || !visible) return false;
  if (blend != 0) return true;
  return opacity < 1.0 && holding != nullptr && (holding->count >= 2 || !holding->allSimple);
}

bool CanvasSurfaceNeeded(const mt::project::GraphicDefinition& definition, const mt::project::GraphicCanvasPlacement& p,
                         int32_t width, int32_t height) {
  if (definition.fit != mt::project::GraphicFitMode::Fit) return false;
  const double right = p.offsetX + definition.canvasWidth * p.scaleX;
  const double bottom = p.offsetY + definition.canvasHeight * p.scaleY;
  return p.offsetX > 0.5 || p.offsetY > 0.5 || right < width - 0.5 || bottom < height - 0.5;
}

int64_t CanvasPixels(const mt::project::GraphicDefinition& definition, const mt::project::GraphicCanvasPlacement& p) {
  const double w = std::ceil(definition.canvasWidth * p.scaleX) + 1.0;
  const double h = std::ceil(definition.canvasHeight * p.scaleY) + 1.0;
  if (!(w > 0.0) || !(h > 0.0)) return 0;
  return static_cast<int64_t>(std::min(w * h, 9.0e18));
}

bool BudgetGrantsIsolation(size_t surfaces, bool canvasSurface, int64_t canvasPixels, int32_t width, int32_t height) {
  if (surfaces > kGraphicEstimatedSurfaces) return false;
  const double groupSurfaces = static_cast<double>(surfaces) - (canvasSurface ? 1.0 : 0.0);
  const double bytes = 16.0 * (static_cast<double>(canvasPixels) + groupSurfaces * width * height);
  return bytes <= static_cast<double>(kGraphicSurfaceBudget);
}

PixelRect LayerReach(const std::vector<CompositeLayer>& layers, int32_t width, int32_t height) {
  const bool whole = std::any_of(layers.begin(), layers.end(),
                                 [](const CompositeLayer& l) { return !l.effects.empty() || l.borderEnabled; });
  if (whole) return {0, 0, width, height};
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const CompositeLayer& l : layers) {
    const double r = l.rotationDegrees * std::numbers::pi / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    const double w = l.sourceWidth, h = l.sourceHeight;
    for (const auto& corner : {std::array<double, 2>{0, 0}, {w, 0}, {0, h}, {w, h}}) {
      const double x = (corner[0] - l.anchor[0]) * l.scale[0];
      const double y = (corner[1] - l.anchor[1]) * l.scale[1];
      const double px = l.position[0] + x * cs - y * sn;
      const double py = l.position[1] + x * sn + y * cs;
      minX = std::min(minX, px);
      maxX = std::max(maxX, px);
      minY = std::min(minY, py);
      maxY = std::max(maxY, py);
    }
  }
  const auto clampTo = [](double v, int32_t hi) {
    if (!(v >= 0.0)) return 0;
    if (v > hi) return hi;
    return static_cast<int32_t>(v);
  };
  if (layers.empty()) return {};
  return {clampTo(std::floor(minX), width), clampTo(std::floor(minY), height), clampTo(std::ceil(maxX), width),
          clampTo(std::ceil(maxY), height)};
}

}  // namespace mt::gfx
