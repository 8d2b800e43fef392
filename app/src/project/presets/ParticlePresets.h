#pragma once
// The 28 ready-made particle systems (snow, rain, embers, confetti, ...): the
// list galleries and automation show, the effect each one makes, and the
// reverse test that tells which preset an effect still is.
//
// A preset sets parameter values as constants (no keys) and gives "Color" its
// gradient; the parameters' defaults and ranges stay those of the particle
// system, so a reset returns a value to the type's default, not the preset's.
// The list is built once on first use and never changes; any thread may call.

#include <cstdint>
#include <string>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

struct ParticlePreset {
  std::wstring name;
  std::wstring description;
  std::wstring category;
  std::wstring keywords;  // lower-case search words separated by single spaces

  friend bool operator==(const ParticlePreset&, const ParticlePreset&) = default;
};

// The presets in catalog order; the index is the preset index below.
const std::vector<ParticlePreset>& ParticlePresets();

// A particle system effect with id `id` carrying preset `index`'s values and
// gradient; the plain default particle system for an index past the end.
Effect MakeParticlePreset(std::size_t index, std::uint64_t id);

// The index of the first preset whose effect equals this one's parameter list
// exactly (values, keys, gradient and all), or -1: an edited effect, an effect
// with keys and an effect of another type give -1. Builds up to 28 effects; not
// for per-frame use.
std::int32_t MatchingParticlePreset(const Effect& effect);

}  // namespace mt::project
