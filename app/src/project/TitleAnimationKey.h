#pragma once
// Stable text keys of the title animation presets, as project files and the
// feature-release manifest store them.

#include <string_view>

#include "project/TitleText.h"

namespace mt::project {

// The preset's key; "none" for 0 and for any value outside 1..18. Static text.
std::string_view TitleAnimationKey(TitleAnimationPreset preset);
// Exact, case-sensitive; also reads the retired preset names of earlier
// versions (as Typewriter or Pop). False, or a null `out`, leaves `*out` unchanged.
bool TitleAnimationFromKey(std::string_view key, TitleAnimationPreset* out);

}  // namespace mt::project
