#include "project/graphics/GraphicValidation.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "project/graphics/detail/GraphicIndex.h"

namespace mt::project {

namespace {

bool Fail(std::string* message, const char* sentence) {
  if (message != nullptr) *message = sentence;
  return false;
}

bool IsHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSha256Hex(std::string_view text) noexcept {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

bool Finite(double value) noexcept {
  return std::isfinite(value);
}

}  // namespace

bool ValidId(std::string_view id) noexcept {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool IsFiniteCurve(const zk::Curve& curve) noexcept {
  if (!Finite(curve.constant)) return false;
  for (size_t i = 0; i < curve.keys.size(); ++i) {
    const zk::Keyframe& key = curve.keys[i];
    if (!Finite(key.value) || !Finite(key.outHandleX) || !Finite(key.outHandleY) || !Finite(key.inHandleX) ||
        !Finite(key.inHandleY)) {
      return false;
    }
    if (i > 0 && key.time <= curve.keys[i - 1].time) return false;
  }
  return true;
}

bool CurveInRange(const zk::Curve& curve, double low, double high) noexcept {
  if (!IsFiniteCurve(curve)) return false;
  if (curve.keys.empty()) return curve.constant >= low && curve.constant <= high;
  for (const zk::Keyframe& key : curve.keys) {
    if (key.value < low || key.value > high) return false;
  }
  return true;
}

bool ValidParameterValue(const GraphicParameterValue& value) noexcept {
  const bool inSet = value.sourceIn != kGraphicUnsetTime;
  const bool outSet = value.sourceOut != kGraphicUnsetTime;
  if (inSet && value.sourceIn < 0) return false;
  if (outSet && value.sourceOut < 0) return false;
  if (inSet && outSet && value.sourceOut <= value.sourceIn) return false;
  if ((inSet || outSet) && value.mediaId == 0) return false;
  if (!IsFiniteCurve(value.number) || !value.color.IsFinite() || !IsFiniteCurve(value.x) || !IsFiniteCurve(value.y)) {
    return false;
  }
  return value.sound.empty() || ValidId(value.sound);
}

bool IsNumberProperty(std::string_view path) noexcept {
  static constexpr std::string_view kPaths[] = {"opacity",
                                                "rotation",
                                                "position.x",
                                                "position.y",
                                                "scale.x",
                                                "scale.y",
                                                "skew.x",
                                                "skew.y",
                                                "skew.axis",
                                                "shape.width",
                                                "shape.height",
                                                "shape.corner-radius",
                                                "stroke.width",
                                                "stroke.miter-limit",
                                                "stroke.dash-offset",
                                                "text.size",
                                                "text.tracking",
                                                "text.line-height",
                                                "text.margin",
                                                "text.padding",
                                                "text.box-width",
                                                "text.box-height",
                                                "text.typewriter-duration"};
  for (const std::string_view known : kPaths) {
    if (known == path) return true;
  }
  return false;
}

bool ValidFrameRate(zk::Rational rate) noexcept {
  if (rate.num == 0) return rate.den > 0;
  if (rate.den == 0) return false;
  // Reduce first so that 60/2 and 30/1 are judged alike; the sign goes to the numerator.
  int64_t num = rate.num;
  int64_t den = rate.den;
  if (num == INT64_MIN || den == INT64_MIN) return false;
  const int64_t divisor = std::gcd(num < 0 ? -num : num, den < 0 ? -den : den);
  num /= divisor;
  den /= divisor;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num < 1 || num > 1000000 || den < 1 || den > 1000000) return false;
  if (den * 1000 < num) return false;
  return (den * zk::kTicksPerSecond) % num == 0;
}

namespace {

// Which property paths a parameter type may write, and on which node kinds.
bool BindingAccepts(GraphicParameterType type, std::string_view property, GraphicNodeKind kind) noexcept {
  const bool text = kind == GraphicNodeKind::Text;
  switch (type) {
    case GraphicParameterType::Text:
      return text && (property == "text" || property == "text.emphasis");
    case GraphicParameterType::Number:
      return IsNumberProperty(property);
    case GraphicParameterType::Color:
      return property == "fill.color" || property == "stroke.color" || (text && property == "text.emphasis-color");
    case GraphicParameterType::Toggle:
      return property == "visible" || (text && property == "text.typewriter");
    case GraphicParameterType::Choice:
      return IsNumberProperty(property) ||
             (text && (property == "text.align" || property == "text.vertical-align" || property == "layout.align" ||
                       property == "layout.vertical-align"));
    case GraphicParameterType::Point:
      return property == "position" || property == "anchor";
    case GraphicParameterType::Sound:
    case GraphicParameterType::Media:
      return false;
  }
  return false;
}

bool MatchesByContent(const GraphicNode& node) noexcept {
  if (node.kind != GraphicNodeKind::Text || !node.text.program) return false;
  for (const TitleUnitGroup& group : node.text.program->groups) {
    if (!group.match.empty()) return true;
  }
  return false;
}

}  // namespace

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message) {
  if (instance.definitionId != definition.id) {
    return Fail(message, "A Graphic instance references the wrong definition.");
  }
  if (instance.syncOffset < -kGraphicMaxSyncOffset || instance.syncOffset > kGraphicMaxSyncOffset) {
    return Fail(message, "A Graphic instance has an invalid sync offset.");
  }
  std::unordered_set<std::string_view> seen;
  for (const GraphicParameterOverride& entry : instance.overrides) {
    const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, entry.parameterId);
    if (parameter == nullptr || !seen.insert(entry.parameterId).second || entry.value.type != parameter->type ||
        !ValidParameterValue(entry.value)) {
      return Fail(message, "A Graphic instance has an invalid parameter override.");
    }
    switch (parameter->type) {
      case GraphicParameterType::Point:
        if (!CurveInRange(entry.value.x, parameter->minimum, parameter->maximum) ||
            !CurveInRange(entry.value.y, parameter->minimum, parameter->maximum)) {
          return Fail(message, "A Graphic point override is outside its range.");
        }
        break;
      case GraphicParameterType::Choice:
        if (entry.value.choice < 0 || static_cast<size_t>(entry.value.choice) >= parameter->choices.size()) {
          return Fail(message, "A Graphic instance has an invalid choice override.");
        }
        break;
      case GraphicParameterType::Number:
        if (!CurveInRange(entry.value.number, parameter->minimum, parameter->maximum)) {
          return Fail(message, "A Graphic number override is outside its range.");
        }
        break;
      default:
        break;
    }
  }
  return true;
}

