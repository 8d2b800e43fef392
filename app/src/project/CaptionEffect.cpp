#include "project/CaptionEffect.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

#include "framework/core/Time.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr double kTicksPerMs = 254016000.0;
constexpr double kTicksPerSecond = static_cast<double>(zk::kTicksPerSecond);

// One number or choice of the list from "Size" to "Text Case": how it reads from a style
// and writes back into one.
struct Field {
  std::wstring_view name;
  std::function<double(const CaptionStyle&)> get;
  std::function<void(CaptionStyle&, double)> set;
};

bool On(double v) {
  return v >= 0.5;
}
long Whole(double v) {
  return std::lround(v);
}

// The four channels "<prefix>/Red" .. "<prefix>/Alpha" of the colour `color` picks; it
// is called with a const style to read and a mutable one to write.
template <typename ColorOf>
void ColorFields(std::vector<Field>& fields, const wchar_t* const names[4], ColorOf color) {
  for (int k = 0; k < 4; ++k) {
    fields.push_back({names[k],
                      [color, k](const CaptionStyle& s) {
                        const zk::Color& c = color(s);
                        const float parts[4] = {c.r, c.g, c.b, c.a};
                        return static_cast<double>(parts[k]);
                      },
                      [color, k](CaptionStyle& s, double v) {
                        zk::Color& c = color(s);
                        float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
                        *parts[k] = static_cast<float>(v);
                      }});
  }
}

