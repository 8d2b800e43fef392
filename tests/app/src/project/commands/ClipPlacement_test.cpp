#include "project/commands/ClipPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "app/src/project/CommandLaw.h"
#include "app/src/project/SequenceBuilder.h"
#include "app/src/project/TestProject.h"
#include "project/SequenceEdit.h"
#include "project/commands/Ripple.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr uint64_t kMedia = 10;

// V1 and V2 (sync-locked), A1 and A2 (A2 locked but sync-locked), each empty unless a
// test adds clips.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t v1 = 0, v2 = 0, a1 = 0, a2 = 0;

  explicit Fixture(const std::function<void(SequenceBuilder&, Fixture&)>& more = {}) {
    AddTestMedia(project, kMedia, "/media/a.mov");
    SequenceBuilder b;
    b.Video(L"V1");
    v1 = b.LastTrackId();
    if (more) more(b, *this);
    b.Video(L"V2");
    v2 = b.LastTrackId();
    b.Audio(L"A1");
    a1 = b.LastTrackId();
    b.Audio(L"A2");
    a2 = b.LastTrackId();
    b.TrackSettings().locked = true;
    seq = AddTestSequence(project, b.Build());
  }
  const Sequence& S(const Project& p) const { return *p.FindSequence(seq); }
};

Clip MediaClip(ClipKind kind, int64_t start, int64_t duration, int64_t sourceIn = 0) {
  Clip clip;
  clip.kind = kind;
  clip.sourceId = kMedia;
  clip.sourceIn = sourceIn;
  clip.sourceOut = sourceIn + duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  return clip;
}

std::vector<std::pair<int64_t, int64_t>> Spans(const Sequence& s, uint64_t trackId) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const Track::ClipPtr& c : s.FindTrack(trackId)->Clips()) spans.emplace_back(c->timelineStart, c->timelineDuration);
  return spans;
}

TEST(ClipPlacement, PlacementsOnOneTrackMayTouchButNotOverlap) {
  struct Case {
    const char* name;
    int64_t secondStart;
    LawOutcome outcome;
  } cases[] = {
      {"touching spans [0,10) and [10,20)", F(10), LawOutcome::Changes},
      {"overlapping spans [0,10) and [9,20)", F(9), LawOutcome::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (EditMode mode : {EditMode::Overwrite, EditMode::Insert}) {
      ExpectCommandLaw(
          f.project,
          [&](const Project&) {
            return AddClips(f.seq,
                            {{f.v1, MediaClip(ClipKind::Vuzer, 0, F(10))},
                             {f.v1, MediaClip(ClipKind::Vuzer, c.secondStart, F(10), F(10))}},
                            mode, false);
          },
          c.outcome, [&](const Project& after) {
            EXPECT_EQ(Spans(f.S(after), f.v1), (std::vector<std::pair<int64_t, int64_t>>{{0, F(10)}, {F(10), F(10)}}));
          });
    }
  }
}

TEST(ClipPlacement, RefusalsOfTheFactoryAndOfTheEdit) {
  Fixture f;
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr()> make;
    LawOutcome outcome;
  } cases[] = {
      {"empty list", [&] { return AddClips(f.seq, {}, EditMode::Insert, false); }, LawOutcome::Fails},
      {"track id 0 and not on a new track",
       [&] { return AddClip(f.seq, 0, MediaClip(ClipKind::Vuzer, 0, F(5)), EditMode::Insert); }, LawOutcome::Fails},
      {"zero duration", [&] { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, 0, 0), EditMode::Insert); },
       LawOutcome::Fails},
      {"new track without a request",
       [&] {
         return AddClips(f.seq, {{0, MediaClip(ClipKind::Vuzer, 0, F(5)), true, -1}}, EditMode::Insert, false);
       },
       LawOutcome::Fails},
      {"two new tracks of one kind without a list",
       [&] {
         NewTrackRequest request;
         request.kind = TrackKind::Audio;
         request.secondKind = TrackKind::Audio;
         request.withSecond = true;
         return AddClips(f.seq, {{0, MediaClip(ClipKind::Audio, 0, F(5)), true, -1}}, EditMode::Insert, false, request);
       },
       LawOutcome::Fails},
      {"audio placement with a request for one video track",
       [&] {
         NewTrackRequest request;
         request.kind = TrackKind::Vuzer;
         return AddClips(f.seq, {{0, MediaClip(ClipKind::Audio, 0, F(5)), true, -1}}, EditMode::Insert, false, request);
       },
       LawOutcome::Fails},
      {"audio clip on a video track",
       [&] { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Audio, 0, F(5)), EditMode::Overwrite); },
       LawOutcome::Fails},
      {"clip kind past the table",
       [&] {
         Clip clip = MediaClip(ClipKind::Vuzer, 0, F(5));
         clip.kind = static_cast<ClipKind>(12);
         return AddClip(f.seq, f.v1, clip, EditMode::Overwrite);
       },
       LawOutcome::Fails},
      {"locked target track",
       [&] { return AddClip(f.seq, f.a2, MediaClip(ClipKind::Audio, 0, F(5)), EditMode::Overwrite); },
       LawOutcome::Fails},
      {"a sequence nested into itself",
       [&] {
         Clip clip = MediaClip(ClipKind::Nested, 0, F(5));
         clip.sourceId = f.seq;
         return AddClip(f.seq, f.v1, clip, EditMode::Overwrite);
       },
       LawOutcome::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(f.project, [&](const Project&) { return c.make(); }, c.outcome);
  }
}

