#include "media/MediaResidency.h"

#include <gtest/gtest.h>

namespace {

using mt::media::MediaResidency;
using mt::media::MediaResidencyRequest;
using mt::media::MediaResidencyVerdict;

constexpr uint64_t GiB = 1ull << 30;
constexpr uint64_t MiB = 1ull << 20;

TEST(MediaResidency, BudgetsFollowMemory) {
  struct Case {
    const char* name;
    MediaResidencyRequest request;
    MediaResidency expected;
    bool reduced;
  };
  const Case cases[] = {
      {"unified, fits", {8 * GiB, 0, 2 * GiB, 12 * GiB, 16 * GiB, true}, {2 * GiB, 6 * GiB, 2 * GiB, true}, false},
      {"unified, cut to half of memory",
       {16 * GiB, 0, 4 * GiB, 0, 16 * GiB, true},
       {2 * GiB, 6 * GiB, 4 * GiB, true},
       true},
      {"separate, scaled down",
       {6 * GiB, 0, 2 * GiB, 0, 8 * GiB, false},
       {3217031935ull, 8589934592ull, 1077935361ull, false},
       true},
      {"unknown memory cuts nothing", {6 * GiB, 0, 2 * GiB, 0, 0, false}, {6 * GiB, 8 * GiB, 2 * GiB, false}, false},
  };
  for (const Case& c : cases) {
    MediaResidencyVerdict verdict;
    EXPECT_EQ(mt::media::ResolveMediaResidency(c.request, &verdict), c.expected) << c.name;
    EXPECT_EQ(verdict.reduced, c.reduced) << c.name;
    EXPECT_TRUE(verdict.enough_memory) << c.name;
  }
}

TEST(MediaResidency, SmallMachineIsReportedNotCut) {
  MediaResidencyVerdict verdict;
  mt::media::ResolveMediaResidency({4 * GiB, 0, 1 * GiB, 0, 1 * GiB, true}, &verdict);
  EXPECT_EQ(verdict, (MediaResidencyVerdict{false, false, 1 * GiB, 536870912, 4 * GiB}));
}

TEST(MediaResidency, FrameSizesAndRunDepth) {
  EXPECT_EQ(mt::media::EstimateVideoFrameBytes(1920, 1080, false), 3110400u);
  EXPECT_EQ(mt::media::EstimateVideoFrameBytes(1920, 1080, true), 8294400u);
  EXPECT_EQ(mt::media::EstimateVideoFrameBytes(0, 1080, true), 0u);
  EXPECT_EQ(mt::media::PlaybackRunDepthForBudget(1 * GiB, 1920, 1080), 48u);
  EXPECT_EQ(mt::media::PlaybackRunDepthForBudget(256 * MiB, 1920, 1080), 16u);
  EXPECT_EQ(mt::media::PlaybackRunDepthForBudget(64 * MiB, 1920, 1080), 4u);
  EXPECT_EQ(mt::media::PlaybackRunDepthForBudget(30 * MiB, 1920, 1080), 4u);
  EXPECT_EQ(mt::media::PlaybackRunDepthForBudget(1 * GiB, 0, 1080), 4u);
}

}  // namespace
