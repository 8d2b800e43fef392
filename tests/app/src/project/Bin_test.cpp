#include "project/Bin.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(BinTest, AutomaticIconOrderListsChildBinsThenSequencesThenMedia) {
  Bin bin;
  bin.mediaIds = {5, 6};
  bin.sequenceIds = {7};
  bin.childBinIds = {8};
  RebuildAutomaticIconOrder(bin);
  EXPECT_EQ(bin.iconOrder, (std::vector<uint64_t>{8, 7, 5, 6}));
}

TEST(BinTest, PlacingItemsFillsFiveColumnCells) {
  Bin bin;
  for (uint64_t id = 1; id <= 6; ++id) PlaceInBin(bin, BinItemList::Media, id);
  ASSERT_EQ(bin.freeformItems.size(), 6u);
  const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {184, 0}, {368, 0}, {552, 0}, {736, 0}, {0, 136}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(bin.freeformItems[i].itemId, i + 1);
    EXPECT_EQ(bin.freeformItems[i].x, expected[i].first) << i;
    EXPECT_EQ(bin.freeformItems[i].y, expected[i].second) << i;
    EXPECT_EQ(bin.freeformItems[i].size, FreeformItemSize::Medium);
  }
  EXPECT_EQ(bin.iconOrder, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
}

TEST(BinTest, SecondItemOnUnlaidCanvasPlacesBothItems) {
  // A bin read from a file may list items without any placement: the first addition
  // that makes two items lays out all of them, not just the new one.
  Bin bin;
  bin.mediaIds = {10};
  RebuildAutomaticIconOrder(bin);
  PlaceInBin(bin, BinItemList::Media, 11);
  ASSERT_EQ(bin.freeformItems.size(), 2u);
  EXPECT_EQ(bin.freeformItems[0], (FreeformItemPlacement{10, 0, 0, FreeformItemSize::Medium}));
  EXPECT_EQ(bin.freeformItems[1], (FreeformItemPlacement{11, 184, 0, FreeformItemSize::Medium}));
}

TEST(BinTest, ManualIconOrderAppendsInsteadOfRebuilding) {
  Bin bin;
  bin.mediaIds = {1, 2};
  bin.iconOrder = {2, 1};
  bin.manualIconOrder = true;
  PlaceInBin(bin, BinItemList::ChildBins, 3);
  EXPECT_EQ(bin.iconOrder, (std::vector<uint64_t>{2, 1, 3}));
  TakeOutOfBin(bin, BinItemList::Media, 2);
  EXPECT_EQ(bin.iconOrder, (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(bin.mediaIds, (std::vector<uint64_t>{1}));
}

TEST(BinTest, TakingOutRemovesEveryTraceIncludingSavedLayouts) {
  Bin bin;
  PlaceInBin(bin, BinItemList::Media, 1);
  PlaceInBin(bin, BinItemList::Sequences, 2);
  bin.mediaIds.push_back(1);  // a duplicate entry is removed too
  bin.freeformLayouts.push_back({L"A", bin.freeformItems});
  TakeOutOfBin(bin, BinItemList::Media, 1);
  EXPECT_TRUE(bin.mediaIds.empty());
  EXPECT_EQ(bin.iconOrder, (std::vector<uint64_t>{2}));
  ASSERT_EQ(bin.freeformItems.size(), 1u);
  EXPECT_EQ(bin.freeformItems[0].itemId, 2u);
  ASSERT_EQ(bin.freeformLayouts[0].items.size(), 1u);
  EXPECT_EQ(bin.freeformLayouts[0].items[0].itemId, 2u);
  EXPECT_FALSE(BinListsItem(bin, 1));
  EXPECT_TRUE(BinListsItem(bin, 2));
}

TEST(BinTest, EnsureCurrentKeepsPlacedItemsAndDropsStaleOnes) {
  Bin bin;
  bin.mediaIds = {1, 2, 3};
  bin.iconOrder = {3, 1, 2};
  bin.manualIconOrder = true;
  bin.freeformItems = {{9, 5, 5, FreeformItemSize::Small}, {1, -40, 70, FreeformItemSize::Large}};
  EnsureCurrentFreeformItems(bin);
  ASSERT_EQ(bin.freeformItems.size(), 3u);
  EXPECT_EQ(bin.freeformItems[0], (FreeformItemPlacement{1, -40, 70, FreeformItemSize::Large}));
  // New items follow the icon order and take the cells after the kept placements.
  EXPECT_EQ(bin.freeformItems[1], (FreeformItemPlacement{3, 184, 0, FreeformItemSize::Medium}));
  EXPECT_EQ(bin.freeformItems[2], (FreeformItemPlacement{2, 368, 0, FreeformItemSize::Medium}));
}

TEST(BinTest, SnapAndClampCoordinates) {
  struct Case {
    int32_t in;
    int32_t out;
  };
  const Case cases[] = {{8, 16},
                        {-8, -16},
                        {7, 0},
                        {-7, 0},
                        {24, 32},
                        {0, 0},
                        {16, 16},
                        {99999, 100000},
                        {-99999, -100000},
                        {2147483647, 100000},
                        {-2147483647 - 1, -100000}};
  for (const auto& c : cases) EXPECT_EQ(SnapFreeformCoordinate(c.in), c.out) << c.in;
  EXPECT_EQ(ClampFreeformCoordinate(100001), 100000);
  EXPECT_EQ(ClampFreeformCoordinate(-300000), -100000);
  EXPECT_EQ(ClampFreeformCoordinate(123), 123);
}

}  // namespace
}  // namespace mt::project
