#include "project/effects/Effect.h"

#include <cmath>
#include <memory>

#include "project/effects/EffectTypeTable.h"

namespace mt::project {
namespace {

constexpr std::wstring_view kGradientSeparator = L"/";

const Gradient& DefaultGradient() {
  static const Gradient kDefault;
  return kDefault;
}

const EffectParamDescriptor& EmptyDescriptor() {
  static const EffectParamDescriptor kEmpty;
  return kEmpty;
}

// The answer of `field` in the type's row, or `fallback` without a row.
template <class Field, class Value>
Value FromRow(EffectType type, Field field, Value fallback) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr ? static_cast<Value>(row->*field) : fallback;
}

bool InFamily(EffectType type, EffectFamily family) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr && row->family == family;
}

std::int32_t IndexInFamily(EffectType type, EffectFamily family) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return row != nullptr && row->family == family ? row->familyIndex : -1;
}

}  // namespace

EffectParamDescriptorPtr PermanentDescriptor(const EffectParamDescriptor& descriptor) {
  // Shares no ownership: copies of the pointer touch no reference count.
  return EffectParamDescriptorPtr(std::shared_ptr<const void>(), &descriptor);
}

EffectGradientValue::EffectGradientValue() : EffectGradientValue(nullptr, DefaultGradient()) {}

EffectGradientValue::EffectGradientValue(Gradient gradient)
    : gradient_(std::make_shared<Gradient>(std::move(gradient))), own_(true) {}

EffectGradientValue::EffectGradientValue(std::shared_ptr<const void> owner, const Gradient& gradient)
    : gradient_(std::move(owner), &gradient) {}

Gradient& EffectGradientValue::Write() {
  if (!own_ || gradient_.use_count() != 1) {
    gradient_ = std::make_shared<Gradient>(*gradient_);
    own_ = true;
  }
  // Made here as a non-const Gradient and held by this value alone.
  return const_cast<Gradient&>(*gradient_);
}

EffectParam::EffectParam() : descriptor_(PermanentDescriptor(EmptyDescriptor())) {}

EffectParam::EffectParam(EffectParamDescriptorPtr descriptor)
    : descriptor_(descriptor != nullptr ? std::move(descriptor) : PermanentDescriptor(EmptyDescriptor())) {
  value.constant = descriptor_->defaultValue;
  // Shares the starting gradient with the descriptor; a Number shares the empty one.
  if (descriptor_->kind == EffectParamKind::Gradient)
    gradient = EffectGradientValue(descriptor_, descriptor_->defaultGradient);
  text = descriptor_->defaultText;
}

EffectParam::EffectParam(EffectParamDescriptor descriptor)
    : EffectParam(std::make_shared<EffectParamDescriptor>(std::move(descriptor))) {}

EffectParamDescriptor& EffectParam::WriteDescriptor() {
  auto copy = std::make_shared<EffectParamDescriptor>(*descriptor_);
  EffectParamDescriptor& writable = *copy;
  descriptor_ = std::move(copy);
  return writable;
}

bool operator==(const EffectParam& a, const EffectParam& b) {
  return (a.SharedDescriptor() == b.SharedDescriptor() || a.Descriptor() == b.Descriptor()) && a.value == b.value &&
         a.gradient == b.gradient && a.reference == b.reference && a.referenceScope == b.referenceScope &&
         a.text == b.text && a.animation == b.animation;
}

std::string_view EffectTypeKey(EffectType type) {
  const EffectTypeDescriptor* row = FindEffectType(type);
  return (row != nullptr ? row : &EffectTypeTable().front())->key;
}

bool EffectTypeFromKey(std::string_view key, EffectType& out) {
  for (const EffectTypeDescriptor& row : EffectTypeTable()) {
    if (row.key == key) {
      out = row.type;
      return true;
    }
  }
  for (const EffectTypeDescriptor& row : EffectTypeTable()) {
    for (std::string_view older : row.olderKeys) {
      if (older == key) {
        out = row.type;
        return true;
      }
    }
  }
  return false;
}

EffectDomain DomainOf(EffectType type) {
  return FromRow(type, &EffectTypeDescriptor::domain, EffectDomain::Vuzer);
}

ProgramUnit ProgramUnitOf(EffectType type) {
  return FromRow(type, &EffectTypeDescriptor::programUnit, ProgramUnit::VideoEffects);
}

std::string_view ProgramUnitSlug(ProgramUnit unit) {
  switch (unit) {
    case ProgramUnit::FrameSelection:
      return "frame_selection";
    case ProgramUnit::TemporalBlend:
      return "temporal_blend";
    case ProgramUnit::Placement:
      return "placement";
    case ProgramUnit::AudioEffects:
      return "audio_effects";
    default:
      return "video_effects";
  }
}

bool IsTapeEffect(EffectType type) {
  return InFamily(type, EffectFamily::Tape);
}
bool IsCreativeEffect(EffectType type) {
  return InFamily(type, EffectFamily::Creative);
}
bool IsOverlayEffect(EffectType type) {
  return InFamily(type, EffectFamily::Overlay);
}
bool IsBackdropEffect(EffectType type) {
  return InFamily(type, EffectFamily::Backdrop);
}
bool IsLensEffect(EffectType type) {
  return InFamily(type, EffectFamily::Lens);
}
bool IsPostFxEffect(EffectType type) {
  return InFamily(type, EffectFamily::PostFx);
}

