#include "project/graphics/GraphicRepeaters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "project/graphics/GraphicAffine.h"

namespace mt::project {

std::string CopyId(std::string_view id, int k) {
  std::string copy(id);
  copy += '#';
  copy += std::to_string(k);
  return copy;
}

namespace {

double Finite(double value, double fallback) noexcept {
  return std::isfinite(value) ? value : fallback;
}

// Between whole steps the scale factor moves linearly from one power to the next.
double OffsetFactor(double s, double m) noexcept {
  if (m >= 0.0) {
    const double whole = std::floor(m);
    return std::pow(s, whole) * (1.0 + (s - 1.0) * (m - whole));
  }
  const double whole = std::ceil(m);
  return std::pow(s, whole) / (1.0 + (s - 1.0) * (whole - m));
}

GraphicTransform CopyTransform(const GraphicRepeater& repeater, int64_t t, double m, int k) {
  const double sx = Finite(repeater.scaleX.Evaluate(t) / 100.0, 1.0);
  const double sy = Finite(repeater.scaleY.Evaluate(t) / 100.0, 1.0);
  const double rotation = Finite(repeater.rotation.Evaluate(t), 0.0);
  const double ax = Finite(repeater.anchorX.Evaluate(t), 0.0);
  const double ay = Finite(repeater.anchorY.Evaluate(t), 0.0);
  const double px = Finite(repeater.positionX.Evaluate(t), 0.0);
  const double py = Finite(repeater.positionY.Evaluate(t), 0.0);
  const double steps = m + k;
  const double mx = Finite(std::pow(sx, k) * OffsetFactor(sx, m), 0.0);
  const double my = Finite(std::pow(sy, k) * OffsetFactor(sy, m), 0.0);
  const double theta = steps * rotation * std::numbers::pi / 180.0;
  GraphicAffine copy;
  copy.a = mx * std::cos(theta);
  copy.b = my * std::sin(theta);
  copy.c = -mx * std::sin(theta);
  copy.d = my * std::cos(theta);
  // The copy turns and scales about the anchor and moves `steps` times the position.
  copy.tx = ax + steps * px - (copy.a * ax + copy.c * ay);
  copy.ty = ay + steps * py - (copy.b * ax + copy.d * ay);
  return GraphicTransformFromAffine(copy);
}

}  // namespace

bool ExpandGraphicRepeaters(std::vector<GraphicNode>& nodes, int64_t t, std::string* error) {
  for (size_t g = 0; g < nodes.size(); ++g) {
    if (nodes[g].kind != GraphicNodeKind::Group || !nodes[g].repeater.enabled) continue;
    nodes[g].repeater.enabled = false;
    const GraphicRepeater repeater = nodes[g].repeater;
    const std::string groupId = nodes[g].id;
    const std::wstring groupName = nodes[g].name;

    // The contents are the group's descendants, met in list order.
    std::unordered_set<std::string> contentIds;
    std::vector<GraphicNode> contents;
    std::vector<GraphicNode> kept;
    kept.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      GraphicNode& node = nodes[i];
      const bool inside =
          i > g && !node.parentId.empty() && (node.parentId == groupId || contentIds.contains(node.parentId));
      if (inside) {
        contentIds.insert(node.id);
        contents.push_back(std::move(node));
      } else {
        kept.push_back(std::move(node));
      }
    }
    nodes = std::move(kept);

    const double copiesValue = repeater.copies.Evaluate(t);
    const int copies =
        std::isfinite(copiesValue)
            ? static_cast<int>(std::clamp(std::ceil(copiesValue), 0.0, static_cast<double>(kGraphicMaxRepeaterCopies)))
            : 0;
    // Tested before anything is built, so a runaway copy count costs only the message.
    const size_t added = static_cast<size_t>(copies) * (contents.size() + 1);
    if (nodes.size() + added > kGraphicMaxResolvedNodes) {
      if (error != nullptr) {
        *error =
            "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or the shapes "
            "it repeats.";
      }
      return false;
    }

    const double m = Finite(repeater.offset.Evaluate(t), 0.0);
    const double startOpacity = Finite(repeater.startOpacity.Evaluate(t), 100.0);
    const double endOpacity = Finite(repeater.endOpacity.Evaluate(t), 100.0);
    const auto copied = [&](const std::string& id, int k) { return contentIds.contains(id) ? CopyId(id, k) : id; };

    std::vector<GraphicNode> emitted;
    emitted.reserve(added);
    for (int o = 0; o < copies; ++o) {
      const int k = repeater.stacking == GraphicRepeaterStacking::OriginalBehind ? o : copies - 1 - o;
      GraphicNode copyGroup;
      copyGroup.kind = GraphicNodeKind::Group;
      copyGroup.visible = true;
      copyGroup.id = CopyId(groupId, k);
      copyGroup.parentId = groupId;
      copyGroup.name = groupName + L" copy " + std::to_wstring(k + 1);
      // The copy drawn last takes the start opacity, the one drawn first the end opacity.
      const double opacity =
          copies > 1 ? startOpacity + (endOpacity - startOpacity) * (copies - 1 - o) / (copies - 1) : startOpacity;
      copyGroup.opacity = zk::ConstantCurve(std::clamp(opacity, 0.0, 100.0));
      copyGroup.transform = CopyTransform(repeater, t, m, k);
      emitted.push_back(std::move(copyGroup));
      for (const GraphicNode& content : contents) {
        GraphicNode copy = content;
        copy.id = CopyId(content.id, k);
        copy.parentId = CopyId(content.parentId, k);
        if (!copy.transformParentId.empty()) copy.transformParentId = copied(copy.transformParentId, k);
        for (std::string& source : copy.path.sources) source = copied(source, k);
        emitted.push_back(std::move(copy));
      }
    }
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(g) + 1, std::make_move_iterator(emitted.begin()),
                 std::make_move_iterator(emitted.end()));
  }
  return true;
}

}  // namespace mt::project
