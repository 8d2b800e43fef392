#include "project/effects/Transition.h"

#include <algorithm>
#include <cmath>

#include "project/effects/SmartTransition.h"
#include "project/effects/TransitionTypeTable.h"

namespace mt::project {
namespace {

bool IsSmart(const Transition& t) {
  return t.type == TransitionType::smartTransition;
}

std::vector<EffectParam> DefaultListOf(const Transition& t) {
  return IsSmart(t) ? SmartTransitionParams(t.package) : TransitionParams(t.type);
}

}  // namespace

std::int64_t Transition::Start() const {
  switch (alignment) {
    case TransitionAlignment::startAtCut:
      return cutPoint;
    case TransitionAlignment::endAtCut:
      return cutPoint - duration;
    default:
      return cutPoint - duration / 2;
  }
}

double Transition::Progress(std::int64_t time) const {
  if (duration < 1) return 1.0;
  const double p = static_cast<double>(time - Start()) / static_cast<double>(duration);
  return std::clamp(p, 0.0, 1.0);
}

double Transition::VisualProgress(std::int64_t time) const {
  if (freeze && !IsAudioTransition(type)) {
    if (!std::isfinite(freezePhase)) return 0.5;
    return std::clamp(freezePhase, 0.0, 1.0);
  }
  return Progress(time);
}

const EffectParam* Transition::Find(std::wstring_view name) const {
  for (const EffectParam& param : params) {
    if (param.Name() == name) return &param;
  }
  return nullptr;
}

EffectParam* Transition::Find(std::wstring_view name) {
  return const_cast<EffectParam*>(static_cast<const Transition&>(*this).Find(name));
}

double Transition::Evaluate(std::wstring_view name, std::int64_t time) const {
  if (const EffectParam* param = Find(name)) return param->value.Evaluate(time);
  for (const EffectParam& fallback : DefaultListOf(*this)) {
    if (fallback.Name() == name) return fallback.Descriptor().defaultValue;
  }
  return 0.0;
}

void Transition::CopyAuthoredLookFrom(const Transition& other) {
  if (&other == this) return;
  params = other.params;
  package = other.package;
  packageVersion = other.packageVersion;
  packageSeed = other.packageSeed;
  soundId = other.soundId;
  soundMediaId = other.soundMediaId;
  freeze = other.freeze;
  freezePhase = other.freezePhase;
}

bool ConformTransitionParams(Transition* transition) {
  if (transition == nullptr) return false;
  if (IsSmart(*transition) && FindSmartTransition(transition->package) == nullptr) return false;
  std::vector<EffectParam> fresh = DefaultListOf(*transition);
  bool changed = fresh.size() != transition->params.size();
  for (EffectParam& param : fresh) {
    const EffectParam* old = transition->Find(param.Name());
    if (old == nullptr || old->Kind() != param.Kind()) {
      changed = true;
      continue;
    }
    param.value = old->value;
    if (param.Kind() == EffectParamKind::Gradient) param.gradient = old->gradient;
    if (!changed && !(*old == param)) changed = true;
  }
  if (changed) transition->params = std::move(fresh);
  return changed;
}

Transition MakeTransition(TransitionType type, std::uint64_t id) {
  Transition t;
  t.id = id;
  t.type = type;
  t.params = TransitionParams(type);
  return t;
}

Transition MakeSmartTransition(std::string_view packageId, std::uint64_t id, std::int64_t cutPoint) {
  Transition t;
  t.id = id;
  const TransitionPackage* package = FindSmartTransition(packageId);
  if (package == nullptr) return t;  // a plain crossDissolve at 0 with no parameters
  t.type = TransitionType::smartTransition;
  t.cutPoint = cutPoint;
  t.package = package->id;
  t.packageVersion = package->version;
  t.packageSeed = MakeSmartTransitionSeed(package->id, id, cutPoint);
  t.params = package->params;
  t.duration = package->preferredDuration >= 1 ? package->preferredDuration : 0;
  return t;
}

std::vector<EffectParam> TransitionParams(TransitionType type, std::string_view packageId) {
  if (type == TransitionType::smartTransition) return SmartTransitionParams(packageId);
  return TransitionParams(type);
}

std::wstring_view TransitionName(TransitionType type) {
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  return row != nullptr ? row->name : L"Transition";
}

std::wstring_view TransitionCategory(TransitionType type) {
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  return row != nullptr ? row->category : L"Dissolve";
}

std::wstring PlacedTransitionName(TransitionType type, std::string_view packageId) {
  if (type == TransitionType::smartTransition && !packageId.empty()) {
    if (const TransitionPackage* package = FindSmartTransition(packageId)) return package->name;
  }
  return std::wstring(TransitionName(type));
}

std::wstring TransitionDisplayName(const Transition& transition) {
  return PlacedTransitionName(transition.type, transition.package);
}

std::wstring TransitionDisplayCategory(const Transition& transition) {
  if (IsSmart(transition)) {
    if (const TransitionPackage* package = FindSmartTransition(transition.package)) {
      return package->category;
    }
  }
  return std::wstring(TransitionCategory(transition.type));
}

std::string_view TransitionTypeKey(TransitionType type) {
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  return row != nullptr ? row->key : TransitionTypeTable().front().key;
}

bool TransitionTypeFromKey(std::string_view key, TransitionType& out) {
  for (const TransitionTypeDescriptor& row : TransitionTypeTable()) {
    if (row.key == key) {
      out = row.type;
      return true;
    }
  }
  return false;
}

std::string_view TransitionAlignmentKey(TransitionAlignment alignment) {
  switch (alignment) {
    case TransitionAlignment::startAtCut:
      return "startAtCut";
    case TransitionAlignment::endAtCut:
      return "endAtCut";
    default:
      return "centered";
  }
}

bool TransitionAlignmentFromKey(std::string_view key, TransitionAlignment& out) {
  if (key == "centered")
    out = TransitionAlignment::centered;
  else if (key == "startAtCut")
    out = TransitionAlignment::startAtCut;
  else if (key == "endAtCut")
    out = TransitionAlignment::endAtCut;
  else
    return false;
  return true;
}

bool IsAudioTransition(TransitionType type) {
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  return row != nullptr && row->audio;
}

const std::vector<TransitionType>& TransitionCatalog() {
  static const std::vector<TransitionType> kCatalog = [] {
    std::vector<TransitionType> list;
    for (const TransitionTypeDescriptor& row : TransitionTypeTable()) {
      if (row.inCatalog) list.push_back(row.type);
    }
    return list;
  }();
  return kCatalog;
}

bool IsCreativeTransition(TransitionType type) {
  return CreativeTransitionIndex(type) >= 0;
}
std::int32_t CreativeTransitionIndex(TransitionType type) {
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  return row != nullptr && row->family == TransitionFamily::Creative ? row->familyIndex : -1;
}
bool IsKineticTransition(TransitionType type) {
  return KineticTransitionIndex(type) >= 0;
}
std::int32_t KineticTransitionIndex(TransitionType type) {
  const TransitionTypeDescriptor* row = FindTransitionType(type);
  return row != nullptr && row->family == TransitionFamily::Kinetic ? row->familyIndex : -1;
}

}  // namespace mt::project
