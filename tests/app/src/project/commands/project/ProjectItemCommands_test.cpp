#include "project/commands/project/ProjectItemCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "project/commands/project/FreeformCommands.h"
#include "project/commands/timeline/MarkerCommands.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::TestMedia;

// Root: media a, sequences s1 and s2, folder B. B holds media u (used by clips of s1 and
// s2; in s2 on a locked track when `lockedUse`) and folder C.
struct Fixture {
  Project project;
  uint64_t root = 0, b = 0, c = 0;
  uint64_t a = 10, u = 11;
  uint64_t s1 = 0, s2 = 0;
};

Fixture Make(bool lockedUse) {
  Fixture f;
  f.root = f.project.Bins().front().id;
  f.b = f.project.AddBin(L"B", 0)->id;
  f.c = f.project.AddBin(L"C", f.b)->id;
  AddTestMedia(f.project, f.a, "/media/a.mov");
  AddTestMedia(f.project, f.u, "/media/u.mov", f.b);
  SequenceBuilder one(zk::Rational{25, 1}, 1000);
  one.Video(L"V1").Clip(0, F(10), 0, f.a).Clip(F(10), F(10), 0, f.u);
  f.s1 = AddTestSequence(f.project, one.Build());
  SequenceBuilder two(zk::Rational{25, 1}, 2000);
  two.Video(L"V1").Clip(0, F(10), 0, f.u);
  two.TrackSettings().locked = lockedUse;
  f.s2 = AddTestSequence(f.project, two.Build());
  return f;
}

Fixture MakeFixture() {
  return Make(false);
}
Fixture MakeLockedFixture() {
  return Make(true);
}

std::vector<uint64_t> IconOrder(const Project& p, uint64_t binId) {
  return p.FindBin(binId)->iconOrder;
}

using Case = FixtureCommandCase<Fixture>;

TEST(ProjectItemCommands, CleaningNames) {
  EXPECT_EQ(CleanProjectItemName(L"  Shots\t"), L"Shots");
  EXPECT_EQ(CleanProjectItemName(L"a  b"), L"a  b");
  EXPECT_EQ(CleanProjectItemName(L" \t\n "), L"");
  EXPECT_EQ(CreateBin(0, L" \t\n"), nullptr);
  EXPECT_EQ(RenameBin(5, L"  "), nullptr);
  EXPECT_EQ(AddMedia({}, 0), nullptr);
  EXPECT_EQ(RemoveProjectItems({}, {}, {}), nullptr);
  EXPECT_EQ(ReorderProjectItems(1, {}, 0), nullptr);
  EXPECT_EQ(RemoveProjectItems({10}, {}, {})->Label(), L"Delete Project Item");
  EXPECT_EQ(RemoveProjectItems({10}, {}, {4})->Label(), L"Delete Project Items");
  MediaItem font = TestMedia(0, "/fonts/x.ttf");
  font.fontFamilies = {L"X"};
  EXPECT_TRUE(AddMedia({font}, 0)->AffectsDerivedOutput());
  EXPECT_FALSE(AddMedia({TestMedia(0, "/m/x.mov")}, 0)->AffectsDerivedOutput());
}

