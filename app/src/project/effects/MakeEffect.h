#pragma once
// The only way effects are created: an enabled effect with no mask and no
// denoise profile holding the type's complete, ordered default parameter list
// (every value a constant equal to its default, no keys). The parameters point
// at the descriptors of the type's row in the effect type table, which they
// share with every other effect of the type. A type outside 0..176 gives an
// effect of that type with no parameters. Never fails; keeps no state; any
// thread may call.

#include <cstdint>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project {

Effect MakeEffect(EffectType type, std::uint64_t id);

// The Captions effect (125) takes its list whole from the caption model, which
// sits beside this library rather than below it. The caption model installs
// its builder once at start-up; until then a Captions effect is made with no
// parameters. The builder must return the list for preset "Broadcast" with the
// default reading rules. Safe to call from any thread.
using CaptionEffectParamsProvider = std::vector<EffectParam> (*)();
void SetCaptionEffectParamsProvider(CaptionEffectParamsProvider provider);

}  // namespace mt::project
