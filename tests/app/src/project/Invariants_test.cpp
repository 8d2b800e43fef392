#include <gtest/gtest.h>

#include <functional>

#include "project/Project.h"
#include "support/GraphicFixtures.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using testing::F;

struct Base {
  Project project;
  uint64_t childBin = 0;
  uint64_t sequence = 0;
  uint64_t other = 0;
  uint64_t videoTrack = 0;
};

// Root bin with media 10 and the sequences; a child bin with media 101. The sequence has
// one picture clip of media 10; `other` is an empty second sequence.
Base MakeBase() {
  Base b;
  testing::AddTestMedia(b.project, 10, "/media/a.mov");
  b.childBin = b.project.AddBin(L"Child", 0)->id;
  testing::AddTestMedia(b.project, 101, "/media/b.mov", b.childBin);
  testing::SequenceBuilder sb(zk::Rational{25, 1}, 1000);
  sb.Video(L"V1").Clip(0, F(10), 0, 10);
  b.videoTrack = sb.LastTrackId();
  sb.Audio(L"A1");
  b.sequence = testing::AddTestSequence(b.project, sb.Build());
  testing::SequenceBuilder ob(zk::Rational{25, 1}, 2000);
  ob.Video(L"V1");
  b.other = testing::AddTestSequence(b.project, ob.Build());
  return b;
}

Bin& BinAt(Project& p, size_t i) {
  return p.MutableBins()[i];
}

Clip ClipOf(ClipKind kind, uint64_t id, uint64_t source, int64_t start) {
  Clip clip;
  clip.id = id;
  clip.kind = kind;
  clip.sourceId = source;
  clip.sourceOut = F(5);
  clip.timelineStart = start;
  clip.timelineDuration = F(5);
  return clip;
}

void Place(Base& b, uint64_t sequenceId, TrackKind kind, Clip clip) {
  Sequence* s = b.project.FindSequence(sequenceId);
  Track* track = s->TracksOfKind(kind).empty() ? nullptr : &s->TracksOfKind(kind).front();
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(track->Insert(std::move(clip)));
}