bool ValidateGraphicBinding(const GraphicDefinition& definition, const GraphicParameterBinding& binding,
                            std::string* message) {
  return detail::CheckGraphicBinding(FindGraphicParameter(definition, binding.parameterId),
                                     FindGraphicNode(definition, binding.nodeId), binding, message);
}

bool detail::CheckGraphicBinding(const GraphicParameterDefinition* parameter, const GraphicNode* node,
                                 const GraphicParameterBinding& binding, std::string* message) {
  if (parameter == nullptr || node == nullptr) return Fail(message, "A Graphic binding references a missing item.");
  if (!Finite(binding.scale) || !Finite(binding.offset)) {
    return Fail(message, "A Graphic binding has a non-finite transform.");
  }
  if (!BindingAccepts(parameter->type, binding.property, node->kind)) {
    return Fail(message, "A Graphic binding type does not match its property.");
  }
  if (node->kind == GraphicNodeKind::Video && (binding.property == "skew.x" || binding.property == "skew.y")) {
    return Fail(message,
                "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated.");
  }
  if ((binding.property == "text.emphasis" || binding.property == "text.emphasis-color") && !MatchesByContent(*node)) {
    return Fail(message,
                "A Graphic emphasis binding targets a text node whose unit program addresses no range by content.");
  }
  const bool numeric = parameter->type == GraphicParameterType::Number ||
                       parameter->type == GraphicParameterType::Choice ||
                       parameter->type == GraphicParameterType::Point;
  if (!numeric && (binding.scale != 1.0 || binding.offset != 0.0)) {
    return Fail(message, "Only numeric Graphic bindings may transform values.");
  }
  return true;
}

