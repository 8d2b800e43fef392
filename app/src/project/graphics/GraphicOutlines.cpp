#include "project/graphics/GraphicOutlines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "project/graphics/GraphicAffine.h"
#include "project/graphics/OutlineGeometry.h"
#include "project/graphics/OutlineTrim.h"

namespace mt::project {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool IsCompound(const GraphicNode& node) noexcept {
  return node.kind == GraphicNodeKind::Path && !node.path.sources.empty();
}

bool NeedsOutlineWork(const std::vector<GraphicNode>& nodes) noexcept {
  for (const GraphicNode& node : nodes) {
    if (node.kind == GraphicNodeKind::Polystar || node.outlineOnly || IsCompound(node) ||
        OutlineOperatorsInUse(node.operators)) {
      return true;
    }
  }
  return false;
}

double FiniteOr(double value, double fallback) noexcept {
  return std::isfinite(value) ? value : fallback;
}

void Trim(const std::vector<Outline*>& targets, const GraphicTrim& trim, int64_t t) {
  TrimOutlines(targets, FiniteOr(trim.start.Evaluate(t), 0.0), FiniteOr(trim.end.Evaluate(t), 100.0),
               FiniteOr(trim.offset.Evaluate(t), 0.0), trim.mode);
}

// Rounding applies for a finite radius other than 0, negative ones included.
std::optional<double> RoundingOf(const GraphicNode& node, int64_t t) noexcept {
  const double r = node.operators.roundCorners.Evaluate(t);
  if (!std::isfinite(r) || r == 0.0) return std::nullopt;
  return r;
}

struct Links {
  std::unordered_map<std::string_view, size_t> indexOf;  // the first node with an id wins
  std::vector<std::vector<size_t>> children;
  std::vector<bool> visible;  // effective visibility through parents listed earlier
};

Links BuildLinks(const std::vector<GraphicNode>& nodes) {
  Links links;
  links.children.resize(nodes.size());
  links.visible.resize(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) links.indexOf.emplace(nodes[i].id, i);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GraphicNode& node = nodes[i];
    size_t parent = kNone;
    if (!node.parentId.empty()) {
      const auto found = links.indexOf.find(node.parentId);
      if (found != links.indexOf.end()) parent = found->second;
    }
    if (parent != kNone) links.children[parent].push_back(i);
    links.visible[i] = node.visible && (parent == kNone || parent >= i || links.visible[parent]);
  }
  return links;
}

// Every node below `root` through the children links, each once even when parent links
// loop (the pass is public and need not see a validated list).
std::vector<size_t> Descendants(const Links& links, size_t root) {
  std::vector<size_t> found;
  std::vector<bool> seen(links.children.size(), false);
  seen[root] = true;
  std::vector<size_t> pending = {root};
  while (!pending.empty()) {
    const size_t node = pending.back();
    pending.pop_back();
    for (const size_t child : links.children[node]) {
      if (seen[child]) continue;
      seen[child] = true;
      found.push_back(child);
      pending.push_back(child);
    }
  }
  return found;
}

class WorldTransforms {
 public:
  WorldTransforms(const std::vector<GraphicNode>& nodes, const Links& links, int64_t t)
      : nodes_(nodes), links_(links), t_(t), world_(nodes.size()), state_(nodes.size(), State::Unknown) {}

  const GraphicAffine& Of(size_t i) {
    if (state_[i] == State::Done) return world_[i];
    state_[i] = State::Computing;
    const GraphicNode& node = nodes_[i];
    const std::string& parentId = node.transformParentId.empty() ? node.parentId : node.transformParentId;
    GraphicAffine parent;
    if (!parentId.empty()) {
      const auto found = links_.indexOf.find(parentId);
      // A chain that loops back is cut where it closes.
      if (found != links_.indexOf.end() && state_[found->second] != State::Computing) parent = Of(found->second);
    }
    world_[i] = ComposeAffine(parent, GraphicTransformAt(node.transform, t_));
    state_[i] = State::Done;
    return world_[i];
  }

 private:
  enum class State { Unknown, Computing, Done };
  const std::vector<GraphicNode>& nodes_;
  const Links& links_;
  int64_t t_;
  std::vector<GraphicAffine> world_;
  std::vector<State> state_;
};

