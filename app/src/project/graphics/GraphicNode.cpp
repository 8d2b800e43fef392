#include "project/graphics/GraphicNode.h"

#include <string_view>
#include <unordered_map>

namespace mt::project {

std::vector<bool> GraphicNodesInGuides(const std::vector<GraphicNode>& nodes) {
  std::vector<bool> flags(nodes.size(), false);
  bool anyGuide = false;
  for (const GraphicNode& node : nodes) anyGuide = anyGuide || node.role == GraphicNodeRole::GuideLayer;
  if (!anyGuide) return flags;
  std::unordered_map<std::string_view, size_t> indexOf;
  indexOf.reserve(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GraphicNode& node = nodes[i];
    if (node.role == GraphicNodeRole::GuideLayer) {
      flags[i] = true;
    } else if (!node.parentId.empty()) {
      // Only a parent met earlier counts: a forward parent is no containment.
      const auto parent = indexOf.find(node.parentId);
      flags[i] = parent != indexOf.end() && flags[parent->second];
    }
    indexOf.emplace(node.id, i);
  }
  return flags;
}

bool OutlineOperatorsInUse(const GraphicOutlineOperators& operators) noexcept {
  return operators.trim.enabled || !operators.roundCorners.keys.empty() || operators.roundCorners.constant != 0.0;
}

}  // namespace mt::project