TEST(ProjectItemCommands, ImportRemoveCreateRenameMoveAndReorder) {
  const std::vector<Case> cases = {
      {"the same file twice is one media item",
       [](const Fixture& f) {
         return AddMedia({TestMedia(0, "/m/new.mov"), TestMedia(0, "/m/new.mov")}, f.c);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(p.Media().size(), 3u);
         EXPECT_EQ(p.FindBin(f.c)->mediaIds.size(), 1u);
       }},
      {"every path already imported", [](const Fixture&) { return AddMedia({TestMedia(0, "/media/a.mov")}, 0); },
       LawOutcome::Fails},
      {"into a folder that does not exist", [](const Fixture&) { return AddMedia({TestMedia(0, "/m/n.mov")}, 999); },
       LawOutcome::Fails},
      {"a folder with media used in two sequences goes with those clips",
       [](const Fixture& f) { return RemoveProjectItems({}, {}, {f.b}); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(p.FindBin(f.b), nullptr);
         EXPECT_EQ(p.FindBin(f.c), nullptr);
         EXPECT_EQ(p.FindMedia(f.u), nullptr);
         EXPECT_EQ(p.FindSequence(f.s1)->Read().videoTracks[0].ClipCount(), 1u);
         EXPECT_EQ(p.FindSequence(f.s2)->Read().videoTracks[0].ClipCount(), 0u);
       }},
      {"every sequence cannot go",
       [](const Fixture& f) {
         return RemoveProjectItems({}, {f.s1, f.s2}, {});
       },
       LawOutcome::Fails},
      {"a new folder under the root", [](const Fixture&) { return CreateBin(0, L"  Shots "); }, LawOutcome::Changes,
       [](const Fixture&, const Project& p) { EXPECT_EQ(p.Bins().back().name, L"Shots"); }},
      {"a new folder under a missing parent", [](const Fixture&) { return CreateBin(999, L"Shots"); },
       LawOutcome::Fails},
      {"renaming to the same name", [](const Fixture& f) { return RenameBin(f.b, L" B "); }, LawOutcome::Fails},
      {"renaming", [](const Fixture& f) { return RenameBin(f.b, L"Broll"); }, LawOutcome::Changes},
      {"a folder into its own child fails, moving nothing",
       [](const Fixture& f) { return MoveProjectItems({f.a}, {}, {f.b}, f.c); }, LawOutcome::Fails},
      {"everything already there", [](const Fixture& f) { return MoveProjectItems({f.u}, {}, {f.c}, f.b); },
       LawOutcome::NothingToDo},
      {"media and a sequence into a folder", [](const Fixture& f) { return MoveProjectItems({f.a}, {f.s1}, {}, f.c); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(p.FindBin(f.c)->mediaIds, std::vector<uint64_t>{f.a});
         EXPECT_EQ(p.FindBin(f.c)->sequenceIds, std::vector<uint64_t>{f.s1});
       }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);

  const std::vector<Case> locked = {
      {"media whose clip is on a locked track", [](const Fixture& f) { return RemoveMedia({f.u}); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach(locked, &MakeLockedFixture);
}

TEST(ProjectItemCommands, ReorderTwiceTheSecondFails) {
  Fixture f = MakeFixture();
  // The root's automatic order: folder B, the sequences, then media a.
  const uint64_t a = f.b, b = f.s1, c = f.s2, d = f.a;
  ASSERT_TRUE(ReorderProjectItems(f.root, {a}, 0)->Apply(f.project));  // b c d a
  ASSERT_TRUE(ReorderProjectItems(f.root, {a}, b)->Apply(f.project));  // a b c d, manual
  ASSERT_EQ(IconOrder(f.project, f.root), (std::vector<uint64_t>{a, b, c, d}));
  testing::ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return ReorderProjectItems(f.root, {b, c}, a);
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        EXPECT_EQ(IconOrder(p, f.root), (std::vector<uint64_t>{b, c, a, d}));
        EXPECT_TRUE(p.FindBin(f.root)->manualIconOrder);
      });
  ASSERT_TRUE(ReorderProjectItems(f.root, {b, c}, a)->Apply(f.project));
  testing::ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return ReorderProjectItems(f.root, {b, c}, a);
      },
      LawOutcome::Fails);
}

TEST(CommitPreparedProject, InstallsOnlyOverTheStateItWasPreparedFrom) {
  Fixture f = MakeFixture();
  const Project preparedFrom = f.project;
  Project prepared = f.project;
  ASSERT_NE(prepared.AddBin(L"Imported", 0), nullptr);
  EXPECT_EQ(CommitPreparedProject(L"", preparedFrom, prepared), nullptr);

  {
    SCOPED_TRACE("nothing happened in between: installed, undone and redone");
    testing::ExpectCommandLaw(
        f.project, [&](const Project&) { return CommitPreparedProject(L"Import Project", preparedFrom, prepared); },
        LawOutcome::Changes, [](const Project& after) { EXPECT_EQ(after.Bins().back().name, L"Imported"); });
  }
  {
    SCOPED_TRACE("an edit in between: refused, and the edit stays");
    ProjectCommandPtr meanwhile = RenameBin(f.b, L"Renamed meanwhile");
    ASSERT_TRUE(meanwhile->Apply(f.project));
    const Project live = f.project;
    ProjectCommandPtr commit = CommitPreparedProject(L"Import Project", preparedFrom, prepared);
    testing::ExpectRefusal(
        testing::RefusalOfApply(f.project, CommitPreparedProject(L"Import Project", preparedFrom, prepared)),
        RefusalCode::DocumentMovedOn);
    EXPECT_FALSE(commit->Apply(f.project));
    EXPECT_EQ(f.project, live);
    EXPECT_FALSE(commit->Revert(f.project)) << "never applied";
    EXPECT_EQ(f.project.FindBin(f.b)->name, L"Renamed meanwhile");
  }
  {
    SCOPED_TRACE("a detach that changed nothing does not count as moving on");
    Fixture g = MakeFixture();
    const Project from = g.project;
    Project made = g.project;
    made.AddBin(L"Imported", 0);
    ASSERT_NE(g.project.FindBin(g.b), nullptr);  // the mutable finder detaches the bins
    EXPECT_NE(g.project.DataIdentity(), from.DataIdentity());
    EXPECT_TRUE(CommitPreparedProject(L"Import Project", from, made)->Apply(g.project));
  }
  {
    SCOPED_TRACE("a sequence edit in between refuses as well");
    Fixture g = MakeFixture();
    const Project from = g.project;
    Project made = g.project;
    made.AddBin(L"Imported", 0);
    Marker marker;
    marker.time = F(3);
    ASSERT_TRUE(AddMarker(g.s1, marker)->Apply(g.project));
    EXPECT_FALSE(CommitPreparedProject(L"Import Project", from, made)->Apply(g.project));
  }
}

