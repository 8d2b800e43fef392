#include "project/graphics/GraphicExplanations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/core/Unicode.h"

namespace mt::project {

namespace {

// General notation, at most six significant digits, no trailing zeros (-6, 0.5, 1e-06).
std::wstring General(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return zk::ToWide(text);
}

std::wstring NodeName(const GraphicDefinition& definition, const std::string& id) {
  const GraphicNode* node = FindGraphicNode(definition, id);
  if (node != nullptr && !node->name.empty()) return node->name;
  return zk::ToWide(id);
}

const wchar_t* UnitWord(TitleAnimationUnit unit) {
  switch (unit) {
    case TitleAnimationUnit::Character:
      return L"character";
    case TitleAnimationUnit::Word:
      return L"word";
    case TitleAnimationUnit::Line:
      return L"line";
  }
  return L"unit";
}

const wchar_t* PluralUnitWord(TitleAnimationUnit unit) {
  switch (unit) {
    case TitleAnimationUnit::Character:
      return L"Characters";
    case TitleAnimationUnit::Word:
      return L"Words";
    case TitleAnimationUnit::Line:
      return L"Lines";
  }
  return L"Units";
}

std::wstring Subject(const TitleUnitGroup& group, const std::wstring& name) {
  if (!group.match.empty())
    return L"The matching " + std::wstring(UnitWord(group.unit)) + L" " + group.match + L" in " + name;
  if (group.spans.empty()) return std::wstring(PluralUnitWord(group.unit)) + L" of " + name;
  int64_t last = group.spans[0].second;
  for (const auto& span : group.spans) last = std::max(last, span.second);
  return std::wstring(PluralUnitWord(group.unit)) + L" " + std::to_wstring(group.spans[0].first + 1) + L"-" +
         std::to_wstring(last) + L" of " + name;
}

std::wstring JoinedItems(const std::vector<std::wstring>& items) {
  std::wstring text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? L" and " : L", ";
    text += items[i];
  }
  return text;
}

std::wstring MotionPhrase(const UnitMotion& motion) {
  static const wchar_t* const kPresets[] = {nullptr,
                                            L"appear",
                                            L"fade in",
                                            L"pop in",
                                            L"bounce in",
                                            L"rise into place",
                                            L"scroll",
                                            L"pop into place",
                                            L"move in a wave",
                                            L"tumble into place",
                                            L"slide and skew into place",
                                            L"shear and snap into place",
                                            L"stretch and settle",
                                            L"hop into place",
                                            L"pulse",
                                            L"shift through color",
                                            L"scale and pop",
                                            L"scatter into place",
                                            L"pulse with a color glow"};
  const int preset = static_cast<int>(motion.preset);
  if (preset > 18) return L"move";
  if (preset > 0) return kPresets[preset];
  std::vector<std::wstring> items;
  if (motion.offsetY > 0.0001) items.push_back(L"rise");
  if (motion.offsetY < -0.0001) items.push_back(L"fall");
  if (motion.offsetX > 0.0001) items.push_back(L"move in from the right");
  if (motion.offsetX < -0.0001) items.push_back(L"move in from the left");
  if (motion.scaleX < 0.999 || motion.scaleY < 0.999) {
    items.push_back(L"grow");
  } else if (motion.scaleX > 1.001 || motion.scaleY > 1.001) {
    items.push_back(L"shrink into place");
  }
  if (motion.opacity < 0.999) items.push_back(L"fade in");
  if (std::fabs(motion.rotation) > 0.01) items.push_back(L"turn into place");
  if (std::fabs(motion.skewX) > 0.01 || std::fabs(motion.skewY) > 0.01) items.push_back(L"straighten from a lean");
  if (motion.colorMix > 0.001) items.push_back(L"return from an accent tint");
  if (items.empty()) return L"hold their authored treatment";
  return JoinedItems(items);
}

std::wstring TimingPhrase(const TitleUnitSegment& segment) {
  if (segment.timing == TitleUnitTiming::Marks && !segment.marks.empty()) return L" on authored marks";
  const double overlap = std::clamp(segment.motion.overlap, 0.0, 1.0);
  return L", staggered with " + std::to_wstring(std::llround(overlap * 100.0)) + L" percent overlap";
}

std::wstring RepetitionPhrase(const TitleUnitSegment& segment) {
  if (segment.shape == TitleSegmentShape::Cycle) {
    if (segment.period < 1) return L", cycling through the segment";
    wchar_t seconds[32];
    std::swprintf(seconds, 32, L"%.2f", static_cast<double>(segment.period) / static_cast<double>(zk::kTicksPerSecond));
    return L", cycling every " + std::wstring(seconds) + L" s";
  }
  if (segment.repeat == 0) return L", repeating through the segment";
  if (segment.repeat < 2) return L"";
  return L", repeated " + std::to_wstring(segment.repeat) + L" times";
}

}  // namespace

std::wstring GraphicParameterTypeLabel(GraphicParameterType type) {
  switch (type) {
    case GraphicParameterType::Text:
      return L"text";
    case GraphicParameterType::Number:
      return L"number";
    case GraphicParameterType::Color:
      return L"color";
    case GraphicParameterType::Toggle:
      return L"toggle";
    case GraphicParameterType::Choice:
      return L"choice";
    case GraphicParameterType::Point:
      return L"point";
    case GraphicParameterType::Sound:
      return L"sound";
    case GraphicParameterType::Media:
      return L"media";
  }
  return L"value";
}

