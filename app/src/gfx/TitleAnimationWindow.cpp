#include "gfx/TitleAnimationWindow.h"

#include <algorithm>
#include <limits>

namespace mt::project {

namespace {
int64_t SaturatingAdd(int64_t a, int64_t b) noexcept {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return out;
}
}  // namespace

std::pair<int64_t, int64_t> ResolveTitleAnimationWindow(const TitleAnimation& animation, int64_t clipDuration) noexcept {
  const int64_t begin = animation.begin;
  if (animation.end > begin) return {begin, animation.end};
  if (animation.entranceDuration > 0) return {begin, SaturatingAdd(begin, animation.entranceDuration)};
  return {begin, std::max(SaturatingAdd(begin, 1), clipDuration)};
}

}  // namespace mt::project