namespace {

bool ValidPaint(const GraphicPaint& paint) noexcept {
  if (!paint.color.IsFinite() || !IsFiniteCurve(paint.opacity) || !IsFiniteCurve(paint.startX) ||
      !IsFiniteCurve(paint.startY) || !IsFiniteCurve(paint.endX) || !IsFiniteCurve(paint.endY)) {
    return false;
  }
  if (paint.kind != GraphicPaintKind::LinearGradient && paint.kind != GraphicPaintKind::RadialGradient) return true;
  if (paint.stops.size() < 2) return false;
  for (const auto* list : {&paint.stops, &paint.opacityStops}) {
    for (const GraphicGradientStop& stop : *list) {
      if (!IsFiniteCurve(stop.offset) || !stop.color.IsFinite()) return false;
    }
  }
  return true;
}

bool AllFinite(std::initializer_list<const zk::Curve*> curves) noexcept {
  for (const zk::Curve* curve : curves) {
    if (!IsFiniteCurve(*curve)) return false;
  }
  return true;
}

bool ValidNodeCurves(const GraphicNode& node) noexcept {
  const GraphicTransform& t = node.transform;
  if (!AllFinite({&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY, &t.rotation, &t.skewX,
                  &t.skewY, &t.skewAxis, &node.opacity})) {
    return false;
  }
  if (!ValidPaint(node.fill) || !ValidPaint(node.stroke.paint)) return false;
  if (!AllFinite({&node.stroke.width, &node.stroke.dashOffset})) return false;
  for (const zk::Curve& dash : node.stroke.dashPattern) {
    if (!IsFiniteCurve(dash)) return false;
  }
  if (!CurveInRange(node.stroke.miterLimit, 1.0, std::numeric_limits<double>::max())) return false;
  for (const GraphicFilter& filter : node.filters) {
    if (!filter.color.IsFinite() ||
        !AllFinite({&filter.amount, &filter.radius, &filter.offsetX, &filter.offsetY, &filter.angle})) {
      return false;
    }
  }
  const GraphicTextNode& text = node.text;
  if (!AllFinite({&text.size, &text.tracking, &text.lineHeight, &text.boxWidth, &text.boxHeight,
                  &text.typewriterDuration, &text.margin, &text.padding})) {
    return false;
  }
  if (!AllFinite({&node.shape.width, &node.shape.height, &node.shape.cornerRadius})) return false;
  for (const GraphicPathContour& contour : node.path.contours) {
    if (!AllFinite({&contour.startX, &contour.startY})) return false;
    for (const GraphicPathSegment& s : contour.segments) {
      if (!AllFinite({&s.control1X, &s.control1Y, &s.control2X, &s.control2Y, &s.endX, &s.endY})) return false;
    }
  }
  const GraphicPolystarNode& star = node.polystar;
  if (!AllFinite({&star.points, &star.outerRadius, &star.innerRadius, &star.outerRoundness, &star.innerRoundness})) {
    return false;
  }
  const GraphicTrim& trim = node.operators.trim;
  if (!AllFinite({&node.operators.roundCorners, &trim.start, &trim.end, &trim.offset})) return false;
  const GraphicRepeater& r = node.repeater;
  return AllFinite({&r.copies, &r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX, &r.scaleY,
                    &r.rotation, &r.startOpacity, &r.endOpacity});
}

bool ValidUnitProgram(const TitleUnitProgram& program) noexcept {
  for (const TitleUnitGroup& group : program.groups) {
    if (!Finite(group.opacity) || group.opacity < 0.0) return false;
    for (const auto& span : group.spans) {
      if (span.second <= span.first) return false;
    }
    for (const TitleUnitSegment& segment : group.segments) {
      if (segment.begin < 0 || segment.period < 0 || segment.repeat < 0) return false;
      if (segment.end >= 1 && segment.end <= segment.begin) return false;
      for (const int64_t mark : segment.marks) {
        if (mark < 0) return false;
      }
      const UnitMotion& m = segment.motion;
      if (!Finite(m.overlap) || m.overlap < 0.0 || m.overlap > 1.0 || m.unitDuration < 0) return false;
      for (const double v :
           {m.offsetX, m.offsetY, m.scaleX, m.scaleY, m.rotation, m.skewX, m.skewY, m.opacity, m.colorMix}) {
        if (!Finite(v)) return false;
      }
    }
  }
  return true;
}

bool IsOutlineShape(GraphicNodeKind kind) noexcept {
  return kind == GraphicNodeKind::Rectangle || kind == GraphicNodeKind::Ellipse || kind == GraphicNodeKind::Path ||
         kind == GraphicNodeKind::Polystar;
}

bool ValidOutlineFeatures(const GraphicNode& node, const std::unordered_map<std::string_view, const GraphicNode*>& byId,
                          std::string* message) {
  if (node.kind == GraphicNodeKind::Polystar && node.polystar.type != GraphicPolystarType::Star &&
      node.polystar.type != GraphicPolystarType::Polygon) {
    return Fail(message, "A Graphic polystar has an invalid type.");
  }
  if (node.kind != GraphicNodeKind::Path && !node.path.sources.empty()) {
    return Fail(message, "Only a Graphic path can carry outline sources.");
  }
  const bool compound = node.kind == GraphicNodeKind::Path && !node.path.sources.empty();
  if (node.kind == GraphicNodeKind::Path) {
    for (const std::string& source : node.path.sources) {
      if (source == node.id) return Fail(message, "A Graphic compound path names itself.");
      const auto found = byId.find(source);
      if (found == byId.end()) {
        return Fail(message, "A Graphic compound path names a source that is not in the package.");
      }
      const GraphicNode& target = *found->second;
      const bool shape = IsOutlineShape(target.kind) && target.path.sources.empty();
      if (target.kind != GraphicNodeKind::Group && !shape) {
        return Fail(message, "A Graphic compound path source must be a group or a shape other than a compound path.");
      }
    }
  }
  if (OutlineOperatorsInUse(node.operators)) {
    if (node.kind == GraphicNodeKind::Text || node.kind == GraphicNodeKind::Video || compound) {
      return Fail(message,
                  "Outline operators belong on a group or a shape; a compound path takes its outline from its "
                  "sources, so put them there.");
    }
    if (node.operators.trim.enabled && node.operators.trim.mode != GraphicTrimMode::Simultaneous &&
        node.operators.trim.mode != GraphicTrimMode::Sequential) {
      return Fail(message, "A Graphic trim has an invalid mode.");
    }
  }
  if (node.repeater.enabled) {
    if (node.kind != GraphicNodeKind::Group) return Fail(message, "Only a Graphic group can repeat its contents.");
    if (node.repeater.stacking != GraphicRepeaterStacking::OriginalInFront &&
        node.repeater.stacking != GraphicRepeaterStacking::OriginalBehind) {
      return Fail(message, "A Graphic repeater has an invalid stacking.");
    }
  }
  if (node.outlineOnly && (!IsOutlineShape(node.kind) || compound)) {
    return Fail(message, "Only a shape can be an outline for other paths to draw.");
  }
  return true;
}

bool IsMediaParameter(const GraphicDefinition& definition, std::string_view id) noexcept {
  const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, id);
  return parameter != nullptr && parameter->type == GraphicParameterType::Media;
}