// The fields in parameter order, indices 3 ("Size") to 63 ("Text Case").
const std::vector<Field>& StyleFields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> f;
    const auto number = [&](std::wstring_view name, double TitleText::*member) {
      f.push_back({name, [member](const CaptionStyle& s) { return s.look.*member; },
                   [member](CaptionStyle& s, double v) { s.look.*member = v; }});
    };
    const auto toggle = [&](std::wstring_view name, bool TitleText::*member) {
      f.push_back({name, [member](const CaptionStyle& s) { return s.look.*member ? 1.0 : 0.0; },
                   [member](CaptionStyle& s, double v) { s.look.*member = On(v); }});
    };
    f.push_back({L"Size", [](const CaptionStyle& s) { return s.fontSizeFraction * 100.0; },
                 [](CaptionStyle& s, double v) { s.fontSizeFraction = v / 100.0; }});
    f.push_back({L"Opacity", [](const CaptionStyle& s) { return s.opacity; },
                 [](CaptionStyle& s, double v) { s.opacity = v; }});
    toggle(L"Bold", &TitleText::bold);
    toggle(L"Italic", &TitleText::italic);
    number(L"Tracking", &TitleText::tracking);
    number(L"Line Height", &TitleText::lineHeight);
    toggle(L"Word Wrap", &TitleText::wordWrap);
    f.push_back({L"Alignment", [](const CaptionStyle& s) { return static_cast<double>(s.look.align); },
                 [](CaptionStyle& s, double v) { s.look.align = static_cast<TextAlign>(Whole(v)); }});
    f.push_back({L"Vertical Alignment", [](const CaptionStyle& s) { return static_cast<double>(s.look.verticalAlign); },
                 [](CaptionStyle& s, double v) { s.look.verticalAlign = static_cast<TextVerticalAlign>(Whole(v)); }});
    number(L"Padding Left", &TitleText::paddingLeft);
    number(L"Padding Top", &TitleText::paddingTop);
    number(L"Padding Right", &TitleText::paddingRight);
    number(L"Padding Bottom", &TitleText::paddingBottom);
    {
      static const wchar_t* const names[4] = {L"Fill/Red", L"Fill/Green", L"Fill/Blue", L"Fill/Alpha"};
      ColorFields(
          f, names, [](auto& s) -> auto& { return s.look.fill; });
    }
    toggle(L"Outline", &TitleText::strokeEnabled);
    number(L"Outline Width", &TitleText::strokeWidth);
    {
      static const wchar_t* const names[4] = {L"Outline Color/Red", L"Outline Color/Green", L"Outline Color/Blue",
                                              L"Outline Color/Alpha"};
      ColorFields(
          f, names, [](auto& s) -> auto& { return s.look.strokeColor; });
    }
    toggle(L"Shadow", &TitleText::shadowEnabled);
    number(L"Shadow X", &TitleText::shadowOffsetX);
    number(L"Shadow Y", &TitleText::shadowOffsetY);
    number(L"Shadow Blur", &TitleText::shadowBlur);
    number(L"Shadow Opacity", &TitleText::shadowOpacity);
    {
      static const wchar_t* const names[4] = {L"Shadow Color/Red", L"Shadow Color/Green", L"Shadow Color/Blue",
                                              L"Shadow Color/Alpha"};
      ColorFields(
          f, names, [](auto& s) -> auto& { return s.look.shadowColor; });
    }
    toggle(L"Background", &TitleText::backgroundEnabled);
    {
      static const wchar_t* const names[4] = {L"Background Color/Red", L"Background Color/Green",
                                              L"Background Color/Blue", L"Background Color/Alpha"};
      ColorFields(
          f, names, [](auto& s) -> auto& { return s.look.backgroundColor; });
    }
    number(L"Corner Radius", &TitleText::backgroundRadius);
    f.push_back({L"Background Fit", [](const CaptionStyle& s) { return static_cast<double>(s.look.backgroundFit); },
                 [](CaptionStyle& s, double v) { s.look.backgroundFit = static_cast<TitleBackgroundFit>(Whole(v)); }});
    f.push_back({L"Anchor", [](const CaptionStyle& s) { return static_cast<double>(s.placement.anchor); },
                 [](CaptionStyle& s, double v) { s.placement.anchor = static_cast<CaptionAnchor>(Whole(v)); }});
    const auto percent = [&](std::wstring_view name, double CaptionPlacement::*member) {
      f.push_back({name, [member](const CaptionStyle& s) { return s.placement.*member * 100.0; },
                   [member](CaptionStyle& s, double v) { s.placement.*member = v / 100.0; }});
    };
    percent(L"Margin", &CaptionPlacement::marginFraction);
    percent(L"Side Margin", &CaptionPlacement::sideMarginFraction);
    percent(L"Width", &CaptionPlacement::widthFraction);
    percent(L"Height", &CaptionPlacement::heightFraction);
    percent(L"Position X", &CaptionPlacement::customX);
    percent(L"Position Y", &CaptionPlacement::customY);
    f.push_back({L"Highlight Active Word", [](const CaptionStyle& s) { return s.highlight.enabled ? 1.0 : 0.0; },
                 [](CaptionStyle& s, double v) { s.highlight.enabled = On(v); }});
    {
      static const wchar_t* const names[4] = {L"Active Word Color/Red", L"Active Word Color/Green",
                                              L"Active Word Color/Blue", L"Active Word Color/Alpha"};
      ColorFields(
          f, names, [](auto& s) -> auto& { return s.highlight.spokenFill; });
    }
    {
      static const wchar_t* const names[4] = {L"Previous Word Color/Red", L"Previous Word Color/Green",
                                              L"Previous Word Color/Blue", L"Previous Word Color/Alpha"};
      ColorFields(
          f, names, [](auto& s) -> auto& { return s.highlight.saidFill; });
    }
    f.push_back({L"Future Word Opacity", [](const CaptionStyle& s) { return s.highlight.comingOpacity * 100.0; },
                 [](CaptionStyle& s, double v) { s.highlight.comingOpacity = v / 100.0; }});
    f.push_back({L"Active Word Scale", [](const CaptionStyle& s) { return s.highlight.spokenScale * 100.0; },
                 [](CaptionStyle& s, double v) { s.highlight.spokenScale = v / 100.0; }});
    f.push_back({L"Highlight Attack",
                 [](const CaptionStyle& s) { return static_cast<double>(s.highlight.attack) / kTicksPerMs; },
                 [](CaptionStyle& s, double v) { s.highlight.attack = std::llround(v * kTicksPerMs); }});
    f.push_back({L"Display", [](const CaptionStyle& s) { return static_cast<double>(s.window); },
                 [](CaptionStyle& s, double v) { s.window = static_cast<CaptionWindow>(Whole(v)); }});
    f.push_back({L"Rolling Words", [](const CaptionStyle& s) { return static_cast<double>(s.runWords); },
                 [](CaptionStyle& s, double v) { s.runWords = static_cast<int32_t>(Whole(v)); }});
    f.push_back({L"Text Case", [](const CaptionStyle& s) { return static_cast<double>(s.textCase); },
                 [](CaptionStyle& s, double v) { s.textCase = static_cast<CaptionTextCase>(Whole(v)); }});
    return f;
  }();
  return fields;
}

struct RuleField {
  std::wstring_view name;
  std::function<double(const TranscriptRules&)> get;
  std::function<void(TranscriptRules&, double)> set;
};

