#include "engine/audio/LiveMixPatchBank.h"

#include "support/SyncHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using mt::engine::LiveMixPatchBank;
using mt::engine::OverlayScratch;

zk::Curve Keyed(size_t keys, double value) {
  zk::Curve curve;
  curve.constant = value;
  for (size_t k = 0; k < keys; ++k) curve.keys.push_back({static_cast<int64_t>(k) * 1000, value});
  return curve;
}

TEST(LiveMixPatchBankTest, PublishFindAndReplace) {
  LiveMixPatchBank bank;
  OverlayScratch scratch;
  EXPECT_EQ(bank.Find(5, &scratch), nullptr);
  ASSERT_TRUE(bank.Publish(5, zk::ConstantCurve(-6.0), zk::ConstantCurve(30.0), 100, 0));
  ASSERT_EQ(bank.Find(5, &scratch), &scratch);
  EXPECT_EQ(scratch.gain->constant, -6.0);
  EXPECT_EQ(scratch.pan->constant, 30.0);
  EXPECT_TRUE(scratch.hasFades);
  EXPECT_EQ(scratch.fadeIn, 100);
  // Publishing again reuses the slot and the reader sees the newer curves.
  ASSERT_TRUE(bank.Publish(5, Keyed(3, -12.0), zk::ConstantCurve(0.0), 0, 0));
  ASSERT_NE(bank.Find(5, &scratch), nullptr);
  EXPECT_EQ(scratch.gain->keys.size(), 3u);
  EXPECT_FALSE(scratch.hasFades);
  EXPECT_EQ(bank.OccupiedClipIds(nullptr), 1u);
}

TEST(LiveMixPatchBankTest, NinthClipWaitsForClearAll) {
  LiveMixPatchBank bank;
  for (uint64_t id = 1; id <= 8; ++id) ASSERT_TRUE(bank.Publish(id, {}, {}, 0, 0)) << id;
  EXPECT_FALSE(bank.Publish(9, {}, {}, 0, 0));
  uint64_t ids[8] = {};
  EXPECT_EQ(bank.OccupiedClipIds(ids), 8u);
  EXPECT_EQ(ids[7], 8u);
  EXPECT_TRUE(bank.HasSlot(8));
  bank.ClearAll();
  EXPECT_FALSE(bank.HasSlot(8));
  EXPECT_EQ(bank.OccupiedClipIds(nullptr), 0u);
  EXPECT_TRUE(bank.Publish(9, {}, {}, 0, 0));
}

TEST(LiveMixPatchBankTest, KeyBoundAndClipZero) {
  struct Case {
    const char* name;
    size_t gainKeys;
    bool applied;
  };
  const Case cases[] = {{"at the bound", 4000, true}, {"one past the bound", 4001, false}};
  for (const Case& c : cases) {
    LiveMixPatchBank bank;
    OverlayScratch scratch;
    ASSERT_TRUE(bank.Publish(3, Keyed(c.gainKeys, 1.0), {}, 0, 0)) << c.name;
    EXPECT_EQ(bank.Find(3, &scratch) != nullptr, c.applied) << c.name;
  }
  LiveMixPatchBank bank;
  OverlayScratch scratch;
  EXPECT_FALSE(bank.Publish(0, {}, {}, 0, 0));
  EXPECT_EQ(bank.Find(0, &scratch), nullptr);
  EXPECT_FALSE(bank.HasSlot(0));
}

// A writer republishes curves of changing length while a reader copies them: every patch
// the reader gets is whole (all keys, the constant and the fades from one publication),
// and under the address sanitizer no read touches freed or moved storage.
TEST(LiveMixPatchBankTest, ReaderAlwaysSeesWholePatchesWhileTheWriterRepublishes) {
  LiveMixPatchBank bank;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> seen{0};
  std::thread reader([&] {
    OverlayScratch scratch;
    while (!done.load(std::memory_order_acquire)) {
      const OverlayScratch* patch = bank.Find(1, &scratch);
      if (patch == nullptr) continue;
      const double generation = static_cast<double>(patch->fadeIn);
      bool whole = patch->gain->constant == generation && patch->pan->constant == -generation &&
                   patch->gain->keys.size() == static_cast<size_t>(patch->fadeIn % 300) + 1;
      for (const zk::Keyframe& key : patch->gain->keys) whole = whole && key.value == generation;
      if (!whole) torn.fetch_add(1);
      seen.fetch_add(1);
    }
  });
  for (int64_t generation = 1; generation <= 3000; ++generation) {
    const auto keys = static_cast<size_t>(generation % 300) + 1;
    ASSERT_TRUE(bank.Publish(1, Keyed(keys, static_cast<double>(generation)),
                             Keyed(keys % 7, -static_cast<double>(generation)), generation, 0));
    if (generation % 500 == 0) bank.ClearAll();
  }
  // A last patch stays until the reader has copied one, however late it started.
  ASSERT_TRUE(bank.Publish(1, Keyed(7, 6.0), Keyed(0, -6.0), 6, 0));
  EXPECT_TRUE(zk::platform::testing::WaitUntil([&] { return seen.load() > 0; }, "the reader to copy a patch"));
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(seen.load(), 0);
}

}  // namespace