bool ValidAuthoring(const GraphicDefinition& definition, std::string* message) {
  std::unordered_map<std::string_view, size_t> indexOf;
  for (size_t i = 0; i < definition.nodes.size(); ++i) indexOf.emplace(definition.nodes[i].id, i);
  const std::vector<bool> inGuides = GraphicNodesInGuides(definition.nodes);
  const GraphicAuthoring& authoring = definition.authoring;

  std::unordered_set<std::string_view> layerNodes;
  for (const GraphicLayerAuthoring& layer : authoring.layers) {
    if (!indexOf.contains(layer.nodeId) || !layerNodes.insert(layer.nodeId).second) {
      return Fail(message, "A Graphic layer's authoring state names a missing or repeated node.");
    }
    if (layer.color < 0 || layer.color > 9) return Fail(message, "A Graphic layer color is not a swatch.");
  }
  for (const GraphicRulerGuide& guide : authoring.guides) {
    if (!Finite(guide.position) || std::fabs(guide.position) > 1000000.0) {
      return Fail(message, "A Graphic ruler guide has an invalid position.");
    }
  }
  const GraphicGrid& grid = authoring.grid;
  if (!Finite(grid.spacing) || !(grid.spacing > 0.0) || grid.spacing > 16384.0 || grid.majorEvery < 1 ||
      grid.majorEvery > 1000) {
    return Fail(message, "A Graphic grid has an invalid spacing.");
  }
  const GraphicOnionSkin& onion = authoring.onion;
  if (onion.framesBefore < 0 || onion.framesBefore > 100000 || onion.framesAfter < 0 || onion.framesAfter > 100000) {
    return Fail(message, "A Graphic onion skin has an invalid range.");
  }
  if (onion.anchor && *onion.anchor < 0) return Fail(message, "A Graphic onion skin is anchored before zero.");
  for (const GraphicMatchPoint& point : authoring.matchPoints) {
    const auto found = indexOf.find(point.nodeId);
    if (found == indexOf.end() || definition.nodes[found->second].kind != GraphicNodeKind::Path) {
      return Fail(message, "A Graphic Match Point does not name a path.");
    }
    if (point.label.empty() || point.fromTime < 0 || point.toTime <= point.fromTime || !Finite(point.fromX) ||
        !Finite(point.fromY) || !Finite(point.toX) || !Finite(point.toY)) {
      return Fail(message, "A Graphic Match Point is invalid.");
    }
  }
  for (const GraphicGuideLink& link : authoring.guideLinks) {
    const auto guide = indexOf.find(link.guideNodeId);
    const auto target = indexOf.find(link.targetNodeId);
    if (guide == indexOf.end() || target == indexOf.end() || !inGuides[guide->second] || inGuides[target->second]) {
      return Fail(message, "A Graphic guide link does not join a guide to a node that renders.");
    }
  }
  return true;
}