// Indices 65 ("Characters Per Line") to 70 ("Reading Speed").
const std::vector<RuleField>& RuleFields() {
  static const std::vector<RuleField> fields = {
      {L"Characters Per Line", [](const TranscriptRules& r) { return static_cast<double>(r.charsPerLine); },
       [](TranscriptRules& r, double v) { r.charsPerLine = static_cast<int32_t>(Whole(v)); }},
      {L"Lines", [](const TranscriptRules& r) { return static_cast<double>(r.maxLines); },
       [](TranscriptRules& r, double v) { r.maxLines = static_cast<int32_t>(Whole(v)); }},
      {L"Minimum Cue Duration",
       [](const TranscriptRules& r) { return static_cast<double>(r.minDuration) / kTicksPerSecond; },
       [](TranscriptRules& r, double v) { r.minDuration = std::llround(v * kTicksPerSecond); }},
      {L"Maximum Cue Duration",
       [](const TranscriptRules& r) { return static_cast<double>(r.maxDuration) / kTicksPerSecond; },
       [](TranscriptRules& r, double v) { r.maxDuration = std::llround(v * kTicksPerSecond); }},
      {L"Minimum Cue Gap", [](const TranscriptRules& r) { return static_cast<double>(r.minGap) / kTicksPerSecond; },
       [](TranscriptRules& r, double v) { r.minGap = std::llround(v * kTicksPerSecond); }},
      {L"Reading Speed", [](const TranscriptRules& r) { return r.charsPerSecond; },
       [](TranscriptRules& r, double v) { r.charsPerSecond = v; }},
  };
  return fields;
}

constexpr size_t kFirstStyleField = 3;
constexpr size_t kAnimationIndex = 64;
constexpr size_t kFirstRuleField = 65;

// The parameters in table order with the values of the style and rules; descriptors are
// the table's (Broadcast defaults).
std::vector<EffectParam> ParamsWithValues(const CaptionStyle& style, const TranscriptRules& rules) {
  std::vector<EffectParam> params = MakeEffect(EffectType::Captions, 0).params;
  if (params.size() != kFirstRuleField + RuleFields().size()) return params;
  params[1].text = style.look.fontFamily;
  params[2].reference = style.look.fontMediaId;
  const auto& fields = StyleFields();
  for (size_t k = 0; k < fields.size(); ++k)
    params[kFirstStyleField + k].value = zk::ConstantCurve(fields[k].get(style));
  params[kAnimationIndex].animation =
      EffectAnimationValue(std::make_shared<const TitleAnimation>(style.look.animation));
  const auto& ruleFields = RuleFields();
  for (size_t k = 0; k < ruleFields.size(); ++k)
    params[kFirstRuleField + k].value = zk::ConstantCurve(ruleFields[k].get(rules));
  return params;
}

// The parameter at the running index when it has the name, else the one found by name.
const EffectParam* At(const Effect& effect, size_t index, std::wstring_view name) {
  if (index < effect.params.size() && effect.params[index].Name() == name) return &effect.params[index];
  return effect.Find(name);
}

// The parameter's value at t clamped to its range, or none when missing or not finite.
std::optional<double> ValueAt(const EffectParam* param, int64_t t) {
  if (param == nullptr) return std::nullopt;
  const double v = param->value.Evaluate(t);
  if (!std::isfinite(v)) return std::nullopt;
  const EffectParamDescriptor& d = param->Descriptor();
  return std::clamp(v, std::min(d.minimum, d.maximum), std::max(d.minimum, d.maximum));
}

bool IsCaptions(const Effect& effect) {
  return effect.type == EffectType::Captions;
}

}  // namespace

std::vector<EffectParam> MakeCaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules) {
  std::vector<EffectParam> params = ParamsWithValues(style, rules);
  for (EffectParam& p : params) {
    if (p.Kind() != EffectParamKind::Number && p.Kind() != EffectParamKind::Choice) continue;
    if (p.Descriptor().defaultValue != p.value.constant) p.WriteDescriptor().defaultValue = p.value.constant;
  }
  return params;
}

std::vector<EffectParam> CaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules) {
  return ParamsWithValues(style, rules);
}

CaptionEffectValues EvaluateCaptionEffect(const Effect& effect, int64_t t) {
  CaptionEffectValues out;
  size_t index = kFirstStyleField;
  for (const Field& field : StyleFields()) {
    if (const auto v = ValueAt(At(effect, index, field.name), t)) field.set(out.style, *v);
    ++index;
  }
  if (const EffectParam* font = effect.Find(L"Font")) out.style.look.fontFamily = font->text;
  if (const EffectParam* media = effect.Find(L"Font Media")) out.style.look.fontMediaId = media->reference;
  if (const EffectParam* animation = effect.Find(L"Animation"); animation != nullptr && animation->animation)
    out.style.look.animation = *animation->animation.get();
  ++index;  // past "Animation"
  for (const RuleField& field : RuleFields()) {
    if (const auto v = ValueAt(At(effect, index, field.name), t)) field.set(out.rules, *v);
    ++index;
  }
  out.rules.maxDuration = std::max(out.rules.maxDuration, out.rules.minDuration);
  SanitizeCaptionStyle(&out.style);
  return out;
}

