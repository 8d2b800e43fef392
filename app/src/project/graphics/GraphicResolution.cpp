#include "project/graphics/GraphicResolution.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <unordered_map>

#include "project/graphics/GraphicOutlines.h"
#include "project/graphics/GraphicRepeaters.h"
#include "project/graphics/GraphicValidation.h"
#include "project/graphics/detail/GraphicIndex.h"

namespace mt::project {

namespace {

bool Fail(std::string* message, const std::string& sentence) {
  if (message != nullptr) *message = sentence;
  return false;
}

void MakeConstant(zk::Curve& curve, double value) {
  curve.constant = value;
  curve.keys.clear();
}

// The node curve a numeric property path names, or null.
zk::Curve* NumberProperty(GraphicNode& node, std::string_view path) noexcept {
  GraphicTransform& t = node.transform;
  if (path == "position.x") return &t.positionX;
  if (path == "position.y") return &t.positionY;
  if (path == "scale.x") return &t.scaleX;
  if (path == "scale.y") return &t.scaleY;
  if (path == "rotation") return &t.rotation;
  if (path == "skew.x") return &t.skewX;
  if (path == "skew.y") return &t.skewY;
  if (path == "skew.axis") return &t.skewAxis;
  if (path == "opacity") return &node.opacity;
  if (path == "stroke.width") return &node.stroke.width;
  if (path == "stroke.miter-limit") return &node.stroke.miterLimit;
  if (path == "stroke.dash-offset") return &node.stroke.dashOffset;
  if (path == "shape.width") return &node.shape.width;
  if (path == "shape.height") return &node.shape.height;
  if (path == "shape.corner-radius") return &node.shape.cornerRadius;
  if (path == "text.margin") return &node.text.margin;
  if (path == "text.padding") return &node.text.padding;
  if (path == "text.size") return &node.text.size;
  if (path == "text.tracking") return &node.text.tracking;
  if (path == "text.line-height") return &node.text.lineHeight;
  if (path == "text.box-width") return &node.text.boxWidth;
  if (path == "text.box-height") return &node.text.boxHeight;
  if (path == "text.typewriter-duration") return &node.text.typewriterDuration;
  return nullptr;
}

std::wstring Trimmed(const std::wstring& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(text[first]))) ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// Whether a group addressing text by content finds it in the current text.
bool GroupMatches(const std::wstring& text, const TitleUnitGroup& group) {
  return !group.match.empty() && text.find(group.match) != std::wstring::npos;
}

void RewriteEmphasis(GraphicNode& target, const GraphicParameterValue& value, std::string* note) {
  if (!target.text.program) return;
  const std::wstring word = Trimmed(value.text);
  bool matched = false;
  for (TitleUnitGroup& group : target.text.program->groups) {
    if (group.match.empty()) continue;  // addressed by spans: not the emphasis's to move
    group.match = word;
    if (word.empty()) {
      group.colorEnabled = false;
      group.color = {1.0f, 1.0f, 1.0f, 1.0f};
      group.opacity = 1.0;
      group.scale = 1.0;
      group.segments.clear();
    }
    matched = matched || GroupMatches(target.text.text, group);
  }
  if (note != nullptr) *note = matched ? "emphasis matched" : "emphasis did not match";
}

// Writes one colour through the binding's scale and offset; returns the written colour.
GraphicColor WriteColor(GraphicColor& into, const GraphicColor& from, double s, double o, int64_t t) {
  const zk::Color at = from.Evaluate(t);
  const auto channel = [&](zk::Curve& curve, float value) { MakeConstant(curve, std::clamp(value * s + o, 0.0, 1.0)); };
  channel(into.red, at.r);
  channel(into.green, at.g);
  channel(into.blue, at.b);
  channel(into.alpha, at.a);
  return into;
}

bool ApplyBinding(const GraphicParameterBinding& binding, const GraphicParameterValue& value, GraphicNode& target,
                  int64_t t, GraphicBindingTraceEntry* entry, std::string* message) {
  const double s = binding.scale;
  const double o = binding.offset;
  const std::string& property = binding.property;
  const auto tracedNumber = [&](double written) {
    if (entry == nullptr) return;
    entry->value = GraphicParameterValue{};
    entry->value.type = GraphicParameterType::Number;
    entry->value.number = zk::ConstantCurve(written);
  };
  switch (value.type) {
    case GraphicParameterType::Text:
      if (property == "text.emphasis") {
        RewriteEmphasis(target, value, entry ? &entry->note : nullptr);
      } else {
        target.text.text = value.text;
      }
      return true;
    case GraphicParameterType::Number:
    case GraphicParameterType::Choice: {
      const bool choice = value.type == GraphicParameterType::Choice;
      const int32_t c = value.choice;
      if (choice && property == "text.align") {
        target.text.align = std::clamp(c, 0, 3);
        return true;
      }
      if (choice && property == "layout.align") {
        target.text.boxAlign = c < 0 ? 0 : (c > 2 ? 1 : c);
        return true;
      }
      if (choice && property == "text.vertical-align") {
        target.text.verticalAlign = std::clamp(c, 0, 2);
        return true;
      }
      if (choice && property == "layout.vertical-align") {
        target.text.boxVerticalAlign = std::clamp(c, 0, 2);
        return true;
      }
      zk::Curve* curve = NumberProperty(target, property);
      if (curve == nullptr) {
        return Fail(message,
                    choice ? "A Graphic choice binding has no target." : "A Graphic numeric binding has no target.");
      }
      const double written = (choice ? static_cast<double>(c) : value.number.Evaluate(t)) * s + o;
      MakeConstant(*curve, written);
      tracedNumber(written);
      return true;
    }
    case GraphicParameterType::Color: {
      GraphicColor written;
      if (property == "text.emphasis-color") {
        if (target.text.program) {
          for (TitleUnitGroup& group : target.text.program->groups) {
            if (!group.match.empty()) group.color = value.color.Evaluate(t);
          }
        }
        WriteColor(written, value.color, s, o, t);
      } else {
        GraphicColor& into = property == "fill.color" ? target.fill.color : target.stroke.paint.color;
        written = WriteColor(into, value.color, s, o, t);
      }
      if (entry != nullptr) {
        entry->value = GraphicParameterValue{};
        entry->value.type = GraphicParameterType::Color;
        entry->value.color = written;
      }
      return true;
    }
    case GraphicParameterType::Toggle:
      if (property == "text.typewriter") {
        target.text.typewriter = value.toggle;
      } else {
        target.visible = value.toggle;
      }
      return true;
    case GraphicParameterType::Point: {
      const double x = value.x.Evaluate(t) * s + o;
      const double y = value.y.Evaluate(t) * s + o;
      if (property == "position") {
        MakeConstant(target.transform.positionX, x);
        MakeConstant(target.transform.positionY, y);
      } else {
        MakeConstant(target.transform.anchorX, x);
        MakeConstant(target.transform.anchorY, y);
      }
      if (entry != nullptr) {
        entry->value = GraphicParameterValue{};
        entry->value.type = GraphicParameterType::Point;
        entry->value.x = zk::ConstantCurve(x);
        entry->value.y = zk::ConstantCurve(y);
      }
      return true;
    }
    case GraphicParameterType::Sound:
    case GraphicParameterType::Media:
      break;
  }
  return Fail(message, "A Graphic binding of this type has no destination.");
}

// The first `n` characters of `text` revealed by a typewriter of `length` ticks at `t`.
std::wstring Revealed(const std::wstring& text, int64_t t, int64_t length) {
  if (text.empty() || length < 1) return text;
  if (t <= 0) return {};
  if (t >= length) return text;
  const __int128 count = static_cast<__int128>(text.size());
  __int128 shown = (static_cast<__int128>(t) * count + length - 1) / length;  // ceil
  shown = std::clamp<__int128>(shown, 1, count);
  return text.substr(0, static_cast<size_t>(shown));
}

int64_t TypewriterTicks(double seconds) noexcept {
  if (!std::isfinite(seconds) || seconds < 0.05) seconds = 0.05;
  if (seconds > 60.0) seconds = 60.0;
  return static_cast<int64_t>(std::floor(seconds * static_cast<double>(zk::kTicksPerSecond) + 0.5));
}

void TextPasses(const GraphicDefinition& definition, size_t index, GraphicNode& node, int64_t t) {
  GraphicTextNode& text = node.text;
  if (text.typewriter) {
    const int64_t length = TypewriterTicks(text.typewriterDuration.Evaluate(t));
    text.text = Revealed(text.text, t, length);
  }
  text.text += text.suffix;

  const int32_t canvasWidth = definition.canvasWidth;
  const int32_t canvasHeight = definition.canvasHeight;
  if (text.layoutBox && canvasWidth >= 1 && canvasHeight >= 1) {
    const double W = canvasWidth;
    const double H = canvasHeight;
    const double m = std::max(text.margin.Evaluate(t), 0.0);
    const double p = text.padding.Evaluate(t);
    double w = text.boxWidth.Evaluate(t) > 0.0 ? text.boxWidth.Evaluate(t) : W;
    double h = text.boxHeight.Evaluate(t) > 0.0 ? text.boxHeight.Evaluate(t) : H;
    w = std::min(w, std::max(W - 2.0 * m, 1.0));
    h = std::min(h, std::max(H - 2.0 * m, 1.0));
    const double x = text.boxAlign == 0 ? m + w / 2.0 : (text.boxAlign == 2 ? W - m - w / 2.0 : W / 2.0);
    const double y =
        text.boxVerticalAlign == 0 ? m + h / 2.0 : (text.boxVerticalAlign == 2 ? H - m - h / 2.0 : H / 2.0);
    MakeConstant(node.transform.positionX, x);
    MakeConstant(node.transform.positionY, y);
    const double inset = p > 0.0 ? 2.0 * p : 0.0;
    MakeConstant(text.boxWidth, std::max(w - inset, 1.0));
    MakeConstant(text.boxHeight, std::max(h - inset, 1.0));
  }

  bool sizeBound = false;
  bool heightBound = false;
  bool widthBound = false;
  for (const GraphicParameterBinding& binding : definition.bindings) {
    if (binding.nodeId != node.id) continue;
    sizeBound = sizeBound || binding.property == "text.size";
    heightBound = heightBound || binding.property == "text.box-height";
    widthBound = widthBound || binding.property == "text.box-width";
  }
  if (!sizeBound) return;
  const GraphicTextNode& authored = definition.nodes[index].text;
  const double a0 = authored.size.Evaluate(0);
  const double b = text.size.Evaluate(t);
  if (!(a0 > 0.0) || !(b > 0.0)) return;
  const double r = b / a0;
  if (!heightBound) {
    const double lineHeight = text.lineHeight.Evaluate(t) > 0.0 ? text.lineHeight.Evaluate(t) : 1.0;
    const double lines = 1.0 + static_cast<double>(std::count(text.text.begin(), text.text.end(), L'\n'));
    MakeConstant(text.boxHeight, std::max(b * lineHeight * lines, r * authored.boxHeight.Evaluate(0)));
  }
  if (!widthBound) MakeConstant(text.boxWidth, r * authored.boxWidth.Evaluate(0));
}

}  // namespace

