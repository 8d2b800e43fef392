#pragma once
// The generator settings that a Backdrop clip and a Particle clip carry: the
// same parameter records as an effect, held by the clip by value.

#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

// A Backdrop clip's backdrop: one of the backdrop effect types and its
// parameters. A new clip holds the first backdrop (Drift) with no parameters.
struct BackdropInstance {
  EffectType type = EffectType::BackdropDrift;
  std::vector<EffectParam> params;
};

// A Particle clip's particle system parameters.
struct ParticleInstance {
  std::vector<EffectParam> params;
};

inline bool operator==(const BackdropInstance& a, const BackdropInstance& b) {
  return a.type == b.type && a.params == b.params;
}
inline bool operator==(const ParticleInstance& a, const ParticleInstance& b) {
  return a.params == b.params;
}

}  // namespace mt::project