void SetCaptionEffectAppearance(Effect& effect, const CaptionStyle& style, const TranscriptRules& rules) {
  if (!IsCaptions(effect)) return;
  const CaptionEffectValues current = EvaluateCaptionEffect(effect, 0);
  const std::vector<EffectParam> old = CaptionEffectParams(current.style, current.rules);
  std::vector<EffectParam> next = CaptionEffectParams(style, rules);
  for (EffectParam& p : next) {
    const EffectParam* own = effect.Find(p.Name());
    if (own == nullptr) continue;
    const auto q = std::find_if(old.begin(), old.end(), [&](const EffectParam& o) { return o.Name() == p.Name(); });
    if (p.Name() == L"Source Track" || (q != old.end() && *q == p)) p = *own;
  }
  effect.params = std::move(next);
}

std::optional<TranscriptRules> CaptionTrackReadingRules(const Sequence& sequence, uint64_t clipId, uint64_t effectId,
                                                        uint64_t trackId, int64_t t) {
  const Track* track = sequence.FindTrack(trackId);
  if (track == nullptr || track->Kind() != TrackKind::Transcript) return std::nullopt;
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr) return std::nullopt;
  const Effect* effect = clip->FindEffect(effectId);
  if (effect == nullptr || !IsCaptions(*effect)) return std::nullopt;
  const EffectParam* source = effect->Find(L"Source Track");
  if (source == nullptr || source->reference != trackId) return std::nullopt;
  if (source->referenceScope != 0 && source->referenceScope != sequence.Id()) return std::nullopt;
  return EvaluateCaptionEffect(*effect, t - clip->timelineStart).rules;
}

std::optional<TranscriptRules> CaptionEffectReadingRules(const Sequence& sequence, uint64_t clipId, uint64_t effectId,
                                                         uint64_t transcriptClipId, int64_t t) {
  const Track* track = sequence.FindTrackOfClip(transcriptClipId);
  if (track == nullptr) return std::nullopt;
  return CaptionTrackReadingRules(sequence, clipId, effectId, track->Id(), t);
}

uint64_t CaptionEffectSourceTrack(const Effect& effect) {
  if (!IsCaptions(effect)) return 0;
  const EffectParam* source = effect.Find(L"Source Track");
  return source != nullptr ? source->reference : 0;
}

CaptionEffectSource ResolveCaptionEffectSource(const Sequence& sequence, const Effect& effect, int64_t t) {
  using S = CaptionEffectSourceStatus;
  CaptionEffectSource result;
  const EffectParam* source = IsCaptions(effect) ? effect.Find(L"Source Track") : nullptr;
  if (source == nullptr || source->reference == 0) return result;
  if (source->referenceScope != 0 && source->referenceScope != sequence.Id()) {
    result.status = S::OtherSequence;
    return result;
  }
  result.track = sequence.FindTrack(source->reference);
  if (result.track == nullptr || result.track->Kind() != TrackKind::Transcript) {
    result.status = S::MissingTrack;
    return result;
  }
  if (!result.track->Read().enabled) {
    result.status = S::TrackDisabled;
    return result;
  }
  const Clip* clip = result.track->ClipAt(t);
  if (clip != nullptr && clip->kind == ClipKind::Transcript) result.clip = clip;
  if (result.track->ClipCount() == 0) {
    result.status = S::NoWords;
  } else if (result.clip == nullptr) {
    result.status = S::NoCaption;
  } else if (!result.clip->enabled) {
    result.status = S::ClipDisabled;
  } else if (result.clip->Extras().transcript.words.empty()) {
    result.status = S::NoWords;
  } else {
    result.status = S::Following;
  }
  return result;
}

const wchar_t* CaptionEffectSourceMessage(CaptionEffectSourceStatus status) noexcept {
  switch (status) {
    case CaptionEffectSourceStatus::Following:
      return L"The captions follow this transcript track.";
    case CaptionEffectSourceStatus::MissingTrack:
      return L"Missing transcript track. Choose a replacement source.";
    case CaptionEffectSourceStatus::OtherSequence:
      return L"The transcript belongs to another sequence. Choose a source in this sequence.";
    case CaptionEffectSourceStatus::TrackDisabled:
      return L"The source transcript track is disabled.";
    case CaptionEffectSourceStatus::NoWords:
      return L"This transcript track has no words yet.";
    case CaptionEffectSourceStatus::NoCaption:
      return L"No caption at the playhead.";
    case CaptionEffectSourceStatus::ClipDisabled:
      return L"The source transcript clip is disabled.";
    case CaptionEffectSourceStatus::ClipsOverlap:
      return L"Transcript clips overlap. Move or trim them before displaying captions.";
    case CaptionEffectSourceStatus::NoSource:
    default:
      return L"Choose a Transcript track.";
  }
}

}  // namespace mt::project