std::int32_t TapeEffectIndex(EffectType type) {
  return IndexInFamily(type, EffectFamily::Tape);
}
std::int32_t CreativeEffectIndex(EffectType type) {
  return IndexInFamily(type, EffectFamily::Creative);
}
std::int32_t OverlayEffectIndex(EffectType type) {
  return IndexInFamily(type, EffectFamily::Overlay);
}
std::int32_t LensEffectIndex(EffectType type) {
  return IndexInFamily(type, EffectFamily::Lens);
}

bool EffectHasMix(EffectType type) {
  return FromRow(type, &EffectTypeDescriptor::hasMix, false);
}

bool EffectHonorsPreviewView(EffectType type) {
  return FromRow(type, &EffectTypeDescriptor::honorsPreviewView, false);
}

bool EffectAnimatesOverTime(EffectType type) {
  return FromRow(type, &EffectTypeDescriptor::animatesOverTime, false);
}

std::wstring_view CanonicalEffectParamName(std::wstring_view name) {
  if (name == L"Blurriness") return L"Radius";
  if (name == L"Repeat Edge Pixels") return L"Extend Edges";
  if (name == L"Spill Suppression") return L"Despill";
  if (name == L"Edge Feather") return L"Softness";
  return name;
}

const EffectParam* Effect::Find(std::wstring_view name) const {
  const std::wstring_view canonical = CanonicalEffectParamName(name);
  for (const EffectParam& param : params) {
    if (param.Name() == name || param.Name() == canonical) return &param;
  }
  return nullptr;
}

EffectParam* Effect::Find(std::wstring_view name) {
  return const_cast<EffectParam*>(static_cast<const Effect&>(*this).Find(name));
}

double Effect::Evaluate(std::wstring_view name, std::int64_t time) const {
  const EffectParam* param = Find(name);
  return param != nullptr ? param->value.Evaluate(time) : 0.0;
}

const EffectParam* ControllingChoice(const std::vector<EffectParam>& params) {
  const EffectParam* first = nullptr;
  for (const EffectParam& param : params) {
    if (param.Kind() != EffectParamKind::Choice) continue;
    if (param.Descriptor().controlsChoiceMask) return &param;
    if (first == nullptr) first = &param;
  }
  return first;
}

ChoiceMaskRule ChoiceMaskRuleOf(EffectType type) {
  return FromRow(type, &EffectTypeDescriptor::choiceMaskRule, ChoiceMaskRule::Generic);
}

std::uint64_t ChoiceMaskBit(double choiceValue, ChoiceMaskRule rule) {
  const double index = std::floor(choiceValue + 0.5);  // halves up
  if (!(index >= 0.0)) return 0;
  if (rule == ChoiceMaskRule::VisualizationStyles) {
    if (index > 70.0) return 0;
    return std::uint64_t{1} << (index >= 59.0 ? 63 : static_cast<int>(index));
  }
  if (index >= 64.0) return 0;
  return std::uint64_t{1} << static_cast<int>(index);
}

bool EffectParamApplies(const std::vector<EffectParam>& params, const EffectParam& param, std::int64_t time,
                        ChoiceMaskRule rule) {
  const std::uint64_t mask = param.Descriptor().appliesToChoiceMask;
  if (mask == 0) return true;
  const EffectParam* choice = ControllingChoice(params);
  if (choice == nullptr) return false;
  return (mask & ChoiceMaskBit(choice->value.Evaluate(time), rule)) != 0;
}

bool EffectParamApplies(const Effect& effect, const EffectParam& param, std::int64_t time) {
  return EffectParamApplies(effect.params, param, time, ChoiceMaskRuleOf(effect.type));
}

const zk::Curve* ResolveEffectCurve(const Effect& effect, std::wstring_view path) {
  const std::size_t slash = path.find(kGradientSeparator);
  // A parameter whose own name holds a "/" is found by its whole name first.
  if (const EffectParam* whole = effect.Find(path); whole != nullptr || slash == path.npos) {
    if (whole == nullptr) return nullptr;
    if (whole->Kind() == EffectParamKind::Number || whole->Kind() == EffectParamKind::Choice) {
      return &whole->value;
    }
    return nullptr;
  }
  const EffectParam* param = effect.Find(path.substr(0, slash));
  if (param == nullptr || param->Kind() != EffectParamKind::Gradient) return nullptr;
  return ResolveGradientCurve(param->gradient, path.substr(slash + 1));
}

zk::Curve* ResolveEffectCurve(Effect& effect, std::wstring_view path) {
  const zk::Curve* curve = ResolveEffectCurve(static_cast<const Effect&>(effect), path);
  if (curve == nullptr) return nullptr;
  const std::size_t slash = path.find(kGradientSeparator);
  EffectParam* param = effect.Find(path);
  if (param != nullptr || slash == path.npos) return const_cast<zk::Curve*>(curve);  // a value curve
  // A gradient curve: the gradient may be shared, so resolve again in a copy of this parameter's own.
  param = effect.Find(path.substr(0, slash));
  return ResolveGradientCurve(param->gradient.Write(), path.substr(slash + 1));
}

double EvaluateEffectPath(const Effect& effect, std::wstring_view path, std::int64_t time) {
  const zk::Curve* curve = ResolveEffectCurve(effect, path);
  return curve != nullptr ? curve->Evaluate(time) : 0.0;
}

std::size_t InsertEffectAtProgramUnitEnd(std::vector<Effect>& effects, Effect effect) {
  const auto unit = static_cast<std::int32_t>(ProgramUnitOf(effect.type));
  std::size_t position = 0;
  while (position < effects.size() && static_cast<std::int32_t>(ProgramUnitOf(effects[position].type)) <= unit) {
    ++position;
  }
  effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(position), std::move(effect));
  return position;
}

}  // namespace mt::project
