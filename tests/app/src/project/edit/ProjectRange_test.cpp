#include "project/edit/ProjectRange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace mt::project {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(ProjectRange, AcceptsWhatTheTrackInvariantsAccept) {
  EXPECT_TRUE(TimeInProjectRange(0));
  EXPECT_TRUE(TimeInProjectRange(kMax));
  EXPECT_FALSE(TimeInProjectRange(-1));
  EXPECT_TRUE(SpanInProjectRange(0, 1));
  EXPECT_TRUE(SpanInProjectRange(kMax - 1, 1));
  EXPECT_FALSE(SpanInProjectRange(kMax, 1)) << "the end would wrap";
  EXPECT_FALSE(SpanInProjectRange(-1, 5)) << "starts before the timeline";
  EXPECT_FALSE(SpanInProjectRange(10, 0)) << "an empty clip";
}

TEST(ProjectRange, ACheckedChainFailsOnceAResultLeavesTheRange) {
  zk::CheckedTicks s;
  EXPECT_TRUE(s.Check(SpanInProjectRange(0, 10)));
  EXPECT_FALSE(s.Check(TimeInProjectRange(-5)));
  EXPECT_FALSE(s.Check(SpanInProjectRange(0, 10))) << "a range check after a failure still reports the failure";
}

}  // namespace
}  // namespace mt::project
