#include "framework/platform/LruByteCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using zk::platform::Retention;
using Cache = zk::platform::LruByteCache<std::wstring, std::shared_ptr<const int>>;

std::shared_ptr<const int> V(int v) {
  return std::make_shared<const int>(v);
}

int ValueOf(Cache& cache, const std::wstring& key) {
  auto v = cache.Get(key);
  return v && *v ? **v : -1;
}

TEST(LruByteCache, PutLargerThanBudgetLeavesOldEntry) {
  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"a", V(1), 40, Retention::kNormal));
  EXPECT_FALSE(cache.Put(L"a", V(2), 101, Retention::kNormal));
  EXPECT_EQ(ValueOf(cache, L"a"), 1);
  EXPECT_FALSE(cache.Put(L"z", V(3), 0, Retention::kNormal));
}

TEST(LruByteCache, PutEvictsLeastRecentlyUsedToMakeRoom) {
  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"a", V(1), 40, Retention::kNormal));
  ASSERT_TRUE(cache.Put(L"b", V(2), 40, Retention::kNormal));
  ASSERT_TRUE(cache.Touch(L"a"));  // b is now the oldest
  ASSERT_TRUE(cache.Put(L"c", V(3), 40, Retention::kNormal));
  EXPECT_EQ(ValueOf(cache, L"b"), -1);
  EXPECT_EQ(ValueOf(cache, L"a"), 1);
  EXPECT_EQ(ValueOf(cache, L"c"), 3);
  const auto stats = cache.GetStats();
  EXPECT_EQ(stats.evictions, 1u);
  EXPECT_EQ(stats.resident_bytes, 80u);
  EXPECT_EQ(stats.hits, 2u);
  EXPECT_EQ(stats.misses, 1u);
}

TEST(LruByteCache, NormalRetentionIsSticky) {
  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"a", V(1), 10, Retention::kNormal));
  ASSERT_TRUE(cache.Put(L"a", V(2), 10, Retention::kSpeculative));
  const auto stats = cache.GetStats();
  EXPECT_EQ(stats.speculative_entries, 0u);
  EXPECT_EQ(stats.speculative_bytes, 0u);
  EXPECT_EQ(stats.resident_bytes, 10u);
}

TEST(LruByteCache, SpeculativeEntriesGoFirstEvenWhenNewer) {
  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"old-normal", V(1), 40, Retention::kNormal));
  ASSERT_TRUE(cache.Put(L"spec", V(2), 40, Retention::kSpeculative));
  ASSERT_TRUE(cache.Put(L"new", V(3), 40, Retention::kNormal));
  EXPECT_EQ(ValueOf(cache, L"spec"), -1);
  EXPECT_EQ(ValueOf(cache, L"old-normal"), 1);
  EXPECT_EQ(cache.GetStats().speculative_entries, 0u);
}

TEST(LruByteCache, ZeroBudgetStoresNothingAndEmptiesOnChange) {
  Cache zero(0);
  EXPECT_FALSE(zero.Put(L"a", V(1), 1, Retention::kNormal));
  EXPECT_FALSE(zero.TryReserve(1).has_value());

  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"a", V(1), 10, Retention::kNormal));
  cache.SetBudgetBytes(0);
  EXPECT_EQ(cache.GetStats().entries, 0u);
  EXPECT_EQ(cache.GetStats().evictions, 1u);
}

TEST(LruByteCache, LoweringBudgetEvictsOldestUntilItFits) {
  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"a", V(1), 30, Retention::kNormal));
  ASSERT_TRUE(cache.Put(L"b", V(2), 30, Retention::kNormal));
  ASSERT_TRUE(cache.Put(L"c", V(3), 30, Retention::kNormal));
  cache.SetBudgetBytes(60);
  EXPECT_EQ(ValueOf(cache, L"a"), -1);
  EXPECT_EQ(cache.GetStats().resident_bytes, 60u);
}

TEST(LruByteCache, ReservationTakesRoomUntilCommittedOrDropped) {
  Cache cache(100);
  auto reservation = cache.TryReserve(60);
  ASSERT_TRUE(reservation.has_value());
  EXPECT_FALSE(cache.Put(L"a", V(1), 50, Retention::kNormal));
  EXPECT_TRUE(cache.Put(L"b", V(2), 40, Retention::kNormal));
  EXPECT_TRUE(reservation->Commit(L"big", V(9), Retention::kNormal));
  auto stats = cache.GetStats();
  EXPECT_EQ(stats.reserved_bytes, 0u);
  EXPECT_EQ(stats.resident_bytes, 100u);
  EXPECT_EQ(ValueOf(cache, L"big"), 9);
  EXPECT_FALSE(reservation->Commit(L"again", V(1), Retention::kNormal)) << "a committed reservation is empty";

  {
    auto dropped = cache.TryReserve(30);  // evicts to make room
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(cache.GetStats().reserved_bytes, 30u);
  }
  EXPECT_EQ(cache.GetStats().reserved_bytes, 0u);
  EXPECT_FALSE(cache.TryReserve(101).has_value());
}

TEST(LruByteCache, ClearKeepsOutstandingReservation) {
  Cache cache(100);
  ASSERT_TRUE(cache.Put(L"a", V(1), 10, Retention::kNormal));
  {
    auto reservation = cache.TryReserve(50);
    ASSERT_TRUE(reservation.has_value());
    cache.Clear();
    auto stats = cache.GetStats();
    EXPECT_EQ(stats.reserved_bytes, 50u);
    EXPECT_EQ(stats.resident_bytes, 0u);
    EXPECT_EQ(stats.entries, 0u);
  }
  EXPECT_EQ(cache.GetStats().reserved_bytes, 0u);
}

TEST(LruByteCache, EvictedValueStaysAliveForItsHolder) {
  Cache cache(10);
  ASSERT_TRUE(cache.Put(L"a", V(7), 10, Retention::kNormal));
  auto held = cache.Get(L"a");
  ASSERT_TRUE(cache.Put(L"b", V(8), 10, Retention::kNormal));
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(**held, 7);
}

}  // namespace