TEST(ClipPlacement, InsertOpensOneGapOnTargetsAndUnlockedSyncLockedTracks) {
  // V1 and A2 have clips from 4 s; V2 has one too. Placing on V1 at 5 s and A1 at 7 s,
  // 2 s each, opens 4 s at 5 s on V1, A1 and V2 but not on the locked A2.
  Fixture f([](SequenceBuilder& b, Fixture&) { b.Clip(4 * kSecond, 4 * kSecond, 0, kMedia); });
  {
    Sequence* s = f.project.FindSequence(f.seq);
    Clip upper = MediaClip(ClipKind::Vuzer, 6 * kSecond, kSecond);
    upper.id = 902;
    ASSERT_TRUE(s->FindTrack(f.v2)->Insert(upper));
    Clip locked = MediaClip(ClipKind::Audio, 6 * kSecond, kSecond);
    locked.id = 900;
    ASSERT_TRUE(s->FindTrack(f.a2)->Insert(locked));
  }
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return AddClips(f.seq,
                        {{f.v1, MediaClip(ClipKind::Vuzer, 5 * kSecond, 2 * kSecond)},
                         {f.a1, MediaClip(ClipKind::Audio, 7 * kSecond, 2 * kSecond)}},
                        EditMode::Insert, false);
      },
      LawOutcome::Changes, [&](const Project& after) {
        const Sequence& s = f.S(after);
        using Spans_ = std::vector<std::pair<int64_t, int64_t>>;
        // The V1 clip straddled 5 s: its head stays, its tail moves right by 4 s.
        EXPECT_EQ(Spans(s, f.v1), (Spans_{{4 * kSecond, kSecond}, {5 * kSecond, 2 * kSecond}, {9 * kSecond, 3 * kSecond}}));
        EXPECT_EQ(Spans(s, f.v2), (Spans_{{10 * kSecond, kSecond}}));
        EXPECT_EQ(Spans(s, f.a1), (Spans_{{7 * kSecond, 2 * kSecond}}));
        EXPECT_EQ(Spans(s, f.a2), (Spans_{{6 * kSecond, kSecond}})) << "a locked track never ripples";
      });
}

