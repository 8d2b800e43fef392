// Placeholder builders: each family appends nothing until its parameter table
// is written. Remove a family's definition here when its table file defines it.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {

void AppendCoreVideoParams(EffectType, std::vector<EffectParam>&) {}
void AppendTimeEffectParams(EffectType, std::vector<EffectParam>&) {}
void AppendAudioEffectParams(EffectType, std::vector<EffectParam>&) {}
void AppendAnalogEffectParams(EffectType, std::vector<EffectParam>&) {}
void AppendLensEffectParams(EffectType, std::vector<EffectParam>&) {}
void AppendLookParams(EffectType, std::vector<EffectParam>&) {}
std::vector<EffectParam> MakeOverlayParams(EffectType) { return {}; }
std::vector<EffectParam> ParticleSystemParams() { return {}; }
std::vector<EffectParam> VisualizationParams() { return {}; }

}  // namespace mt::project
