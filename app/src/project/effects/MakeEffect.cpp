#include "project/effects/MakeEffect.h"

#include <atomic>

#include "project/effects/EffectTypeTable.h"

namespace mt::project {
namespace {

std::atomic<CaptionEffectParamsProvider> gCaptionProvider{nullptr};

std::vector<EffectParam> BuildParams(const EffectTypeDescriptor& row) {
  std::vector<EffectParam> params;
  if (row.captionModelParams) {
    if (CaptionEffectParamsProvider provider = gCaptionProvider.load(std::memory_order_acquire)) {
      params = provider();
    }
    return params;
  }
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

void SetCaptionEffectParamsProvider(CaptionEffectParamsProvider provider) {
  gCaptionProvider.store(provider, std::memory_order_release);
}

}  // namespace mt::project
