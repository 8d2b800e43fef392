#include "engine/frames/WorkerCaches.h"

#include <gtest/gtest.h>

namespace mt::engine {
namespace {

constexpr uint64_t kMiB = 1048576;

TEST(TitleSurfaceCacheEvictions, IdleFirstThenLeastRecentlyUsedOverTheBudget) {
  // Two 40 MiB entries used at frame 10, seen at frame 11: key 3 goes first
  // (ties by key) and that is enough.
  EXPECT_EQ(TitleSurfaceCacheEvictions({{5, 10, 40 * kMiB}, {3, 10, 40 * kMiB}}, 11, 64 * kMiB, 120),
            (std::vector<uint64_t>{3}));
  // Idle for 121 frames: out; for 120: kept.
  EXPECT_EQ(TitleSurfaceCacheEvictions({{1, 10, 1}}, 131, 64 * kMiB, 120), (std::vector<uint64_t>{1}));
  EXPECT_TRUE(TitleSurfaceCacheEvictions({{1, 10, 1}}, 130, 64 * kMiB, 120).empty());
  // What the current frame used stays, even alone over the budget.
  EXPECT_TRUE(TitleSurfaceCacheEvictions({{7, 20, 100 * kMiB}}, 20, 64 * kMiB, 120).empty());
  // The idle one first, then the oldest until the rest fit.
  EXPECT_EQ(TitleSurfaceCacheEvictions({{7, 20, 100 * kMiB}, {8, 19, 1}, {9, 1, 1}}, 130, 64 * kMiB, 120),
            (std::vector<uint64_t>{9, 8, 7}));
}

}  // namespace
}  // namespace mt::engine
