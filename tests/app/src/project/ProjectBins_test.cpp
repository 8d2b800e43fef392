#include <gtest/gtest.h>

#include "project/Project.h"

namespace mt::project {
namespace {

using Ids = std::vector<uint64_t>;

MediaItem Item(const char* path) {
  MediaItem item;
  item.path = path;
  return item;
}

std::vector<std::pair<int32_t, int32_t>> Positions(const Bin& bin) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& p : bin.freeformItems) out.emplace_back(p.x, p.y);
  return out;
}

const FreeformItemPlacement* PlacementOf(const Bin& bin, uint64_t id) {
  for (const auto& p : bin.freeformItems) {
    if (p.itemId == id) return &p;
  }
  return nullptr;
}

TEST(ProjectBinsTest, AddBinUnderParentOrRoot) {
  Project project;
  Bin* bin = project.AddBin(L"", 555);  // unknown parent -> root; empty names are allowed
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(bin->id, 2u);
  EXPECT_EQ(bin->parentId, 1u);
  const uint64_t outer = bin->id;
  Bin* inner = project.AddBin(L"Inner", outer);
  EXPECT_EQ(inner->parentId, outer);
  EXPECT_EQ(project.FindBin(outer)->childBinIds, (Ids{inner->id}));
  EXPECT_EQ(project.Bins()[0].childBinIds, (Ids{outer}));
  EXPECT_TRUE(project.Modified());
}

TEST(ProjectBinsTest, RenameBin) {
  Project project;
  const uint64_t id = project.AddBin(L"A", 0)->id;
  const Project snapshot = project;
  EXPECT_FALSE(project.RenameBin(id, L""));
  EXPECT_EQ(&project.Bins(), &snapshot.Bins());  // an empty name detaches nothing
  EXPECT_FALSE(project.RenameBin(id, L"A"));
  EXPECT_FALSE(project.RenameBin(999, L"B"));
  EXPECT_TRUE(project.RenameBin(id, L"B"));
  EXPECT_EQ(snapshot.FindBin(id)->name, L"A");
}

TEST(ProjectBinsTest, MoveMediaAndSequencesBetweenBins) {
  Project project;
  const uint64_t bin = project.AddBin(L"Bin", 0)->id;
  const uint64_t media = project.AddMedia(Item("/a"), 0)->id;
  const uint64_t sequence = project.CreateSequence(L"S", {25, 1}, 1, 1, 48000, SequenceKind::Timeline, 0)->Id();

  EXPECT_FALSE(project.MoveMediaToBin(media, 1));  // already there
  EXPECT_FALSE(project.MoveMediaToBin(999, bin));
  EXPECT_FALSE(project.MoveMediaToBin(media, 999));
  ASSERT_TRUE(project.MoveMediaToBin(media, bin));
  EXPECT_TRUE(project.Bins()[0].mediaIds.empty());
  EXPECT_EQ(project.FindBin(bin)->mediaIds, (Ids{media}));
  EXPECT_EQ(PlacementOf(*project.FindBin(1), media), nullptr);
  EXPECT_NE(PlacementOf(*project.FindBin(bin), media), nullptr);

  EXPECT_FALSE(project.MoveSequenceToBin(sequence, 1));
  EXPECT_FALSE(project.MoveSequenceToBin(999, bin));
  ASSERT_TRUE(project.MoveSequenceToBin(sequence, bin));
  EXPECT_EQ(project.FindBin(bin)->sequenceIds, (Ids{sequence}));
  EXPECT_EQ(project.FindBin(bin)->iconOrder, (Ids{sequence, media}));
}

TEST(ProjectBinsTest, MoveMediaOutOfEveryBinThatListedIt) {
  // A damaged document may list an item twice; moving it cleans every listing.
  Project project;
  const uint64_t a = project.AddBin(L"A", 0)->id;
  const uint64_t b = project.AddBin(L"B", 0)->id;
  const uint64_t media = project.AddMedia(Item("/m"), a)->id;
  project.FindBin(1)->mediaIds.push_back(media);
  ASSERT_TRUE(project.MoveMediaToBin(media, b));
  EXPECT_TRUE(project.FindBin(a)->mediaIds.empty());
  EXPECT_TRUE(project.FindBin(1)->mediaIds.empty());
  EXPECT_EQ(project.FindBin(b)->mediaIds, (Ids{media}));
}

