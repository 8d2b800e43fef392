#pragma once
// The settings of the generated sources a clip can carry: a backdrop and a particle
// system. Plain values held by the clip; the meaning of the parameters belongs to the
// effects model.

#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

// A Backdrop clip's generator: a backdrop effect type (the first backdrop type by
// default) and its parameters.
struct BackdropInstance {
  EffectType type = EffectType::BackdropDrift;
  std::vector<EffectParam> params;

  friend bool operator==(const BackdropInstance&, const BackdropInstance&) = default;
};

// A Particle clip's particle system parameters.
struct ParticleInstance {
  std::vector<EffectParam> params;

  friend bool operator==(const ParticleInstance&, const ParticleInstance&) = default;
};

}  // namespace mt::project
