#include "media/cache/IntermediateCache.h"

#include "framework/platform/FileIdentity.h"

#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using mt::media::IntermediateCache;
using State = IntermediateCache::AssetState;

fs::path WriteFile(const zk::test::TempDir& dir, const std::string& name, size_t bytes, char fill = 'x') {
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
  return path;
}

// Waits (with the tests' limit) until the maintenance thread applied a budget.
void WaitForResident(IntermediateCache& cache, uint64_t atMost) {
  const auto deadline = std::chrono::steady_clock::now() + zk::platform::testing::kWaitLimit;
  while (cache.GetStats().resident_bytes > atMost) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the budget was never applied";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(IntermediateCache, WarmedFileIsServedFromRam) {
  zk::test::TempDir dir("icache");
  const fs::path a = WriteFile(dir, "a.mov", 1000, 'a');
  IntermediateCache cache(4096);
  ASSERT_TRUE(cache.WarmFile(a, 0));
  EXPECT_TRUE(cache.Contains(a));
  State state = State::kNotHeld;
  auto bytes = cache.Acquire(a, &state);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(state, State::kResident);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string(1000, 'a'));
  EXPECT_TRUE(cache.WarmFile(a, 0)) << "already resident";
  EXPECT_EQ(cache.GetStats().entries, 1u);
}

TEST(IntermediateCache, LargerThanBudgetAndPartialWarm) {
  zk::test::TempDir dir("icache");
  const fs::path big = WriteFile(dir, "big.mov", 5000);
  IntermediateCache cache(4096);
  EXPECT_FALSE(cache.WarmFile(big, 0));
  EXPECT_EQ(cache.GetStats().entries, 0u);
  EXPECT_TRUE(cache.WarmFile(big, 1000)) << "a limited warm only reads the head";
  EXPECT_EQ(cache.GetStats().entries, 0u);
  EXPECT_FALSE(cache.WarmFile(dir / "missing.mov", 0));
  EXPECT_FALSE(cache.WarmFile(WriteFile(dir, "empty.mov", 0), 0));
}

TEST(IntermediateCache, LeaseOutlivesEvictionOnce) {
  zk::test::TempDir dir("icache");
  const fs::path a = WriteFile(dir, "a.mov", 3000, 'a');
  const fs::path b = WriteFile(dir, "b.mov", 3000, 'b');
  IntermediateCache cache(4096);
  ASSERT_TRUE(cache.WarmFile(a, 0));
  ASSERT_TRUE(cache.WarmFile(b, 0));  // evicts a
  State state = State::kNotHeld;
  auto bytes = cache.Acquire(a, &state);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(state, State::kLeased);
  EXPECT_EQ((*bytes)[0], 'a');
  EXPECT_FALSE(cache.Acquire(a, &state));
  EXPECT_EQ(state, State::kNotHeld);
}

TEST(IntermediateCache, ChangedFileIsNeverServedStale) {
  zk::test::TempDir dir("icache");
  const fs::path a = WriteFile(dir, "a.mov", 100, 'a');
  IntermediateCache cache(4096);
  ASSERT_TRUE(cache.WarmFile(a, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  WriteFile(dir, "a.mov", 120, 'b');
  EXPECT_FALSE(cache.Contains(a));
  EXPECT_FALSE(cache.Acquire(a, nullptr));
  EXPECT_EQ(cache.GetStats().entries, 1u) << "the old copy ages out";
}

TEST(IntermediateCache, ZeroBudgetEmptiesOnTheMaintenanceThread) {
  zk::test::TempDir dir("icache");
  const fs::path a = WriteFile(dir, "a.mov", 100);
  IntermediateCache cache(4096);
  ASSERT_TRUE(cache.WarmFile(a, 0));
  cache.SetBudgetBytes(0);
  EXPECT_EQ(cache.BudgetBytes(), 0u);
  WaitForResident(cache, 0);
  EXPECT_FALSE(cache.WarmFile(WriteFile(dir, "b.mov", 10), 0));
}

TEST(IntermediateCache, KeysCarryPathAndIdentity) {
  zk::platform::FileIdentity id;
  id.size = 10;
  id.modifiedNs = -5;
  id.changedNs = 7;
  EXPECT_EQ(IntermediateCache::Key("/a/./b.mov", id), L"/a/b.mov#10#-5#7");
  id.valid = true;
  id.device = 0xFFFFFFFF;  // a 32-bit device number is sign-extended
  id.fileId = L"1f";
  EXPECT_EQ(IntermediateCache::Key("/a/b.mov", id), L"/a/b.mov#10#-5#7#18446744073709551615#1f");
  EXPECT_EQ(IntermediateCache::PathKey("/a/../c.mov"), L"/c.mov");
}

}  // namespace
