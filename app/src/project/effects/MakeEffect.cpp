#include "project/effects/MakeEffect.h"

#include "project/effects/EffectTypeTable.h"

namespace mt::project {
namespace {

std::vector<EffectParam> BuildParams(const EffectTypeDescriptor& row) {
  std::vector<EffectParam> params;
  params.reserve(row.params.size());
  for (const EffectParamDescriptor& descriptor : row.params) params.emplace_back(PermanentDescriptor(descriptor));
  return params;
}

}  // namespace

Effect MakeEffect(EffectType type, std::uint64_t id) {
  Effect effect;
  effect.id = id;
  effect.type = type;
  effect.enabled = true;
  if (const EffectTypeDescriptor* row = FindEffectType(type)) effect.params = BuildParams(*row);
  return effect;
}

}  // namespace mt::project