TEST(ClipPlacement, SplitRightPiecesGetFreshIdsAndLinkGroupsFollowThePair) {
  struct Case {
    const char* name;
    bool splitBoth;
  } cases[] = {{"pair split together shares a new group", true}, {"lone right half is unlinked", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t videoClip = 0;
    Fixture f([&](SequenceBuilder& b, Fixture&) {
      b.Clip(0, F(20), 0, kMedia).Linked(77).With([](Clip& clip) { clip.effects.push_back(MakeEffect(EffectType::Transform, 5)); });
      videoClip = b.LastClipId();
    });
    {
      Sequence* s = f.project.FindSequence(f.seq);
      Clip sound = MediaClip(ClipKind::Audio, c.splitBoth ? 0 : F(12), c.splitBoth ? F(20) : F(8));
      sound.id = 901;
      sound.linkGroupId = 77;
      ASSERT_TRUE(s->FindTrack(f.a1)->Insert(sound));
    }
    Project project = f.project;
    ProjectCommandPtr command =
        AddClips(f.seq, {{f.v1, MediaClip(ClipKind::Vuzer, F(10), F(2))}, {f.a1, MediaClip(ClipKind::Audio, F(10), F(2))}},
                 EditMode::Insert, false);
    ASSERT_TRUE(command->Apply(project));
    const Sequence& s = f.S(project);
    const Track& v1 = *s.FindTrack(f.v1);
    const Track& a1 = *s.FindTrack(f.a1);
    ASSERT_EQ(v1.ClipCount(), 3u);
    const Clip& right = *v1.Clips()[2];
    EXPECT_EQ(right.timelineStart, F(12));
    EXPECT_NE(right.id, videoClip);
    ASSERT_EQ(right.effects.size(), 1u);
    EXPECT_NE(right.effects[0].id, 5u) << "the right piece's effects get fresh ids";
    EXPECT_EQ(v1.Clips()[0]->linkGroupId, 77u) << "left halves keep their group";
    if (c.splitBoth) {
      const Clip& soundRight = *a1.Clips()[2];
      EXPECT_NE(right.linkGroupId, 0u);
      EXPECT_NE(right.linkGroupId, 77u);
      EXPECT_EQ(soundRight.linkGroupId, right.linkGroupId);
    } else {
      EXPECT_EQ(right.linkGroupId, 0u);
    }
  }
}

TEST(ClipPlacement, LinkingRules) {
  Fixture f;
  const auto place = [&](std::vector<ClipPlacement> placements, bool sameSource, bool all) {
    Project project = f.project;
    const uint64_t counter = project.IdCounter();
    ProjectCommandPtr command = AddClips(f.seq, std::move(placements), EditMode::Overwrite, sameSource, {}, {}, all);
    EXPECT_TRUE(command->Apply(project));
    std::vector<uint64_t> groups;
    for (const Track* t : f.S(project).AllTracks()) {
      for (const auto& c : t->Clips()) groups.push_back(c->linkGroupId);
    }
    return std::make_pair(groups, project.IdCounter() - counter);
  };
  {
    SCOPED_TRACE("linkAll with one placement draws no group");
    auto [groups, drawn] = place({{f.v1, MediaClip(ClipKind::Vuzer, 0, F(5))}}, false, true);
    EXPECT_EQ(groups, std::vector<uint64_t>{0});
    EXPECT_EQ(drawn, 2u) << "the clip id and the overwrite remainder id only";
  }
  {
    SCOPED_TRACE("same source links picture and sound, not a third with another start");
    auto [groups, drawn] = place({{f.v1, MediaClip(ClipKind::Vuzer, 0, F(5))},
                                  {f.a1, MediaClip(ClipKind::Audio, 0, F(5))},
                                  {f.v2, MediaClip(ClipKind::Vuzer, F(1), F(5))}},
                                 true, false);
    // All-tracks order: V1, V2, A1, A2.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_NE(groups[0], 0u);
    EXPECT_EQ(groups[0], groups[2]);
    EXPECT_EQ(groups[1], 0u);
  }
}

TEST(ClipPlacement, LinkSetsDrawIdsInOrderOfFirstAppearance) {
  // Two link sets; whatever the hashing, the set met first draws the smaller id, on
  // every run.
  Fixture f;
  std::vector<ClipPlacement> placements = {{f.v1, MediaClip(ClipKind::Vuzer, F(50), F(5), F(50))},
                                           {f.v1, MediaClip(ClipKind::Vuzer, 0, F(5))},
                                           {f.a1, MediaClip(ClipKind::Audio, 0, F(5))},
                                           {f.a1, MediaClip(ClipKind::Audio, F(50), F(5), F(50))}};
  Project project = f.project;
  Sequence* s = project.FindSequence(f.seq);
  ASSERT_EQ(ApplyPlacements(project, *s, placements, EditMode::Overwrite, true, false),
            command_detail::EditResult::Changed);
  EXPECT_EQ(placements[0].clip.linkGroupId, placements[3].clip.linkGroupId);
  EXPECT_EQ(placements[1].clip.linkGroupId, placements[2].clip.linkGroupId);
  EXPECT_LT(placements[0].clip.linkGroupId, placements[1].clip.linkGroupId);
}

TEST(ClipPlacement, EmptyPlacementListHasNothingToDo) {
  Fixture f;
  Project project = f.project;
  std::vector<ClipPlacement> none;
  EXPECT_EQ(ApplyPlacements(project, *project.FindSequence(f.seq), none, EditMode::Insert, false, false),
            command_detail::EditResult::Unchanged);
}

TEST(ClipPlacement, OverwriteIntoALongClipKeepsTheHeadIdAndGivesTheTailANewOne) {
  uint64_t longClip = 0;
  Fixture f([&](SequenceBuilder& b, Fixture&) {
    b.Clip(0, F(30), 0, kMedia);
    longClip = b.LastClipId();
  });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, F(10), F(5)), EditMode::Overwrite); },
      LawOutcome::Changes, [&](const Project& after) {
        const Track& v1 = *f.S(after).FindTrack(f.v1);
        ASSERT_EQ(v1.ClipCount(), 3u);
        EXPECT_EQ(v1.Clips()[0]->id, longClip);
        EXPECT_EQ(v1.Clips()[0]->timelineDuration, F(10));
        EXPECT_NE(v1.Clips()[2]->id, longClip);
        EXPECT_EQ(v1.Clips()[2]->timelineStart, F(15));
        EXPECT_EQ(v1.Clips()[2]->sourceIn, F(15));
      });
}