void MergeCompoundPaths(std::vector<GraphicNode>& nodes, const Links& links,
                        std::vector<std::optional<Outline>>& outlines, int64_t t) {
  WorldTransforms world(nodes, links, t);
  // A source reaches the node of its id and every repeated copy of it ("s#0", "s#1#2").
  std::unordered_map<std::string, std::vector<size_t>> sources;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string& id = nodes[i].id;
    sources[id].push_back(i);
    for (size_t hash = id.find('#'); hash != std::string::npos; hash = id.find('#', hash + 1)) {
      if (hash > 0) sources[id.substr(0, hash)].push_back(i);
    }
  }
  for (size_t p = 0; p < nodes.size(); ++p) {
    if (!IsCompound(nodes[p])) continue;
    Outline merged = PathOutline(nodes[p].path, t);
    if (const std::optional<GraphicAffine> inverse = InvertAffine(world.Of(p))) {
      std::unordered_set<size_t> added;
      const auto add = [&](size_t node) {
        if (!outlines[node] || !links.visible[node] || !added.insert(node).second) return;
        Outline mapped = *outlines[node];
        TransformOutline(mapped, ComposeAffine(*inverse, world.Of(node)));
        for (OutlineContour& contour : mapped) merged.push_back(std::move(contour));
      };
      for (const std::string& source : nodes[p].path.sources) {
        const auto found = sources.find(source);
        if (found == sources.end()) continue;
        for (const size_t node : found->second) {
          if (nodes[node].kind == GraphicNodeKind::Group) {
            std::vector<size_t> inside = Descendants(links, node);
            std::sort(inside.begin(), inside.end());
            for (const size_t d : inside) add(d);
          } else {
            add(node);
          }
        }
      }
    }
    AssignOutline(nodes[p].path, merged);
    nodes[p].path.sources.clear();
    if (nodes[p].path.contours.empty()) nodes[p].visible = false;
  }
}

}  // namespace

bool ResolveGraphicOutlines(std::vector<GraphicNode>& nodes, int64_t t, std::string* /*error*/) {
  if (!NeedsOutlineWork(nodes)) return true;
  const Links links = BuildLinks(nodes);
  const size_t n = nodes.size();
  std::vector<std::optional<Outline>> outlines(n);
  std::vector<bool> changed(n, false);

  // Each shape by its own operators.
  for (size_t i = 0; i < n; ++i) {
    const GraphicNode& node = nodes[i];
    const bool shape = node.kind == GraphicNodeKind::Rectangle || node.kind == GraphicNodeKind::Ellipse ||
                       node.kind == GraphicNodeKind::Polystar ||
                       (node.kind == GraphicNodeKind::Path && node.path.sources.empty());
    if (!shape) continue;
    outlines[i] = NodeOutline(node, t);
    if (node.kind == GraphicNodeKind::Polystar) changed[i] = true;
    const std::optional<double> rounding = RoundingOf(node, t);
    if (!rounding && !node.operators.trim.enabled) continue;
    changed[i] = true;
    if (rounding) outlines[i] = RoundOutlineCorners(*outlines[i], *rounding);
    if (node.operators.trim.enabled) Trim({&*outlines[i]}, node.operators.trim, t);
  }

  // Group operators, inner groups (listed later) before outer ones.
  for (size_t g = n; g-- > 0;) {
    const GraphicNode& group = nodes[g];
    if (group.kind != GraphicNodeKind::Group) continue;
    const std::optional<double> rounding = RoundingOf(group, t);
    if (!rounding && !group.operators.trim.enabled) continue;
    std::vector<size_t> inside = Descendants(links, g);
    std::sort(inside.begin(), inside.end(), std::greater<>());
    std::vector<Outline*> targets;
    for (const size_t d : inside) {
      if (!outlines[d] || !links.visible[d]) continue;
      changed[d] = true;
      if (rounding) outlines[d] = RoundOutlineCorners(*outlines[d], *rounding);
      targets.push_back(&*outlines[d]);
    }
    if (group.operators.trim.enabled) Trim(targets, group.operators.trim, t);
  }

  if (std::any_of(nodes.begin(), nodes.end(), IsCompound)) MergeCompoundPaths(nodes, links, outlines, t);

  for (size_t i = 0; i < n; ++i) {
    GraphicNode& node = nodes[i];
    if (node.outlineOnly) {
      node.visible = false;
      continue;
    }
    if (!changed[i] || !outlines[i]) continue;
    if (node.kind == GraphicNodeKind::Polystar) {
      const double radius = node.polystar.outerRadius.Evaluate(t);
      const double size = std::isfinite(radius) ? 2.0 * std::fabs(radius) : 0.0;
      node.shape.width = zk::ConstantCurve(size);
      node.shape.height = zk::ConstantCurve(size);
    }
    if (node.kind != GraphicNodeKind::Path) node.path.nonzeroFill = true;
    node.kind = GraphicNodeKind::Path;
    AssignOutline(node.path, *outlines[i]);
    if (node.path.contours.empty()) node.visible = false;
  }
  return true;
}

}  // namespace mt::project