std::vector<GraphicTimelineEvent> ExplainGraphicTimeline(const GraphicDefinition& definition) {
  std::vector<GraphicTimelineEvent> events;
  const int64_t d = std::max<int64_t>(definition.defaultDuration, 0);
  const int64_t intro = std::clamp<int64_t>(definition.introDuration, 0, d);
  const int64_t outro = std::clamp<int64_t>(definition.outroDuration, 0, d);
  if (intro < 1) {
    events.push_back({0, 0, L"There is no separate authored entrance."});
  } else {
    events.push_back({0, intro, L"The authored entrance runs."});
  }
  if (intro < d - outro) events.push_back({intro, d - outro, L"The package holds its designed state."});
  if (outro < 1) {
    events.push_back({d, d, L"There is no separate authored outro."});
  } else {
    events.push_back({d - outro, d, L"The authored outro runs."});
  }

  for (const GraphicNode& node : definition.nodes) {
    const std::wstring& name = node.name;
    if (node.kind == GraphicNodeKind::Text && node.text.typewriter) {
      const double ticks =
          std::round(node.text.typewriterDuration.Evaluate(0) * static_cast<double>(zk::kTicksPerSecond));
      // NaN compares false both ways and clamps to 0.
      const int64_t length = ticks >= static_cast<double>(d) ? d : (ticks > 0.0 ? static_cast<int64_t>(ticks) : 0);
      events.push_back({0, length, name + L" types on character by character."});
    }
    if (node.kind == GraphicNodeKind::Text && node.text.program) {
      for (const TitleUnitGroup& group : node.text.program->groups) {
        for (const TitleUnitSegment& segment : group.segments) {
          const int64_t from = std::clamp<int64_t>(segment.begin, 0, d);
          const int64_t end = segment.end > segment.begin ? segment.end : d;
          const int64_t to = std::max(from, std::min(end, d));
          events.push_back({from, to,
                            Subject(group, name) + L" " + MotionPhrase(segment.motion) + TimingPhrase(segment) +
                                RepetitionPhrase(segment) + L"."});
        }
      }
    }
    if (node.condition != GraphicNodeCondition::Always) {
      const wchar_t* state = node.condition == GraphicNodeCondition::SlotEmpty    ? L"is empty"
                             : node.condition == GraphicNodeCondition::SlotFilled ? L"has media"
                                                                                  : L"is offline";
      events.push_back(
          {0, d,
           name + L" shows only while the " + zk::ToWide(node.conditionParameterId) + L" media slot " + state + L"."});
    }
  }
  for (const GraphicSoundCue& cue : definition.sounds) {
    const int64_t at = std::clamp<int64_t>(cue.eventTime, 0, d);
    std::wstring text = cue.name + L" plays";
    if (cue.gainDb != 0.0) text += L" at " + General(cue.gainDb) + L" dB";
    events.push_back({at, at, text + L"."});
  }
  std::stable_sort(events.begin(), events.end(), [](const GraphicTimelineEvent& a, const GraphicTimelineEvent& b) {
    return a.from_ticks != b.from_ticks ? a.from_ticks < b.from_ticks : a.to_ticks < b.to_ticks;
  });
  return events;
}

std::vector<GraphicParameterExplanation> ExplainGraphicBindings(const GraphicDefinition& definition) {
  std::vector<GraphicParameterExplanation> explanations;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    GraphicParameterExplanation explanation{parameter.id, parameter.label, parameter.type, parameter.detail, {}};
    for (const GraphicParameterBinding& binding : definition.bindings) {
      if (binding.parameterId != parameter.id) continue;
      const std::wstring& l = parameter.label;
      const std::wstring n = NodeName(definition, binding.nodeId);
      const std::string& p = binding.property;
      std::wstring text;
      if (p == "text.typewriter") {
        text = l + L" types " + n + L" one character at a time.";
      } else if (p == "text.typewriter-duration") {
        text = l + L" sets how long " + n + L" takes to type.";
      } else if (p == "text.emphasis") {
        text = l + L" chooses which word of " + n + L" receives the emphasis treatment.";
      } else if (p == "layout.align") {
        text = l + L" places the box of " + n + L" left, center, or right.";
      } else if (p == "layout.vertical-align") {
        text = l + L" places the box of " + n + L" top, middle, or bottom.";
      } else if (p == "text.align") {
        text = l + L" aligns the characters of " + n + L" inside its box.";
      } else if (p == "text.vertical-align") {
        text = l + L" aligns " + n + L" vertically inside its box.";
      } else if (p == "text.margin") {
        text = l + L" insets " + n + L" from the frame edges.";
      } else if (p == "text.padding") {
        text = l + L" insets the characters of " + n + L" inside its box.";
      } else {
        text = l + L" writes " + zk::ToWide(p) + L" on " + n;
        if (binding.scale != 1.0) text += L", scaled x" + General(binding.scale);
        if (binding.offset != 0.0) text += L", offset by " + General(binding.offset);
        text += L".";
      }
      explanation.writes.push_back({binding.nodeId, binding.property, std::move(text)});
    }
    explanations.push_back(std::move(explanation));
  }
  return explanations;
}

}  // namespace mt::project
