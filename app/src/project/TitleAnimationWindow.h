#pragma once
// The clip-local window in which a title animation plays.

#include <cstdint>
#include <utility>

#include "project/TitleText.h"

namespace mt::project {

// (begin, end) of the window: [begin, end) when end > begin; else
// [begin, begin + entranceDuration) when entranceDuration > 0; else
// [begin, max(begin + 1, clipDuration)). Ticks, clip-local.
std::pair<int64_t, int64_t> ResolveTitleAnimationWindow(const TitleAnimation& animation, int64_t clipDuration) noexcept;

}  // namespace mt::project
