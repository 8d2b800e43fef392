#include "project/presets/EffectPreset.h"

#include <algorithm>
#include <cmath>

#include "project/effects/MakeEffect.h"

namespace mt::project {

Effect MakeEffectPresetEffect(const EffectPreset& preset, std::uint64_t id) {
  Effect effect = MakeEffect(preset.type, id);
  for (const EffectPresetValue& entry : preset.values) {
    EffectParam* param = effect.Find(entry.name);
    if (param == nullptr || std::isnan(entry.value)) continue;
    const EffectParamDescriptor& range = param->Descriptor();
    param->value = zk::ConstantCurve(std::clamp(entry.value, range.minimum, range.maximum));
  }
  if (preset.gradient) {
    auto isGradient = [](const EffectParam& p) { return p.Kind() == EffectParamKind::Gradient; };
    auto at = std::find_if(effect.params.begin(), effect.params.end(), isGradient);
    if (at != effect.params.end()) at->gradient = *preset.gradient;
  }
  return effect;
}

}  // namespace mt::project
