#include "project/commands/clip/EffectParameterPath.h"

namespace mt::project::commands {

ResolvedEffectParameter ResolveEffectPath(Effect& effect, std::wstring_view path) {
  zk::Curve* curve = ResolveEffectCurve(effect, path);
  if (curve == nullptr) return {};
  if (const EffectParam* whole = effect.Find(path); whole != nullptr) {
    const EffectParamDescriptor& d = whole->Descriptor();
    return {curve, d.minimum, d.maximum, d.defaultValue};
  }
  const size_t slash = path.find(L'/');
  if (slash == std::wstring_view::npos) return {};
  const EffectParam* owner = effect.Find(path.substr(0, slash));
  if (owner == nullptr || owner->Kind() != EffectParamKind::Gradient) return {};
  const std::wstring_view rest = path.substr(slash + 1);
  for (const GradientCurveEntry& entry : GradientCurvePaths(owner->gradient.get(), 0)) {
    if (entry.path == rest) return {curve, entry.minimum, entry.maximum, entry.defaultValue};
  }
  return {};
}

std::wstring ParameterEditLabel(std::wstring_view path) {
  std::wstring label = L"Set ";
  const size_t last = path.rfind(L'/');
  if (last == std::wstring_view::npos) {
    label += path;
    return label;
  }
  label += path.substr(0, path.find(L'/'));
  label += L' ';
  label += path.substr(last + 1);
  return label;
}

std::optional<Gradient> GradientForPath(const Effect& effect, std::wstring_view name) {
  const EffectParam* param = effect.Find(name);
  if (param == nullptr || param->Kind() != EffectParamKind::Gradient) return std::nullopt;
  return param->gradient.get();
}

}  // namespace mt::project::commands