TEST(ClipPlacement, StartsSnapDownToTheirFrameAndExtremeTimesFail) {
  Fixture f;
  ExpectCommandLaw(
      f.project,
      [&](const Project&) { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, F(3) + F(1) / 2, F(4)), EditMode::Insert); },
      LawOutcome::Changes, [&](const Project& after) {
        EXPECT_EQ(Spans(f.S(after), f.v1), (std::vector<std::pair<int64_t, int64_t>>{{F(3), F(4)}}));
      });
  // Automation can ask for a start whose end passes the largest tick: the placement
  // must fail instead of wrapping the end around.
  const int64_t lateFrame = zk::SnapToFrame(std::numeric_limits<int64_t>::max() - F(2), {25, 1});
  for (EditMode mode : {EditMode::Overwrite, EditMode::Insert}) {
    ExpectCommandLaw(
        f.project, [&](const Project&) { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, lateFrame, F(10)), mode); },
        LawOutcome::Fails);
  }
  // Inserting before a clip that already sits near the end would push it past the end.
  Fixture late([&](SequenceBuilder& b, Fixture&) { b.Clip(lateFrame - F(4), F(2), 0, kMedia); });
  ExpectCommandLaw(
      late.project, [&](const Project&) { return AddClip(late.seq, late.v1, MediaClip(ClipKind::Vuzer, 0, F(10)), EditMode::Insert); },
      LawOutcome::Fails);
}

