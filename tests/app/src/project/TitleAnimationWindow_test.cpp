#include "project/TitleAnimationWindow.h"

#include <gtest/gtest.h>

#include <limits>

namespace mt::project {
namespace {

TEST(TitleAnimationWindow, ExplicitEntranceOrWholeClip) {
  struct Case {
    const char* name;
    int64_t begin, end, entrance, clipDuration;
    int64_t expectedBegin, expectedEnd;
  };
  const int64_t max = std::numeric_limits<int64_t>::max();
  const Case cases[] = {
      {"explicit end", 10, 50, 7, 1000, 10, 50},
      {"end not after begin uses the entrance", 10, 10, 7, 1000, 10, 17},
      {"no end, no entrance: the whole clip", 10, 0, 0, 1000, 10, 1000},
      {"window at least one tick", 2000, 0, 0, 1000, 2000, 2001},
      {"negative entrance counts as none", 0, 0, -5, 300, 0, 300},
      {"entrance saturates", max - 1, 0, 10, 5, max - 1, max},
  };
  for (const Case& c : cases) {
    TitleAnimation animation;
    animation.begin = c.begin;
    animation.end = c.end;
    animation.entranceDuration = c.entrance;
    const auto [begin, end] = ResolveTitleAnimationWindow(animation, c.clipDuration);
    EXPECT_EQ(begin, c.expectedBegin) << c.name;
    EXPECT_EQ(end, c.expectedEnd) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
