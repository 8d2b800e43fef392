#include "project/ItemRemoval.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "project/edit/ProjectEdit.h"
#include "support/CommandLaw.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

constexpr uint64_t kA = 100;  // root bin; used by S1 and S2
constexpr uint64_t kB = 101;  // bin X; sound of S1's transition and S1's audio clip
constexpr uint64_t kC = 102;  // bin Y; drawn by S1's visualization clip

struct Fixture {
  Project project;
  uint64_t x = 0, y = 0;  // bins: X under the root, Y under X
  uint64_t s1 = 0, s2 = 0, s3 = 0;
  uint64_t s1Video = 0, s1Audio = 0;
  uint64_t transition = 0;
};

// Root: media A, sequences S1 (active) and S3; X: media B; Y (in X): media C and S2.
// S1 V1: A [0,10) | A [10,20) with a transition whose sound is B, a visualization of C
// [20,30), S2 nested [30,40); S1 A1: B [0,10). S2 V1: A [0,10). S3 is empty.
Fixture MakeFixture() {
  Fixture f;
  Project& p = f.project;
  f.x = p.AddBin(L"X", 0)->id;
  f.y = p.AddBin(L"Y", f.x)->id;
  testing::AddTestMedia(p, kA, "/media/a.mov");
  testing::AddTestMedia(p, kB, "/media/b.wav", f.x);
  testing::AddTestMedia(p, kC, "/media/c.wav", f.y);

  SequenceBuilder b1(zk::Rational{25, 1}, 1000);
  b1.Video(L"V1").Clip(0, F(10), 0, kA).Clip(F(10), F(10), F(10), kA).Transition(F(10), F(4));
  f.s1Video = b1.LastTrackId();
  f.transition = b1.LastTransitionId();
  b1.Clip(F(20), F(10), 0, kC).With([](Clip& c) { c.kind = ClipKind::Visualization; });
  b1.Clip(F(30), F(10), 0, 3000).With([](Clip& c) {
    c.kind = ClipKind::Nested;
    c.MutableExtras().nestedSourceDuration = F(10);
  });
  b1.Audio(L"A1").Clip(0, F(10), 0, kB);
  f.s1Audio = b1.LastTrackId();
  Sequence s1 = b1.Build();
  s1.FindTrack(f.s1Video)->FindTransition(f.transition)->soundMediaId = kB;
  s1.FindTrack(f.s1Video)->FindTransition(f.transition)->soundId = "whoosh";
  f.s1 = testing::AddTestSequence(p, s1);

  SequenceBuilder b2(zk::Rational{25, 1}, 3000);
  b2.Video(L"V1").Clip(0, F(10), 0, kA);
  f.s2 = testing::AddTestSequence(p, b2.Build(), f.y);
  SequenceBuilder b3(zk::Rational{25, 1}, 2000);
  b3.Video(L"V1");
  f.s3 = testing::AddTestSequence(p, b3.Build());
  p.SetActiveSequenceId(f.s1);
  EXPECT_TRUE(p.SaveFreeformLayout(p.RootBin()->id, L"Saved"));
  EXPECT_TRUE(p.CheckInvariants());
  return f;
}