// Root bin with seven media items and no canvas yet.
struct CanvasFixture {
  Project project;
  uint64_t root = 0;
  std::vector<uint64_t> items;
};

CanvasFixture MakeCanvas() {
  CanvasFixture f;
  f.root = f.project.Bins().front().id;
  for (uint64_t id = 10; id < 17; ++id) {
    f.items.push_back(AddTestMedia(f.project, id, "/media/" + std::to_string(id) + ".mov"));
  }
  f.project.FindBin(f.root)->freeformItems.clear();
  return f;
}

std::vector<std::pair<int32_t, int32_t>> Positions(const Project& p, uint64_t binId) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const FreeformItemPlacement& placement : p.FindBin(binId)->freeformItems) {
    out.emplace_back(placement.x, placement.y);
  }
  return out;
}

using CanvasCase = FixtureCommandCase<CanvasFixture>;

TEST(FreeformCommands, GridAlignMoveAndLayouts) {
  const std::vector<CanvasCase> cases = {
      {"seven items laid out five to a row, then one moved",
       [](const CanvasFixture& f) { return MoveFreeformItems(f.root, {f.items[0]}, 0, 8); }, LawOutcome::Changes,
       [](const CanvasFixture& f, const Project& p) {
         EXPECT_EQ(Positions(p, f.root), (std::vector<std::pair<int32_t, int32_t>>{
                                             {184, 0}, {368, 0}, {552, 0}, {736, 0}, {0, 136}, {184, 136}, {0, 8}}));
       }},
      {"aligning the fresh grid: halves of 16 go up",
       [](const CanvasFixture& f) { return AlignFreeformItemsToGrid(f.root, {}); }, LawOutcome::Changes,
       [](const CanvasFixture& f, const Project& p) {
         EXPECT_EQ(Positions(p, f.root), (std::vector<std::pair<int32_t, int32_t>>{
                                             {0, 0}, {192, 0}, {368, 0}, {560, 0}, {736, 0}, {0, 144}, {192, 144}}));
       }},
      {"a layout saved", [](const CanvasFixture& f) { return SaveFreeformLayout(f.root, L" Mine "); },
       LawOutcome::Changes,
       [](const CanvasFixture& f, const Project& p) { EXPECT_EQ(p.FindBin(f.root)->activeFreeformLayout, L"Mine"); }},
      {"restoring a layout never saved", [](const CanvasFixture& f) { return RestoreFreeformLayout(f.root, L"Mine"); },
       LawOutcome::Fails},
      {"a size for an item twice",
       [](const CanvasFixture& f) {
         return SetFreeformItemSize(f.root, {f.items[1], f.items[1]}, FreeformItemSize::Large);
       },
       LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeCanvas);
  EXPECT_EQ(MoveFreeformItems(1, {2}, 0, 0), nullptr);
  EXPECT_EQ(SaveFreeformLayout(1, L""), nullptr);
}

TEST(FreeformCommands, AlignRoundsHalvesAwayFromZero) {
  CanvasFixture f = MakeCanvas();
  // Items 0..2 at (24, 0), (23 + 184, 0) and (-24, 0) after these moves.
  ASSERT_TRUE(MoveFreeformItems(f.root, {f.items[0]}, 24, 0)->Apply(f.project));
  ASSERT_TRUE(MoveFreeformItems(f.root, {f.items[1]}, -161, 0)->Apply(f.project));
  ASSERT_TRUE(MoveFreeformItems(f.root, {f.items[2]}, -392, 0)->Apply(f.project));
  testing::ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return AlignFreeformItemsToGrid(f.root, {f.items[0], f.items[1], f.items[2]});
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        std::vector<int32_t> xs;
        for (uint64_t id : {f.items[0], f.items[1], f.items[2]}) {
          for (const FreeformItemPlacement& placement : p.FindBin(f.root)->freeformItems) {
            if (placement.itemId == id) xs.push_back(placement.x);
          }
        }
        EXPECT_EQ(xs, (std::vector<int32_t>{32, 16, -32}));
      });
  ASSERT_TRUE(AlignFreeformItemsToGrid(f.root, {})->Apply(f.project));
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return AlignFreeformItemsToGrid(f.root, {}); }, LawOutcome::Fails);
}

}  // namespace
}  // namespace mt::project::commands
