#include "gfx/raster/GraphicNodeBoxes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "project/graphics/GraphicResolution.h"

namespace mt::gfx {
namespace {

using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;

const char* KindName(GraphicNodeKind kind) {
  switch (kind) {
    case GraphicNodeKind::Group:
      return "group";
    case GraphicNodeKind::Text:
      return "text";
    case GraphicNodeKind::Rectangle:
      return "rectangle";
    case GraphicNodeKind::Ellipse:
      return "ellipse";
    case GraphicNodeKind::Path:
      return "path";
    case GraphicNodeKind::Video:
      return "video";
    case GraphicNodeKind::Polystar:
      return "polystar";
  }
  return "group";
}

double Clamp01(double v) {
  return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}
double AtLeast(double v, double floor) {
  return std::isnan(v) ? floor : std::max(v, floor);
}

void SetQuadFromBounds(GraphicNodeBox& box) {
  const auto& b = box.bounds;
  box.quad = {b[0], b[2], b[2], b[0], b[1], b[1], b[3], b[3]};
}

}  // namespace

std::unordered_map<std::string, Affine> WorldTransforms(const std::vector<GraphicNode>& nodes, int64_t t,
                                                        std::string& message) {
  std::unordered_map<std::string, const GraphicNode*> byId;
  for (const GraphicNode& node : nodes) byId.emplace(node.id, &node);
  std::unordered_map<std::string, Affine> world;
  const auto note = [&message](const char* text) {
    if (message.empty()) message = text;
  };
  std::vector<const GraphicNode*> stack;
  std::unordered_set<std::string> visited;
  for (const GraphicNode& start : nodes) {
    if (world.count(start.id) != 0) continue;
    stack.clear();
    visited.clear();
    const GraphicNode* current = &start;
    while (current != nullptr) {
      if (world.count(current->id) != 0) break;
      if (!visited.insert(current->id).second || stack.size() >= nodes.size()) {
        note("A Graphic transform hierarchy contains a cycle.");
        break;
      }
      stack.push_back(current);
      const std::string& parentId = current->transformParentId.empty() ? current->parentId : current->transformParentId;
      if (parentId.empty()) break;
      const auto parent = byId.find(parentId);
      if (parent == byId.end()) {
        note("A Graphic transform parent is missing.");
        break;
      }
      current = parent->second;
    }
    while (!stack.empty()) {
      const GraphicNode* node = stack.back();
      stack.pop_back();
      const std::string& parentId = node->transformParentId.empty() ? node->parentId : node->transformParentId;
      Affine parentWorld;
      if (!parentId.empty()) {
        const auto found = world.find(parentId);
        if (found != world.end()) parentWorld = found->second;
      }
      const Affine local = mt::project::GraphicTransformAt(node->transform, t);
      world.emplace(node->id, mt::project::ComposeAffine(parentWorld, local));
    }
  }
  return world;
}

std::vector<GraphicNodeBox> GraphicNodeBoxes(const mt::project::GraphicDefinition& definition,
                                             const mt::project::GraphicInstance& instance, int64_t time, int32_t width,
                                             int32_t height, std::string* error) {
  const int64_t t = mt::project::GraphicSampleTime(definition, time);
  std::vector<GraphicNode> nodes;
  if (!mt::project::ResolveGraphicNodes(definition, instance, t, &nodes, error)) return {};
  if (width <= 0 || height <= 0) {
    if (error != nullptr) *error = "The output size must be positive.";
    return {};
  }
  const auto placement = mt::project::PlaceGraphicCanvas(definition, width, height);
  std::string message;
  const auto world = WorldTransforms(nodes, t, message);
  if (!message.empty()) {
    if (error != nullptr) *error = message;
    return {};
  }
  struct GroupState {
    double opacity = 1.0;
    bool visible = true;
  };
  std::unordered_map<std::string, GroupState> groups;
  std::unordered_map<std::string, size_t> emitted;
  std::vector<GraphicNodeBox> boxes;
  boxes.reserve(nodes.size());
  for (const GraphicNode& node : nodes) {
    GroupState inherited;
    const auto parent = groups.find(node.parentId);
    if (!node.parentId.empty() && parent != groups.end()) inherited = parent->second;
    GraphicNodeBox box;
    box.id = node.id;
    box.parentId = node.parentId;
    box.transformParentId = node.transformParentId;
    box.kind = KindName(node.kind);
    box.name = node.name;
    if (node.kind == GraphicNodeKind::Text) box.text = node.text.text;
    if (node.kind == GraphicNodeKind::Video) box.parameterId = node.video.parameterId;
    box.visible = node.visible;
    box.opacity = inherited.opacity * Clamp01(node.opacity.Evaluate(t) / 100.0);
    const bool visible = inherited.visible && node.visible;
    box.effectiveVisible = visible && box.opacity > 0.0;

    const auto found = world.find(node.id);
    const Affine m = found != world.end() ? found->second : Affine{};
    const auto toOutput = [&](PointD p) {
      return PointD{placement.offsetX + placement.scaleX * (m.a * p.x + m.c * p.y + m.tx),
                    placement.offsetY + placement.scaleY * (m.b * p.x + m.d * p.y + m.ty)};
    };
    if (node.kind == GraphicNodeKind::Group) {
      groups[node.id] = {box.opacity, visible};
    } else {
      std::vector<PointD> corners;
      double hw = 0.0, hh = 0.0;
      if (node.kind == GraphicNodeKind::Text) {
        hw = AtLeast(node.text.boxWidth.Evaluate(t) / 2.0, 0.0);
        const double boxHeight = node.text.boxHeight.Evaluate(t);
        const double h =
            boxHeight > 0.0 ? boxHeight : node.text.size.Evaluate(t) * AtLeast(node.text.lineHeight.Evaluate(t), 1.0);
        hh = AtLeast(h / 2.0, 0.0);
      } else if (node.kind != GraphicNodeKind::Path) {
        hw = AtLeast(node.shape.width.Evaluate(t) / 2.0, 0.0);
        hh = AtLeast(node.shape.height.Evaluate(t) / 2.0, 0.0);
      }
      std::vector<PointD> points;
      if (node.kind == GraphicNodeKind::Path) points = FlattenPathPoints(node, t);
      const bool pathPoints = !points.empty();
      if (!pathPoints) points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
      std::vector<PointD> mapped;
      for (const PointD& p : points) mapped.push_back(toOutput(p));
      double minX = mapped[0].x, maxX = minX, minY = mapped[0].y, maxY = minY;
      for (const PointD& p : mapped) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
      box.bounds = {minX, minY, maxX, maxY};
      if (node.kind == GraphicNodeKind::Path) {
        SetQuadFromBounds(box);
      } else {
        box.quad = {mapped[0].x, mapped[1].x, mapped[2].x, mapped[3].x,
                    mapped[0].y, mapped[1].y, mapped[2].y, mapped[3].y};
      }
      // Merge into every ancestor already emitted.
      std::string up = node.parentId;
      while (!up.empty()) {
        const auto at = emitted.find(up);
        if (at == emitted.end()) break;
        GraphicNodeBox& ancestor = boxes[at->second];
        auto& b = ancestor.bounds;
        const bool empty = !(b[2] > b[0]) && !(b[3] > b[1]);
        if (empty) {
          b = box.bounds;
        } else {
          b = {std::min(b[0], box.bounds[0]), std::min(b[1], box.bounds[1]), std::max(b[2], box.bounds[2]),
               std::max(b[3], box.bounds[3])};
        }
        SetQuadFromBounds(ancestor);
        up = ancestor.parentId;
      }
    }
    emitted.emplace(node.id, boxes.size());
    boxes.push_back(std::move(box));
  }
  return boxes;
}

}  // namespace mt::gfx
