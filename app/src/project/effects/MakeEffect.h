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

}  // namespace mt::project
