#include "project/TitleAnimationWindow.h"

#include <algorithm>

#include "framework/core/Time.h"

namespace mt::project {

std::pair<int64_t, int64_t> ResolveTitleAnimationWindow(const TitleAnimation& animation,
                                                        int64_t clipDuration) noexcept {
  const int64_t begin = animation.begin;
  if (animation.end > begin) return {begin, animation.end};
  if (animation.entranceDuration > 0) return {begin, zk::SaturatingAdd(begin, animation.entranceDuration)};
  return {begin, std::max(zk::SaturatingAdd(begin, 1), clipDuration)};
}

}  // namespace mt::project