bool ValidTransformHierarchy(const GraphicDefinition& definition, std::string* message) {
  std::unordered_map<std::string_view, const GraphicNode*> byId;
  for (const GraphicNode& node : definition.nodes) byId.emplace(node.id, &node);
  enum class Mark { OnWalk, Verified };
  std::unordered_map<std::string_view, Mark> marks;
  std::vector<std::string_view> walk;
  for (const GraphicNode& start : definition.nodes) {
    walk.clear();
    const GraphicNode* node = &start;
    while (node != nullptr) {
      const auto mark = marks.find(node->id);
      if (mark != marks.end() && mark->second == Mark::Verified) break;
      if (mark != marks.end()) return Fail(message, "A Graphic transform hierarchy contains a cycle.");
      marks.emplace(node->id, Mark::OnWalk);
      walk.push_back(node->id);
      const std::string& parentId = node->transformParentId.empty() ? node->parentId : node->transformParentId;
      if (parentId.empty()) break;
      const auto parent = byId.find(parentId);
      if (parent == byId.end()) return Fail(message, "A Graphic transform parent is missing.");
      if (!node->parentId.empty() && !node->transformParentId.empty() && parent->second->parentId != node->parentId) {
        return Fail(message, "A Graphic transform parent is outside its containment scope.");
      }
      node = parent->second;
    }
    for (const std::string_view id : walk) marks[id] = Mark::Verified;
  }
  return true;
}

