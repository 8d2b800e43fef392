#include "engine/frames/AnalysisPathStores.h"

#include <gtest/gtest.h>

#include <cmath>

#include <thread>

namespace mt::engine {
namespace {

project::MediaTrackedTarget Target(uint64_t id, size_t frames) {
  auto samples = std::make_shared<std::vector<project::TrackedTargetSample>>();
  for (size_t i = 0; i < frames; ++i)
    samples->push_back({static_cast<float>(i) / static_cast<float>(frames), 0.5f, 1, 0});
  project::MediaTrackedTarget target;
  target.id = id;
  target.samples = samples;
  return target;
}

project::MediaStabilization Stabilization(std::vector<project::StabilizationSample> samples, int32_t w = 100,
                                          int32_t h = 50) {
  project::MediaStabilization s;
  s.analyzedWidth = w;
  s.analyzedHeight = h;
  s.frameRate = {25, 1};
  s.samples = std::make_shared<const std::vector<project::StabilizationSample>>(std::move(samples));
  return s;
}

TEST(FollowCameraStore, KeysRoundDeadZoneToThousandthsAndSmoothnessToHundredths) {
  FollowCameraStore store;
  const auto target = Target(3, 10);
  const auto a = store.Resolve(1, target, 0.1231, 0.496);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size(), 10u);
  EXPECT_EQ(store.Resolve(1, target, 0.1234, 0.504), a);  // keys 123 and 50 again: the same entry
  EXPECT_EQ(store.EntryCount(), 1u);
  EXPECT_NE(store.Resolve(1, target, 0.1236, 0.5), a);  // key 124
  EXPECT_EQ(store.EntryCount(), 2u);
  // The same samples under another media id or target id are other entries.
  store.Resolve(2, target, 0.1231, 0.5);
  auto renamed = target;
  renamed.id = 4;
  store.Resolve(1, renamed, 0.1231, 0.5);
  EXPECT_EQ(store.EntryCount(), 4u);
  // A new tracking result is a new list: never the old entry.
  const auto retracked = Target(3, 10);
  EXPECT_NE(store.Resolve(1, retracked, 0.1231, 0.496), a);
  EXPECT_EQ(store.Bytes(), 5u * (10 * sizeof(project::TrackedTargetSample) + 10 * sizeof(media::FollowAimSample)));
}

TEST(FollowCameraStore, LostSamplesAndFlaggedSamplesDoNotCountAsFound) {
  FollowCameraStore store;
  auto samples = std::make_shared<std::vector<project::TrackedTargetSample>>();
  samples->push_back({0.2f, 0.2f, 1, 0});
  samples->push_back({0.9f, 0.9f, 1, 1});  // found but marked not to count
  samples->push_back({0.1f, 0.1f, 0, 0});  // lost
  project::MediaTrackedTarget target;
  target.samples = samples;
  const auto aims = store.Resolve(1, target, 0.0, 0.0);
  ASSERT_EQ(aims->size(), 3u);
  for (const auto& a : *aims) EXPECT_NEAR(a.x, 0.2, 1e-6);
  EXPECT_EQ(store.Resolve(1, project::MediaTrackedTarget{}, 0.0, 0.0), nullptr);
  target.samples = std::make_shared<std::vector<project::TrackedTargetSample>>();
  EXPECT_EQ(store.Resolve(1, target, 0.0, 0.0), nullptr);
  EXPECT_EQ(store.EntryCount(), 1u);  // nothing stored for a target without samples
}

TEST(FollowCameraStore, EvictsTheLeastRecentlyUsedAndKeepsHandedOutPaths) {
  FollowCameraStore store;
  std::vector<project::MediaTrackedTarget> targets;
  for (uint64_t i = 0; i < 25; ++i) targets.push_back(Target(i, 4));
  const auto first = store.Resolve(0, targets[0], 0.0, 0.0);
  for (uint64_t i = 1; i < 24; ++i) store.Resolve(0, targets[i], 0.0, 0.0);
  store.Resolve(0, targets[0], 0.0, 0.0);  // touched: target 1 is now the oldest
  store.Resolve(0, targets[24], 0.0, 0.0);
  EXPECT_EQ(store.EntryCount(), 24u);
  EXPECT_EQ(store.Resolve(0, targets[0], 0.0, 0.0), first);
  EXPECT_EQ(store.EntryCount(), 24u);
  store.Resolve(0, targets[1], 0.0, 0.0);  // rebuilt: it was evicted
  EXPECT_EQ(store.EntryCount(), 24u);

  store.SetByteBudget(0);  // keeps exactly the most recently used entry
  EXPECT_EQ(store.ByteBudget(), 0u);
  EXPECT_EQ(store.EntryCount(), 1u);
  store.Clear();
  EXPECT_EQ(store.EntryCount(), 0u);
  EXPECT_EQ(store.Bytes(), 0u);
  EXPECT_EQ(first->size(), 4u);  // still valid for its holder
}

TEST(FollowCameraStore, OneLargeEntryStaysAlone) {
  FollowCameraStore store;
  const auto small = Target(1, 4);
  const auto large = Target(2, 1000);
  store.SetByteBudget(2000);
  store.Resolve(0, small, 0.0, 0.0);
  EXPECT_EQ(store.EntryCount(), 1u);
  EXPECT_NE(store.Resolve(0, large, 0.0, 0.0), nullptr);
  EXPECT_EQ(store.EntryCount(), 1u);  // the newest is never evicted for bytes alone
}

TEST(FollowCameraStore, ParallelResolvesOfOneKeyKeepOneEntry) {
  FollowCameraStore store;
  const auto target = Target(7, 500);
  std::vector<std::shared_ptr<const std::vector<media::FollowAimSample>>> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = store.Resolve(9, target, 0.05, 0.5); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.EntryCount(), 1u);
  for (const auto& r : results) EXPECT_EQ(*r, *results[0]);
}