TEST(ClipPlacement, StillImagesAreFittedOrCentredAndPlacedClipsKeepTheirPosition) {
  Project base;
  MediaItem still = testing::TestMedia(kMedia, "/media/still.png");
  still.stillImage = true;
  still.width = 960;
  still.height = 540;
  base.AddMedia(still, 0);
  SequenceBuilder b;
  b.Video(L"V1");
  const uint64_t v1 = b.LastTrackId();
  const uint64_t seq = AddTestSequence(base, b.Build());

  struct Case {
    const char* name;
    ScaleMode mode;
    double positionX;  // 0 = not positioned
    double expectScale, expectAnchorX, expectPositionX;
  } cases[] = {
      {"scale mode none is fitted", ScaleMode::None, 0, 200, 480, 960},
      {"other scale modes are centred with the anchor at the image centre", ScaleMode::AspectFit, 0, 100, 480, 960},
      {"a positioned clip keeps its motion", ScaleMode::None, 12, 100, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip = MediaClip(ClipKind::Vuzer, 0, F(5));
    clip.motion.scaleMode = c.mode;
    clip.motion.positionX.constant = c.positionX;
    ExpectCommandLaw(base, [&](const Project&) { return AddClip(seq, v1, clip, EditMode::Overwrite); },
                     LawOutcome::Changes, [&](const Project& after) {
                       const Clip& placed = *after.FindSequence(seq)->FindTrack(v1)->Clips()[0];
                       EXPECT_DOUBLE_EQ(placed.motion.scale.constant, c.expectScale);
                       EXPECT_DOUBLE_EQ(placed.motion.anchorX.constant, c.expectAnchorX);
                       EXPECT_DOUBLE_EQ(placed.motion.positionX.constant, c.expectPositionX);
                     });
  }
}

TEST(ClipPlacement, NewTracksAreCreatedAtTheirIndexBeforePlacing) {
  Fixture f;
  NewTrackRequest request;
  request.tracks = {{TrackKind::Audio, 0}, {TrackKind::Vuzer, 99}};
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return AddClips(f.seq,
                        {{0, MediaClip(ClipKind::Audio, 0, F(5)), true, 0}, {0, MediaClip(ClipKind::Vuzer, 0, F(5)), true, 1}},
                        EditMode::Overwrite, true, request);
      },
      LawOutcome::Changes, [&](const Project& after) {
        const Sequence& s = f.S(after);
        const std::vector<Track>& audio = s.TracksOfKind(TrackKind::Audio);
        ASSERT_EQ(audio.size(), 3u);
        EXPECT_EQ(audio[0].Read().name, L"A3") << "named after the count, not renumbered after the move";
        EXPECT_EQ(audio[0].ClipCount(), 1u);
        const std::vector<Track>& video = s.TracksOfKind(TrackKind::Vuzer);
        ASSERT_EQ(video.size(), 3u);
        EXPECT_EQ(video[2].Read().name, L"V3") << "an index past the end appends";
        EXPECT_EQ(video[2].ClipCount(), 1u);
        EXPECT_NE(video[2].Clips()[0]->linkGroupId, 0u);
        EXPECT_EQ(video[2].Clips()[0]->linkGroupId, audio[0].Clips()[0]->linkGroupId);
      });
  NewTrackRequest label;
  ProjectCommandPtr command = AddClips(f.seq, {{0, MediaClip(ClipKind::Vuzer, 0, F(5)), true, -1}}, EditMode::Insert, false, label);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->Label(), L"Add Track and Clip");
  EXPECT_EQ(AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, 0, F(5)), EditMode::Insert)->Label(), L"Insert");
  EXPECT_EQ(AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, 0, F(5)), static_cast<EditMode>(7))->Label(), L"Overwrite");
}

}  // namespace
}  // namespace mt::project::commands