TEST(ProjectInvariantsTest, TableOfDocuments) {
  struct Case {
    const char* name;
    std::function<void(Base&)> change;
    InvariantRule broken;  // None: the document holds
  };
  const Case cases[] = {
      {"the base document", [](Base&) {}, InvariantRule::None},
      {"no bins at all", [](Base& b) { b.project.MutableBins().clear(); }, InvariantRule::RootBin},
      {"a media item in no bin",
       [](Base& b) {
         b.project.AppendMediaForProjectIO(testing::TestMedia(50, "/media/c.mov"));
         b.project.NoteId(50);
       },
       InvariantRule::MediaInOneBin},
      {"a media item in two bins",
       [](Base& b) {
         BinAt(b.project, 1).mediaIds.push_back(10);
         BinAt(b.project, 1).iconOrder.clear();
         BinAt(b.project, 1).freeformItems.clear();
       },
       InvariantRule::MediaInOneBin},
      {"a bin listing one media item twice",
       [](Base& b) {
         Bin& child = BinAt(b.project, 1);
         child.mediaIds.push_back(101);
         child.iconOrder.clear();
         child.freeformItems.clear();
       },
       InvariantRule::BinMediaList},
      {"an icon order leaving out an item",
       [](Base& b) { BinAt(b.project, 1).iconOrder.clear(), BinAt(b.project, 1).manualIconOrder = true; },
       InvariantRule::BinLayout},
      {"an empty automatic icon order", [](Base& b) { BinAt(b.project, 1).iconOrder.clear(); }, InvariantRule::None},
      {"a manual empty icon order of an empty bin",
       [](Base& b) {
         Bin* bin = b.project.AddBin(L"Empty", 0);
         bin->iconOrder.clear();
         bin->manualIconOrder = true;
       },
       InvariantRule::None},
      {"a placement at the canvas edge",
       [](Base& b) {
         Bin& child = BinAt(b.project, 1);
         child.freeformItems = {{101, 100000, -100000, FreeformItemSize::Large}};
       },
       InvariantRule::None},
      {"a placement past the canvas edge",
       [](Base& b) {
         BinAt(b.project, 1).freeformItems = {{101, 100001, 0, FreeformItemSize::Small}};
       },
       InvariantRule::BinLayout},
      {"a placement of an unknown size",
       [](Base& b) {
         BinAt(b.project, 1).freeformItems = {{101, 0, 0, static_cast<FreeformItemSize>(3)}};
       },
       InvariantRule::BinLayout},
      {"a saved layout item of any size",
       [](Base& b) {
         BinAt(b.project, 1).freeformLayouts = {{L"Saved", {{101, 0, 0, static_cast<FreeformItemSize>(9)}}}};
       },
       InvariantRule::None},
      {"two layouts with one name",
       [](Base& b) {
         BinAt(b.project, 1).freeformLayouts = {{L"Saved", {}}, {L"Saved", {}}};
       },
       InvariantRule::BinLayout},
      {"an active layout that does not exist", [](Base& b) { BinAt(b.project, 1).activeFreeformLayout = L"Gone"; },
       InvariantRule::BinLayout},
      {"two bins naming each other as parent",
       [](Base& b) {
         const uint64_t second = b.project.AddBin(L"Second", b.childBin)->id;
         Bin& child = BinAt(b.project, 1);
         child.parentId = second;
         // Keep both listed as children so only the loop is wrong.
         Bin& root = BinAt(b.project, 0);
         std::erase(root.childBinIds, b.childBin);
         std::erase(root.iconOrder, b.childBin);
         std::erase_if(root.freeformItems, [&](const FreeformItemPlacement& p) { return p.itemId == b.childBin; });
         Bin& secondBin = BinAt(b.project, 2);
         secondBin.childBinIds.push_back(b.childBin);
         secondBin.iconOrder.clear();
         secondBin.freeformItems.clear();
       },
       InvariantRule::BinTree},
      {"a poster frame without a video stream",
       [](Base& b) {
         MediaItem* m = b.project.FindMedia(101);
         m->videoStreams = 0;
         m->posterFrame = 0;
       },
       InvariantRule::MediaPosterFrame},
      {"a poster frame at the duration",
       [](Base& b) {
         MediaItem* m = b.project.FindMedia(101);
         m->posterFrame = m->duration;
       },
       InvariantRule::MediaPosterFrame},
      {"a poster frame inside the media", [](Base& b) { b.project.FindMedia(101)->posterFrame = 5; },
       InvariantRule::None},
      {"an audio clip playing another sequence",
       [](Base& b) {
         Place(b, b.sequence, TrackKind::Audio, ClipOf(ClipKind::Audio, b.project.AllocateId(), b.other, 0));
       },
       InvariantRule::None},
      {"an audio clip playing its own sequence",
       [](Base& b) {
         Place(b, b.sequence, TrackKind::Audio, ClipOf(ClipKind::Audio, b.project.AllocateId(), b.sequence, 0));
       },
       InvariantRule::ClipSource},
      {"a nested clip of its own sequence",
       [](Base& b) {
         Place(b, b.sequence, TrackKind::Vuzer, ClipOf(ClipKind::Nested, b.project.AllocateId(), b.sequence, F(20)));
       },
       InvariantRule::ClipSource},
      {"a picture clip of a missing media item",
       [](Base& b) {
         Place(b, b.sequence, TrackKind::Vuzer, ClipOf(ClipKind::Vuzer, b.project.AllocateId(), 77, F(20)));
       },
       InvariantRule::ClipSource},
      {"a graphic clip without definitions",
       [](Base& b) {
         Place(b, b.sequence, TrackKind::Vuzer, ClipOf(ClipKind::Graphic, b.project.AllocateId(), 0, F(20)));
       },
       InvariantRule::GraphicClipDefinition},
      {"two definitions of one preset, version and source",
       [](Base& b) {
         GraphicDefinition d = support::ValidGraphicDefinition(b.project.AllocateId(), "lower-third");
         b.project.MutableGraphicDefinitions().push_back(d);
         d.id = b.project.AllocateId();
         b.project.MutableGraphicDefinitions().push_back(d);
       },
       InvariantRule::GraphicDefinitionUnique},
      {"two definitions of one preset in two versions",
       [](Base& b) {
         GraphicDefinition d = support::ValidGraphicDefinition(b.project.AllocateId(), "lower-third");
         b.project.MutableGraphicDefinitions().push_back(d);
         d.id = b.project.AllocateId();
         d.presetVersion = 2;
         b.project.MutableGraphicDefinitions().push_back(d);
       },
       InvariantRule::None},
      {"a graphic definition with a media item's id",
       [](Base& b) {
         GraphicDefinition d;
         d.id = 101;
         b.project.MutableGraphicDefinitions().push_back(d);
       },
       InvariantRule::GraphicDefinitionIds},
      {"an active sequence that does not exist", [](Base& b) { b.project.SetActiveSequenceId(99999); },
       InvariantRule::ActiveSequence},
      {"no active sequence", [](Base& b) { b.project.SetActiveSequenceId(0); }, InvariantRule::None},
      {"a sequence id above the counter",
       [](Base& b) {
         b.project.FindSequence(b.other)->Write().id = b.project.IdCounter() + 5;
         Bin& root = BinAt(b.project, 0);
         for (uint64_t& id : root.sequenceIds) id = id == b.other ? b.project.IdCounter() + 5 : id;
         root.iconOrder.clear();
         root.freeformItems.clear();
       },
       InvariantRule::IdCounter},
      {"a broken sequence (two clips with one id)",
       [](Base& b) {
         const uint64_t existing = std::as_const(b.project).FindSequence(b.sequence)->AllTracks()[0]->Clips()[0]->id;
         Place(b, b.sequence, TrackKind::Vuzer, ClipOf(ClipKind::Vuzer, existing, 10, F(20)));
       },
       InvariantRule::TrackClipIndex},  // the index holds one position per id
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Base b = MakeBase();
    ASSERT_TRUE(b.project.CheckInvariants());
    c.change(b);
    EXPECT_EQ(b.project.CheckInvariants(), c.broken == InvariantRule::None);
    EXPECT_STREQ(InvariantRuleName(b.project.BrokenInvariant()), InvariantRuleName(c.broken));
  }
}

TEST(ProjectInvariantsTest, AnEmptyProjectWithItsRootBinHolds) {
  EXPECT_TRUE(Project().CheckInvariants());
}

}  // namespace
}  // namespace mt::project