bool ValidNodes(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> nodeIds;
  std::unordered_map<std::string_view, GraphicNodeRole> groups;
  std::unordered_set<std::string_view> drawnMedia;
  for (const GraphicNode& node : definition.nodes) {
    if (node.visibleFrom && node.visibleUntil && *node.visibleUntil < *node.visibleFrom) {
      return Fail(message, "A Graphic node has a reversed visibility interval.");
    }
    if (!ValidId(node.id) || !nodeIds.insert(node.id).second || node.name.empty() || !ValidNodeCurves(node)) {
      return Fail(message, "A Graphic definition has an invalid node.");
    }
    const auto parent = node.parentId.empty() ? groups.end() : groups.find(node.parentId);
    if (!node.parentId.empty() && parent == groups.end()) {
      return Fail(message, "A Graphic node has an invalid or forward parent.");
    }
    if (node.kind == GraphicNodeKind::Group) groups.emplace(node.id, node.role);

    if (node.kind == GraphicNodeKind::Text) {
      if (node.text.align < 0 || node.text.align > 3 || node.text.verticalAlign < 0 || node.text.verticalAlign > 2) {
        return Fail(message, "A Graphic text node has invalid alignment.");
      }
      if (!ValidId(node.text.fontAssetId) || FindGraphicFont(definition, node.text.fontAssetId) == nullptr) {
        return Fail(message, "A Graphic text node has no bundled font.");
      }
      if (node.text.program && !ValidUnitProgram(*node.text.program)) {
        return Fail(message, "A Graphic text node has an invalid unit program.");
      }
    } else if (node.text.program) {
      return Fail(message, "A Graphic node that is not text carries a unit program.");
    }
    if (node.kind == GraphicNodeKind::Path) {
      if (node.path.contours.empty() && node.path.sources.empty())
        return Fail(message, "A Graphic path has no segments.");
      for (const GraphicPathContour& contour : node.path.contours) {
        if (contour.segments.empty()) return Fail(message, "A Graphic path has a contour with no segments.");
      }
    }

    if (node.role != GraphicNodeRole::Content && node.kind != GraphicNodeKind::Group) {
      return Fail(message, "A Graphic node that is not a group has a layer role.");
    }
    const bool hasParent = !node.parentId.empty();
    const GraphicNodeRole parentRole = hasParent ? parent->second : GraphicNodeRole::Content;
    if (node.role == GraphicNodeRole::Cel &&
        (!hasParent || (parentRole != GraphicNodeRole::Layer && parentRole != GraphicNodeRole::GuideLayer &&
                        parentRole != GraphicNodeRole::MaskLayer))) {
      return Fail(message, "A Graphic cel is not inside a layer.");
    }
    const bool layerLike = node.role == GraphicNodeRole::Layer || node.role == GraphicNodeRole::LayerFolder ||
                           node.role == GraphicNodeRole::GuideLayer || node.role == GraphicNodeRole::MaskLayer;
    if (layerLike && hasParent && parentRole != GraphicNodeRole::LayerFolder) {
      return Fail(message, "A Graphic layer is inside something other than a layer folder.");
    }

    if (node.kind == GraphicNodeKind::Video) {
      if (!ValidId(node.video.parameterId) || !IsMediaParameter(definition, node.video.parameterId)) {
        return Fail(message, "A Graphic video node does not name a Media parameter.");
      }
      if (!drawnMedia.insert(node.video.parameterId).second) {
        return Fail(message, "Two Graphic video nodes draw the same Media parameter.");
      }
    } else if (!node.video.parameterId.empty()) {
      return Fail(message, "A Graphic node that is not a video slot names a Media parameter.");
    }

    if (node.condition != GraphicNodeCondition::Always) {
      if (!ValidId(node.conditionParameterId) || !IsMediaParameter(definition, node.conditionParameterId)) {
        return Fail(message, "A conditional Graphic node does not watch a Media parameter.");
      }
    } else if (!node.conditionParameterId.empty()) {
      return Fail(message, "A Graphic node names a watched slot but always draws.");
    }
  }

  std::unordered_map<std::string_view, const GraphicNode*> byId;
  for (const GraphicNode& node : definition.nodes) byId.emplace(node.id, &node);
  for (const GraphicNode& node : definition.nodes) {
    if (!ValidOutlineFeatures(node, byId, message)) return false;
  }
  if (!ValidTransformHierarchy(definition, message)) return false;

  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type == GraphicParameterType::Media && !drawnMedia.contains(parameter.id)) {
      return Fail(message, "A Graphic media parameter has no video node to draw it.");
    }
  }
  return true;
}