TEST(ProjectBinsTest, MoveBinToBin) {
  Project project;
  const uint64_t a = project.AddBin(L"A", 0)->id;
  const uint64_t b = project.AddBin(L"B", a)->id;
  const uint64_t c = project.AddBin(L"C", b)->id;
  const uint64_t d = project.AddBin(L"D", 0)->id;
  struct Case {
    const char* name;
    uint64_t bin;
    uint64_t target;
  };
  const Case refused[] = {
      {"root", 1, a},
      {"into itself", a, a},
      {"into a child", a, b},
      {"into a grandchild", a, c},
      {"into current parent", b, a},
      {"unknown bin", 999, a},
      {"unknown target", a, 999},
  };
  project.SetModified(false);
  for (const auto& r : refused) EXPECT_FALSE(project.MoveBinToBin(r.bin, r.target)) << r.name;
  EXPECT_FALSE(project.Modified());

  ASSERT_TRUE(project.MoveBinToBin(b, d));
  EXPECT_EQ(project.FindBin(b)->parentId, d);
  EXPECT_TRUE(project.FindBin(a)->childBinIds.empty());
  EXPECT_TRUE(project.FindBin(a)->iconOrder.empty());
  EXPECT_TRUE(project.FindBin(a)->freeformItems.empty());
  EXPECT_EQ(project.FindBin(d)->childBinIds, (Ids{b}));
  EXPECT_TRUE(project.MoveBinToBin(a, c));  // a is no longer above c
}

TEST(ProjectBinsTest, ReorderBinItems) {
  struct Case {
    const char* name;
    Ids order;
    Ids ids;
    uint64_t anchor;
    bool result;
    Ids expected;
  };
  // Items 10..13 stand for a, b, c, d.
  const Case cases[] = {
      {"block before anchor", {10, 11, 12, 13}, {12, 10}, 11, true, {10, 12, 11, 13}},
      {"block to the end", {13, 12, 11, 10}, {12, 10}, 0, true, {13, 11, 12, 10}},
      {"anchor among moving ids", {10, 11, 12, 13}, {12, 11}, 11, false, {10, 11, 12, 13}},
      {"anchor not in bin", {10, 11, 12, 13}, {12}, 99, false, {10, 11, 12, 13}},
      {"id not in bin", {10, 11, 12, 13}, {99}, 0, false, {10, 11, 12, 13}},
      {"repeated id", {10, 11, 12, 13}, {12, 12}, 0, false, {10, 11, 12, 13}},
      {"no ids", {10, 11, 12, 13}, {}, 0, false, {10, 11, 12, 13}},
      {"no change", {10, 11, 12, 13}, {13}, 0, false, {10, 11, 12, 13}},
  };
  for (const auto& c : cases) {
    Project project;
    for (uint64_t id = 10; id <= 13; ++id) {
      MediaItem item = Item("/x");
      item.id = id;
      project.AddMedia(item, 0);
    }
    project.FindBin(1)->iconOrder = c.order;
    project.SetModified(false);
    EXPECT_EQ(project.ReorderBinItems(1, c.ids, c.anchor), c.result) << c.name;
    EXPECT_EQ(project.Bins()[0].iconOrder, c.expected) << c.name;
    EXPECT_EQ(project.Bins()[0].manualIconOrder, c.result) << c.name;
    EXPECT_EQ(project.Modified(), c.result) << c.name;
  }
}

TEST(ProjectBinsTest, ReorderWithEmptyIconOrderStartsFromAutomaticOrder) {
  Project project;
  const uint64_t media = project.AddMedia(Item("/m"), 0)->id;
  const uint64_t bin = project.AddBin(L"B", 0)->id;
  project.FindBin(1)->iconOrder.clear();
  ASSERT_TRUE(project.ReorderBinItems(1, {bin}, 0));
  EXPECT_EQ(project.Bins()[0].iconOrder, (Ids{media, bin}));
}

class FreeformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path : {"/1", "/2", "/3", "/4", "/5"}) ids.push_back(project.AddMedia(Item(path), 0)->id);
    project.SetModified(false);
  }
  const Bin& Root() const { return project.Bins()[0]; }
  Project project;
  Ids ids;
};

TEST_F(FreeformTest, MoveItemsClampsAndPutsMovedLast) {
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[1], ids[0]}, 200000, -5));
  ASSERT_EQ(Root().freeformItems.size(), 5u);
  EXPECT_EQ(Root().freeformItems[3], (FreeformItemPlacement{ids[0], 100000, -5, FreeformItemSize::Medium}));
  EXPECT_EQ(Root().freeformItems[4], (FreeformItemPlacement{ids[1], 100000, -5, FreeformItemSize::Medium}));
  EXPECT_EQ(Root().freeformItems[0].itemId, ids[2]);
  EXPECT_TRUE(project.Modified());

  EXPECT_FALSE(project.MoveFreeformItems(1, {ids[0]}, 0, 0));
  EXPECT_FALSE(project.MoveFreeformItems(1, {}, 1, 1));
  EXPECT_FALSE(project.MoveFreeformItems(1, {ids[0], ids[0]}, 1, 1));
  EXPECT_FALSE(project.MoveFreeformItems(1, {999}, 1, 1));
  EXPECT_FALSE(project.MoveFreeformItems(999, {ids[0]}, 1, 1));
}

TEST_F(FreeformTest, SetItemSize) {
  EXPECT_TRUE(project.SetFreeformItemSize(1, {ids[0], ids[2]}, FreeformItemSize::Large));
  EXPECT_EQ(PlacementOf(Root(), ids[2])->size, FreeformItemSize::Large);
  EXPECT_FALSE(project.SetFreeformItemSize(1, {ids[0]}, FreeformItemSize::Large));  // no change
  // A request naming an unplaced id is refused before anything changes.
  EXPECT_FALSE(project.SetFreeformItemSize(1, {ids[0], 999}, FreeformItemSize::Small));
  EXPECT_EQ(PlacementOf(Root(), ids[0])->size, FreeformItemSize::Large);
  EXPECT_FALSE(project.SetFreeformItemSize(1, {ids[1], ids[1]}, FreeformItemSize::Small));
  EXPECT_FALSE(project.SetFreeformItemSize(1, {}, FreeformItemSize::Small));
}

TEST_F(FreeformTest, AlignToGridSnapsCoordinates) {
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[0]}, 8, -8));     // (8, -8)
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[1]}, -177, 24));  // (7, 24)
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[2]}, 99631, 0));  // (99999, 0)
  ASSERT_TRUE(project.AlignFreeformItemsToGrid(1, {ids[0], ids[1], ids[2]}));
  EXPECT_EQ(std::make_pair(PlacementOf(Root(), ids[0])->x, PlacementOf(Root(), ids[0])->y), std::make_pair(16, -16));
  EXPECT_EQ(std::make_pair(PlacementOf(Root(), ids[1])->x, PlacementOf(Root(), ids[1])->y), std::make_pair(0, 32));
  EXPECT_EQ(PlacementOf(Root(), ids[2])->x, 100000);
  EXPECT_EQ(PlacementOf(Root(), ids[3])->x, 552);  // not asked for

  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[0]}, 3, 0));  // (19, -16)
  EXPECT_FALSE(project.AlignFreeformItemsToGrid(1, {ids[0], 999}));
  EXPECT_EQ(PlacementOf(Root(), ids[0])->x, 19);  // refused before anything changed
  EXPECT_FALSE(project.AlignFreeformItemsToGrid(1, {ids[0], ids[0]}));
  ASSERT_TRUE(project.AlignFreeformItemsToGrid(1, {}));
  EXPECT_EQ(PlacementOf(Root(), ids[3])->x, 560);
  EXPECT_FALSE(project.AlignFreeformItemsToGrid(1, {}));  // everything on the grid now
}

