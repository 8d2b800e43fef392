#pragma once
// Whether a Lottie scene loops.

#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::project {

// False for a definition that is not a Lottie scene. Otherwise the instance's override
// of the parameter "loop" when present (a toggle, or a number that is not 0 at time 0),
// else the definition's default for "loop" (not 0 at time 0), else true.
bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance) noexcept;

}  // namespace mt::project