bool ValidParameters(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> ids;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (!ValidId(parameter.id) || !ids.insert(parameter.id).second || parameter.label.empty() ||
        parameter.defaultValue.type != parameter.type || !ValidParameterValue(parameter.defaultValue) ||
        !Finite(parameter.minimum) || !Finite(parameter.maximum) || parameter.minimum > parameter.maximum) {
      return Fail(message, "A Graphic definition has an invalid parameter.");
    }
    const GraphicParameterValue& value = parameter.defaultValue;
    switch (parameter.type) {
      case GraphicParameterType::Number:
        if (!CurveInRange(value.number, parameter.minimum, parameter.maximum)) {
          return Fail(message, "A Graphic number parameter default is outside its range.");
        }
        break;
      case GraphicParameterType::Choice:
        if (parameter.choices.empty() || value.choice < 0 ||
            static_cast<size_t>(value.choice) >= parameter.choices.size()) {
          return Fail(message, "A Graphic choice parameter has an invalid default.");
        }
        break;
      case GraphicParameterType::Point:
        if (!CurveInRange(value.x, parameter.minimum, parameter.maximum) ||
            !CurveInRange(value.y, parameter.minimum, parameter.maximum)) {
          return Fail(message, "A Graphic point parameter default is outside its range.");
        }
        break;
      case GraphicParameterType::Media:
        if (value.mediaId != 0) return Fail(message, "A Graphic media parameter cannot default to a media item.");
        break;
      default:
        break;
    }
  }
  return true;
}

bool ValidSoundCues(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> ids;
  int64_t previous = 0;
  for (const GraphicSoundCue& cue : definition.sounds) {
    if (!ValidId(cue.id) || !ids.insert(cue.id).second || cue.name.empty() ||
        (!cue.soundId.empty() && !ValidId(cue.soundId))) {
      return Fail(message, "A Graphic definition has an invalid sound cue.");
    }
    if (cue.eventTime < 0 || cue.eventTime > definition.defaultDuration) {
      return Fail(message, "A Graphic sound cue fires outside the package's own length.");
    }
    if (cue.eventTime < previous) return Fail(message, "Graphic sound cues are out of time order.");
    previous = cue.eventTime;
    if (!Finite(cue.gainDb) || cue.gainDb < -60.0 || cue.gainDb > 12.0) {
      return Fail(message, "A Graphic sound cue has an invalid gain.");
    }
    if (!cue.parameterId.empty()) {
      const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, cue.parameterId);
      if (parameter == nullptr || parameter->type != GraphicParameterType::Sound) {
        return Fail(message, "A Graphic sound cue names a parameter that is not a Sound.");
      }
    }
  }
  return true;
}

