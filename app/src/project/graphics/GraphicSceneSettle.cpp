#include "project/graphics/GraphicSceneSettle.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace mt::project {

namespace {

void Raise(SceneSettle& settle, int64_t time) noexcept {
  settle.time = std::max(settle.time, time);
}

void AddCurve(SceneSettle& settle, const zk::Curve& curve) noexcept {
  for (const zk::Keyframe& key : curve.keys) Raise(settle, key.time);
}

void AddCurves(SceneSettle& settle, std::initializer_list<const zk::Curve*> curves) noexcept {
  for (const zk::Curve* curve : curves) AddCurve(settle, *curve);
}

void AddColor(SceneSettle& settle, const GraphicColor& color) noexcept {
  AddCurves(settle, {&color.red, &color.green, &color.blue, &color.alpha});
}

void AddSettle(SceneSettle& settle, const GraphicParameterValue& value) noexcept {
  AddCurves(settle, {&value.number, &value.x, &value.y});
  AddColor(settle, value.color);
}

void AddSettle(SceneSettle& settle, const GraphicPaint& paint) noexcept {
  AddColor(settle, paint.color);
  AddCurves(settle, {&paint.startX, &paint.startY, &paint.endX, &paint.endY, &paint.opacity});
  for (const GraphicGradientStop& stop : paint.stops) {
    AddCurve(settle, stop.offset);
    AddColor(settle, stop.color);
  }
  for (const GraphicGradientStop& stop : paint.opacityStops) AddCurves(settle, {&stop.offset, &stop.color.alpha});
}

// The value a binding carries on this clip: the override, else the parameter's default.
const GraphicParameterValue* BoundValue(const GraphicDefinition& definition, const GraphicInstance& instance,
                                        const GraphicParameterBinding& binding) {
  if (const GraphicParameterOverride* entry = FindGraphicOverride(instance, binding.parameterId)) return &entry->value;
  if (const GraphicParameterDefinition* parameter = FindGraphicParameter(definition, binding.parameterId)) {
    return &parameter->defaultValue;
  }
  return nullptr;
}

void AddText(SceneSettle& settle, const GraphicDefinition& definition, const GraphicInstance& instance,
             const GraphicNode& node) {
  if (node.text.program) {
    for (const TitleUnitGroup& group : node.text.program->groups) {
      if (!group.segments.empty()) settle.settles = false;
    }
  }
  bool typewriter = node.text.typewriter;
  for (const GraphicParameterBinding& binding : definition.bindings) {
    if (binding.nodeId != node.id || binding.property != "text.typewriter") continue;
    const GraphicParameterValue* value = BoundValue(definition, instance, binding);
    if (value != nullptr && value->type == GraphicParameterType::Toggle) typewriter = value->toggle;
  }
  if (!typewriter) return;
  double seconds = node.text.typewriterDuration.Evaluate(0);
  for (const GraphicParameterBinding& binding : definition.bindings) {
    if (binding.nodeId != node.id || binding.property != "text.typewriter-duration") continue;
    const GraphicParameterValue* value = BoundValue(definition, instance, binding);
    if (value != nullptr && value->type == GraphicParameterType::Number) {
      seconds = value->number.Evaluate(0) * binding.scale + binding.offset;
    }
  }
  // The same clamp node resolution gives the typing.
  if (!std::isfinite(seconds) || seconds < 0.05) seconds = 0.05;
  seconds = std::min(seconds, 60.0);
  Raise(settle, static_cast<int64_t>(std::llround(seconds * static_cast<double>(zk::kTicksPerSecond))));
}

}  // namespace

SceneSettle SceneSettleOf(const GraphicDefinition& definition, const GraphicInstance& instance) {
  SceneSettle settle;
  for (const GraphicNode& node : definition.nodes) {
    if (node.visibleFrom) Raise(settle, *node.visibleFrom);
    if (node.visibleUntil) Raise(settle, *node.visibleUntil);
    const GraphicTransform& t = node.transform;
    AddCurves(settle, {&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY, &t.rotation, &t.skewX,
                       &t.skewY, &t.skewAxis, &node.opacity});
    AddSettle(settle, node.fill);
    AddSettle(settle, node.stroke.paint);
    AddCurves(settle, {&node.stroke.width, &node.stroke.miterLimit, &node.stroke.dashOffset});
    for (const zk::Curve& dash : node.stroke.dashPattern) AddCurve(settle, dash);
    for (const GraphicFilter& filter : node.filters) {
      AddColor(settle, filter.color);
      AddCurves(settle, {&filter.amount, &filter.radius, &filter.offsetX, &filter.offsetY, &filter.angle});
    }
    const GraphicTextNode& text = node.text;
    AddCurves(settle, {&text.margin, &text.padding, &text.size, &text.tracking, &text.lineHeight, &text.boxWidth,
                       &text.boxHeight, &text.typewriterDuration});
    AddCurves(settle, {&node.shape.width, &node.shape.height, &node.shape.cornerRadius});
    for (const GraphicPathContour& contour : node.path.contours) {
      AddCurves(settle, {&contour.startX, &contour.startY});
      for (const GraphicPathSegment& s : contour.segments) {
        AddCurves(settle, {&s.control1X, &s.control1Y, &s.control2X, &s.control2Y, &s.endX, &s.endY});
      }
    }
    const GraphicPolystarNode& star = node.polystar;
    AddCurves(settle, {&star.points, &star.outerRadius, &star.innerRadius, &star.outerRoundness, &star.innerRoundness});
    AddCurve(settle, node.operators.roundCorners);
    const GraphicTrim& trim = node.operators.trim;
    if (trim.enabled) AddCurves(settle, {&trim.start, &trim.end, &trim.offset});
    const GraphicRepeater& r = node.repeater;
    if (r.enabled) {
      AddCurves(settle, {&r.copies, &r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX, &r.scaleY,
                         &r.rotation, &r.startOpacity, &r.endOpacity});
    }
    if (node.kind == GraphicNodeKind::Text) AddText(settle, definition, instance, node);
  }
  for (const GraphicParameterDefinition& parameter : definition.parameters) AddSettle(settle, parameter.defaultValue);
  for (const GraphicParameterOverride& entry : instance.overrides) AddSettle(settle, entry.value);
  return settle;
}

bool GraphicSceneChangesWithTime(const GraphicDefinition& definition, const GraphicInstance& instance) {
  const SceneSettle settle = SceneSettleOf(definition, instance);
  return !settle.settles || settle.time > 0;
}

std::optional<int64_t> GraphicSceneSettleTime(const GraphicDefinition& definition, const GraphicInstance& instance) {
  const SceneSettle settle = SceneSettleOf(definition, instance);
  if (!settle.settles) return std::nullopt;
  if (settle.time >= 1) {
    const int64_t sampled = GraphicSampleTime(definition, settle.time);
    if (sampled != settle.time) {
      const zk::Rational rate = definition.frameRate;
      const int64_t frame =
          rate.num == 0 || rate.den == 0 ? 0 : zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num);
      return sampled + frame;
    }
  }
  return settle.time;
}

}  // namespace mt::project