TEST_F(FreeformTest, ResetToGridUsesNearSquareColumns) {
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[0]}, 50, 50));
  ASSERT_TRUE(project.ResetFreeformItemsToGrid(1, {}));
  // Placement order is now 2, 3, 4, 5, 1 (the moved one last); three columns.
  EXPECT_EQ(Positions(Root()),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {184, 0}, {368, 0}, {0, 136}, {184, 136}}));
  EXPECT_FALSE(project.ResetFreeformItemsToGrid(1, {}));

  // With chosen ids the origin is their snapped top-left corner.
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[3], ids[4]}, 1000, 1000));
  ASSERT_TRUE(project.ResetFreeformItemsToGrid(1, {ids[3], ids[4]}));
  const auto* a = PlacementOf(Root(), ids[3]);
  const auto* b = PlacementOf(Root(), ids[4]);
  EXPECT_EQ(std::abs(a->x - b->x), 184);
  EXPECT_EQ(a->y, b->y);
  EXPECT_EQ(std::min(a->x, b->x) % 16, 0);
  EXPECT_FALSE(project.ResetFreeformItemsToGrid(1, {ids[3], 999}));
}

TEST_F(FreeformTest, SaveRestoreAndDeleteLayouts) {
  EXPECT_FALSE(project.SaveFreeformLayout(1, L"   "));
  ASSERT_TRUE(project.SaveFreeformLayout(1, L"  A \t"));
  ASSERT_EQ(Root().freeformLayouts.size(), 1u);
  EXPECT_EQ(Root().freeformLayouts[0].name, L"A");
  EXPECT_EQ(Root().activeFreeformLayout, L"A");
  EXPECT_FALSE(project.SaveFreeformLayout(1, L"A"));  // unchanged

  const auto saved = Root().freeformItems;
  ASSERT_TRUE(project.MoveFreeformItems(1, {ids[0]}, 400, 400));
  const uint64_t added = project.AddMedia(Item("/6"), 0)->id;
  const FreeformItemPlacement addedPlacement = *PlacementOf(Root(), added);
  EXPECT_FALSE(project.RestoreFreeformLayout(1, L" A"));  // restore matches exactly
  ASSERT_TRUE(project.RestoreFreeformLayout(1, L"A"));
  ASSERT_EQ(Root().freeformItems.size(), 6u);
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(Root().freeformItems[i], saved[i]) << i;
  EXPECT_EQ(Root().freeformItems[5], addedPlacement);  // added since: kept, after the restored ones
  EXPECT_FALSE(project.RestoreFreeformLayout(1, L"A"));

  // A removed item is left out of the restored canvas.
  ASSERT_TRUE(project.SaveFreeformLayout(1, L"B"));
  ASSERT_TRUE(project.RemoveMedia(ids[1]));
  EXPECT_EQ(Root().freeformLayouts[1].items.size(), 5u);
  ASSERT_TRUE(project.DeleteFreeformLayout(1, L"B"));
  EXPECT_TRUE(Root().activeFreeformLayout.empty());
  EXPECT_FALSE(project.DeleteFreeformLayout(1, L"B"));
  EXPECT_EQ(Root().freeformLayouts.size(), 1u);
}

TEST(ProjectBinsTest, CanvasOperationsOnUnlaidBinPlaceItemsFirst) {
  Project project;
  const uint64_t a = project.AddMedia(Item("/a"), 0)->id;
  const uint64_t b = project.AddMedia(Item("/b"), 0)->id;
  project.FindBin(1)->freeformItems.clear();
  ASSERT_TRUE(project.MoveFreeformItems(1, {b}, 16, 0));
  EXPECT_EQ(*PlacementOf(project.Bins()[0], a), (FreeformItemPlacement{a, 0, 0, FreeformItemSize::Medium}));
  EXPECT_EQ(*PlacementOf(project.Bins()[0], b), (FreeformItemPlacement{b, 200, 0, FreeformItemSize::Medium}));
}

}  // namespace
}  // namespace mt::project