bool ResolveGraphicNodes(const GraphicDefinition& definition, const GraphicInstance& instance, int64_t time,
                         std::vector<GraphicNode>* nodes, std::string* message,
                         std::vector<GraphicBindingTraceEntry>* trace) {
  if (nodes == nullptr) return Fail(message, "A Graphic render has no node destination.");
  if (!ValidateGraphicDefinition(definition, message) || !ValidateGraphicInstance(definition, instance, message)) {
    return false;
  }
  const int64_t t = GraphicSampleTime(definition, time);

  // Everything is built aside and published only when the whole frame resolved.
  std::vector<GraphicNode> resolved = definition.nodes;
  std::vector<GraphicBindingTraceEntry> traced;
  const detail::GraphicIndex index(definition);
  // The copy keeps the definition's order, so a node's index there is its index here.
  std::unordered_map<std::string_view, size_t> resolvedAt;
  for (size_t i = 0; i < definition.nodes.size(); ++i) resolvedAt.emplace(definition.nodes[i].id, i);
  for (const GraphicParameterBinding& binding : definition.bindings) {
    const GraphicParameterDefinition* parameter = index.Parameter(binding.parameterId);
    if (!detail::CheckGraphicBinding(parameter, index.Node(binding.nodeId), binding, message)) return false;
    const auto at = resolvedAt.find(binding.nodeId);
    GraphicNode* target = at == resolvedAt.end() ? nullptr : &resolved[at->second];
    const GraphicParameterOverride* entry = FindGraphicOverride(instance, binding.parameterId);
    const GraphicParameterValue* value =
        entry != nullptr ? &entry->value : (parameter ? &parameter->defaultValue : nullptr);
    if (target == nullptr || value == nullptr) return Fail(message, "A Graphic binding could not resolve its value.");
    GraphicBindingTraceEntry record;
    if (trace != nullptr) {
      record.parameter_id = binding.parameterId;
      record.node = binding.nodeId;
      record.property = binding.property;
      record.source = entry != nullptr ? "override" : "default";
      record.value = *value;
    }
    if (!ApplyBinding(binding, *value, *target, t, trace != nullptr ? &record : nullptr, message)) return false;
    if (trace != nullptr) traced.push_back(std::move(record));
  }

  const std::vector<bool> inGuides = GraphicNodesInGuides(resolved);
  for (size_t i = 0; i < resolved.size(); ++i) {
    GraphicNode& node = resolved[i];
    if ((node.visibleFrom && t < *node.visibleFrom) || (node.visibleUntil && t >= *node.visibleUntil) || inGuides[i]) {
      node.visible = false;
    }
    if (node.kind == GraphicNodeKind::Text) TextPasses(definition, i, node, t);
  }

  if (!ExpandGraphicRepeaters(resolved, t, message) || !ResolveGraphicOutlines(resolved, t, message)) return false;
  *nodes = std::move(resolved);
  if (trace != nullptr) *trace = std::move(traced);
  return true;
}

}  // namespace mt::project