TEST(ItemRemovalTest, PreviewTable) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> prepare;
    std::function<std::vector<uint64_t>(const Fixture&)> media, sequences, bins;
    std::function<ProjectItemRemovalImpact(const Fixture&)> expected;
  };
  using Ids = std::vector<uint64_t>;
  auto none = [](const Fixture&) { return Ids{}; };
  const Case cases[] = {
      {"only the root bin", nullptr, none, none, [](const Fixture& f) { return Ids{f.project.RootBin()->id}; },
       [](const Fixture&) { return ProjectItemRemovalImpact{}; }},
      {"a bin takes its subtree; visualization clips count", nullptr, none, none,
       [](const Fixture& f) { return Ids{f.x}; },
       [](const Fixture& f) {
         ProjectItemRemovalImpact i;
         i.mediaIds = {kB, kC};
         i.sequenceIds = {f.s2};
         i.binIds = {f.x, f.y};
         i.requestedBinCount = 1;
         i.requestedBinsHoldItems = true;
         i.affectedClipCount = 4;  // transition sound, visualization, nested clip, audio clip
         return i;
       }},
      {"a bin and its descendant count twice, list once", nullptr, none, none,
       [](const Fixture& f) {
         return Ids{f.x, f.y, f.x, 999};
       },
       [](const Fixture& f) {
         ProjectItemRemovalImpact i;
         i.mediaIds = {kC, kB};
         i.sequenceIds = {f.s2};
         i.binIds = {f.y, f.x};
         i.requestedBinCount = 2;
         i.requestedBinsHoldItems = true;
         i.affectedClipCount = 4;
         return i;
       }},
      {"every sequence", nullptr, none,
       [](const Fixture& f) {
         return Ids{f.s1, f.s3};
       },
       [](const Fixture& f) { return Ids{f.y}; },
       [](const Fixture& f) {
         ProjectItemRemovalImpact i;
         i.mediaIds = {kC};
         i.sequenceIds = {f.s1, f.s3, f.s2};
         i.binIds = {f.y};
         i.requestedBinCount = 1;
         i.requestedBinsHoldItems = true;
         i.refusal = RemovalRefusal::LastSequence;
         return i;
       }},
      {"media on a locked track of a surviving sequence",
       [](Fixture& f) { f.project.FindSequence(f.s1)->FindTrack(f.s1Video)->Write().locked = true; },
       [](const Fixture&) { return Ids{kA}; }, none, none,
       [](const Fixture& f) {
         ProjectItemRemovalImpact i;
         i.mediaIds = {kA};
         i.affectedClipCount = 3;  // two in S1, one in S2: counting goes on
         i.refusal = RemovalRefusal::LockedTrack;
         i.refusalSequenceId = f.s1;
         i.refusalTrackId = f.s1Video;
         return i;
       }},
      {"the locked track goes with its sequence",
       [](Fixture& f) { f.project.FindSequence(f.s1)->FindTrack(f.s1Video)->Write().locked = true; },
       [](const Fixture&) {
         return Ids{kA, kA, 12345};
       },
       [](const Fixture& f) { return Ids{f.s1}; }, none,
       [](const Fixture& f) {
         ProjectItemRemovalImpact i;
         i.mediaIds = {kA};
         i.sequenceIds = {f.s1};
         i.affectedClipCount = 1;
         return i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    if (c.prepare) c.prepare(f);
    const ProjectItemRemovalImpact got = f.project.PreviewProjectItemRemoval(c.media(f), c.sequences(f), c.bins(f));
    const ProjectItemRemovalImpact want = c.expected(f);
    EXPECT_EQ(got.mediaIds, want.mediaIds);
    EXPECT_EQ(got.sequenceIds, want.sequenceIds);
    EXPECT_EQ(got.binIds, want.binIds);
    EXPECT_EQ(got.requestedBinCount, want.requestedBinCount);
    EXPECT_EQ(got.requestedBinsHoldItems, want.requestedBinsHoldItems);
    EXPECT_EQ(got.affectedClipCount, want.affectedClipCount);
    EXPECT_EQ(got.refusal, want.refusal);
    EXPECT_EQ(got.refusalSequenceId, want.refusalSequenceId);
    EXPECT_EQ(got.refusalTrackId, want.refusalTrackId);

    // The removal is all or nothing.
    const std::string before = testing::DumpProject(f.project);
    const bool removed = f.project.RemoveProjectItems(c.media(f), c.sequences(f), c.bins(f));
    const bool removable = want.refusal == RemovalRefusal::None &&
                           !(want.mediaIds.empty() && want.sequenceIds.empty() && want.binIds.empty());
    EXPECT_EQ(removed, removable);
    if (removed) {
      EXPECT_TRUE(f.project.CheckInvariants());
    } else {
      EXPECT_EQ(testing::DumpProject(f.project), before);
    }
  }
}

TEST(ItemRemovalTest, RemovingABinTakesEverythingThatUsesItsContent) {
  Fixture f = MakeFixture();
  ASSERT_TRUE(f.project.RemoveProjectItems({}, {}, {f.x}));
  const Project& p = f.project;
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(p.FindBin(f.x), nullptr);
  EXPECT_EQ(p.FindBin(f.y), nullptr);
  EXPECT_EQ(p.FindMedia(kB), nullptr);
  EXPECT_EQ(p.FindMedia(kC), nullptr);
  EXPECT_EQ(p.FindSequence(f.s2), nullptr);
  const Sequence& s1 = *p.FindSequence(f.s1);
  const Track& video = *s1.FindTrack(f.s1Video);
  ASSERT_EQ(video.ClipCount(), 2u);  // the visualization and nested clips are gone
  for (const Track::ClipPtr& clip : video.Clips()) EXPECT_EQ(clip->sourceId, kA);
  EXPECT_EQ(s1.FindTrack(f.s1Audio)->ClipCount(), 0u);
  // The transition stays, without its sound.
  const Transition* transition = video.FindTransition(f.transition);
  ASSERT_NE(transition, nullptr);
  EXPECT_EQ(transition->soundMediaId, 0u);
  EXPECT_TRUE(transition->soundId.empty());
  EXPECT_TRUE(p.CheckInvariants());
}

TEST(ItemRemovalTest, RemovingMediaAndTheActiveSequenceTidiesBinsAndActivation) {
  Fixture f = MakeFixture();
  ASSERT_TRUE(f.project.RemoveProjectItems({kA}, {f.s1}, {}));
  const Project& p = f.project;
  EXPECT_EQ(p.ActiveSequenceId(), p.Sequences().front().Id());
  const Bin& root = *p.RootBin();
  EXPECT_EQ(std::count(root.iconOrder.begin(), root.iconOrder.end(), kA), 0);
  for (const FreeformItemPlacement& item : root.freeformItems) EXPECT_NE(item.itemId, kA);
  ASSERT_EQ(root.freeformLayouts.size(), 1u);
  for (const FreeformItemPlacement& item : root.freeformLayouts[0].items) {
    EXPECT_NE(item.itemId, kA);
    EXPECT_NE(item.itemId, f.s1);
  }
  EXPECT_TRUE(p.FindSequence(f.s2)->AllTracks()[0]->Clips().empty());
  EXPECT_TRUE(p.CheckInvariants());
}

// Only clips that play a removed item go with it: a title that merely names the item as
// its font is neither counted nor removed.
TEST(ItemRemovalTest, ATitleNamingRemovedMediaIsNeitherCountedNorRemoved) {
  Fixture f = MakeFixture();
  Track& s3Video = *f.project.FindSequence(f.s3)->AllTracks().front();
  Clip title;
  title.id = f.project.AllocateId();
  title.kind = ClipKind::Title;
  title.MutableExtras().title.fontMediaId = kB;
  title.sourceOut = F(10);
  title.timelineDuration = F(10);
  ASSERT_TRUE(s3Video.Insert(title));
  s3Video.Write().locked = true;  // a counted clip here would refuse the removal
  ASSERT_TRUE(f.project.CheckInvariants());

  const ProjectItemRemovalImpact impact = f.project.PreviewProjectItemRemoval({kB}, {}, {});
  EXPECT_EQ(impact.affectedClipCount, 2u);  // S1's transition sound and S1's audio clip
  EXPECT_EQ(impact.refusal, RemovalRefusal::None);
  ASSERT_TRUE(f.project.RemoveProjectItems({kB}, {}, {}));
  const Track& after = *std::as_const(f.project).FindSequence(f.s3)->AllTracks().front();
  ASSERT_EQ(after.ClipCount(), 1u);
  EXPECT_EQ(after.Clips()[0]->Extras().title.fontMediaId, kB);
}

TEST(ItemRemovalTest, AProjectWithoutSequencesIsNeverRefusedAsLastSequence) {
  Project project;
  testing::AddTestMedia(project, kA, "/media/a.mov");
  const ProjectItemRemovalImpact impact = project.PreviewProjectItemRemoval({kA}, {}, {});
  EXPECT_EQ(impact.refusal, RemovalRefusal::None);
  EXPECT_EQ(impact.mediaIds, std::vector<uint64_t>{kA});
  ASSERT_TRUE(project.RemoveProjectItems({kA}, {}, {}));
  EXPECT_TRUE(project.Media().empty());
  EXPECT_TRUE(project.CheckInvariants());
  // Nothing removable left: refused, nothing changed.
  const std::string before = testing::DumpProject(project);
  EXPECT_FALSE(project.RemoveProjectItems({kA}, {}, {project.RootBin()->id}));
  EXPECT_EQ(testing::DumpProject(project), before);
}

TEST(ItemRemovalTest, RemovalInAProjectEditKeepsTheCommandLaw) {
  Fixture f = MakeFixture();
  const uint64_t x = f.x;
  testing::ExpectCommandLaw(
      f.project,
      [x](const Project&) {
        return std::make_unique<ProjectEdit>(
            L"Delete",
            [x](Project& p) { return p.RemoveProjectItems({}, {}, {x}) ? EditResult::Changed : EditResult::Failed; },
            true);
      },
      testing::LawOutcome::Changes);
}

}  // namespace
}  // namespace mt::project