bool ValidFonts(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::string_view> ids;
  for (const GraphicFontAsset& font : definition.fonts) {
    if (!ValidId(font.id) || !ids.insert(font.id).second || font.family.empty() || font.assetPath.empty() ||
        !IsSha256Hex(font.sha256) || font.licenseId.empty() || font.copyright.empty() || font.sourceUrl.empty()) {
      return Fail(message, "A Graphic definition has an invalid font asset.");
    }
    if (font.supportedScripts.empty()) return Fail(message, "A Graphic font does not declare script coverage.");
  }
  return true;
}

bool ValidLabels(const GraphicDefinition& definition, std::string* message) {
  std::unordered_set<std::wstring_view> names;
  int64_t previous = 0;
  for (const GraphicLabel& label : definition.labels) {
    if (label.name.empty() || !names.insert(label.name).second) {
      return Fail(message, "A Graphic label is unnamed or repeated.");
    }
    if (label.time < 0 || label.time >= definition.defaultDuration) {
      return Fail(message, "A Graphic label is outside the definition's own length.");
    }
    if (label.time < previous) return Fail(message, "Graphic labels are out of time order.");
    previous = label.time;
  }
  return true;
}

bool ValidBindings(const GraphicDefinition& definition, std::string* message) {
  const detail::GraphicIndex index(definition);
  for (const GraphicParameterBinding& binding : definition.bindings) {
    const GraphicParameterDefinition* parameter = index.Parameter(binding.parameterId);
    if (!detail::CheckGraphicBinding(parameter, index.Node(binding.nodeId), binding, message)) return false;
    if (binding.property != "stroke.miter-limit") continue;
    const double low = std::fma(parameter->minimum, binding.scale, binding.offset);
    const double high = std::fma(parameter->maximum, binding.scale, binding.offset);
    if (!Finite(low) || !Finite(high) || std::min(low, high) < 1.0) {
      return Fail(message, "A Graphic miter-limit binding can produce a value below 1.");
    }
  }
  return true;
}

}  // namespace

bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* message) {
  if (definition.id == 0) return Fail(message, "A Graphic definition has no project id.");
  if (!ValidId(definition.presetId)) return Fail(message, "A Graphic definition has an invalid preset id.");
  if (definition.presetVersion == 0) return Fail(message, "A Graphic definition has no preset version.");
  if (!IsSha256Hex(definition.sourceHash)) return Fail(message, "A Graphic definition has an invalid source hash.");
  if (definition.name.empty()) return Fail(message, "A Graphic definition has no name.");
  if (definition.canvasWidth < 1 || definition.canvasWidth > 16384 || definition.canvasHeight < 1 ||
      definition.canvasHeight > 16384) {
    return Fail(message, "A Graphic definition has invalid canvas dimensions.");
  }
  // The sum is formed only once both spans are known to be within the length, so it
  // cannot overflow.
  const bool timing = definition.defaultDuration > 0 && definition.introDuration >= 0 &&
                      definition.outroDuration >= 0 && definition.introDuration <= definition.defaultDuration &&
                      definition.outroDuration <= definition.defaultDuration - definition.introDuration;
  if (!timing) return Fail(message, "A Graphic definition has invalid timing.");
  if (!ValidFonts(definition, message) || !ValidParameters(definition, message) ||
      !ValidSoundCues(definition, message) || !ValidNodes(definition, message)) {
    return false;
  }
  if (!ValidFrameRate(definition.frameRate)) {
    return Fail(message, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks.");
  }
  const zk::Color& stage = definition.stageColor;
  for (const float channel : {stage.r, stage.g, stage.b, stage.a}) {
    if (!std::isfinite(channel) || channel < 0.0f || channel > 1.0f) {
      return Fail(message, "A Graphic stage color is out of range.");
    }
  }
  if (!ValidLabels(definition, message)) return false;
  if (!definition.authoring.Empty() && !ValidAuthoring(definition, message)) return false;
  return ValidBindings(definition, message);
}

}  // namespace mt::project
