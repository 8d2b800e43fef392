#include "project/effects/LookEffect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "project/effects/MakeEffect.h"

namespace mt::project {

Effect MakeLookPresetEffect(const zk::look::LookPreset& preset, std::uint64_t id) {
  Effect look = MakeEffect(EffectType::Look, id);
  for (EffectParam& param : look.params) param.value = zk::ConstantCurve(param.Descriptor().defaultValue);
  for (const zk::look::LookPresetValue& entry : preset.values) {
    EffectParam* param = look.Find(entry.name);
    if (param == nullptr || std::isnan(entry.value)) continue;
    const EffectParamDescriptor& range = param->Descriptor();
    param->value = zk::ConstantCurve(std::clamp(entry.value, range.minimum, range.maximum));
  }
  return look;
}

std::size_t ReplaceClipLook(std::vector<Effect>& stack, Effect look) {
  auto isLook = [](const Effect& e) { return e.type == EffectType::Look; };
  auto first = std::find_if(stack.begin(), stack.end(), isLook);
  if (first != stack.end()) {
    look.id = first->id;
    look.maskId = first->maskId;
    look.maskInverted = first->maskInverted;
  }
  std::erase_if(stack, isLook);
  look.type = EffectType::Look;
  look.enabled = true;
  return InsertEffectAtProgramUnitEnd(stack, std::move(look));
}

}  // namespace mt::project