TEST(StabilizationPathStore, AccumulatesValidMotionAndKeysWholePercent) {
  StabilizationPathStore store;
  // Motion of 10 pixels right per frame at an analysed width of 100; the third is invalid.
  const auto stab = Stabilization({{10, 5, 0, 0, 1}, {10, 5, 0, 0, 1}, {10, 5, 0, 0, 0}, {10, 5, 0, 0, 1}});
  const auto path = store.Resolve(1, stab, 1.7);  // as 100 percent
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(store.Resolve(1, stab, 1.0), path);
  // Absolute x: 0.1, 0.2, 0.2, 0.3; radius 31 covers all four: mean 0.2.
  const std::vector<float> expectedX = {0.1f - 0.2f, 0.0f, 0.0f, 0.3f - 0.2f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(path->x[i], expectedX[i], 1e-6f) << i;
  EXPECT_NEAR(path->y[3], 0.3f - 0.2f, 1e-6f);  // 5 / 50 per valid frame

  const auto zero = store.Resolve(1, stab, -0.2);  // as 0 percent: all zeros
  EXPECT_EQ(store.Resolve(1, stab, 0.0), zero);
  EXPECT_EQ(zero->x, std::vector<float>(4, 0.0f));
  EXPECT_EQ(store.Resolve(1, stab, 0.496), store.Resolve(1, stab, 0.504));
  EXPECT_EQ(store.EntryCount(), 3u);
  EXPECT_EQ(store.Bytes(), 3u * (4 * sizeof(project::StabilizationSample) + 8 * sizeof(float)));
}

TEST(StabilizationPathStore, EdgeResults) {
  StabilizationPathStore store;
  EXPECT_EQ(store.Resolve(1, project::MediaStabilization{}, 0.5), nullptr);
  const auto one = store.Resolve(1, Stabilization({{3, 3, 0, 0, 1}}), 0.5);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->x, std::vector<float>{0.0f});
  const auto unsized = store.Resolve(1, Stabilization({{3, 3, 0, 0, 1}, {9, 1, 0, 0, 1}}, 0, 10), 0.5);
  EXPECT_EQ(unsized->x, std::vector<float>(2, 0.0f));
}

TEST(PathStoreKey, RoundsHalfAwayAndNeverOverflows) {
  EXPECT_EQ(PathStoreKey(123.5), 124);
  EXPECT_EQ(PathStoreKey(-123.5), -124);
  EXPECT_EQ(PathStoreKey(std::nan("")), 0);
  EXPECT_EQ(PathStoreKey(1e300), 9000000000000000000);
  EXPECT_EQ(PathStoreKey(-INFINITY), -9000000000000000000);
}

}  // namespace
}  // namespace mt::engine
