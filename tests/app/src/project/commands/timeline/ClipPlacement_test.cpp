#include "project/commands/timeline/ClipPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "project/commands/timeline/Ripple.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::Spans;
using testing::SpansOf;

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
          c.outcome,
          [&](const Project& after) {
            EXPECT_EQ(SpansOf(f.S(after), f.v1), (Spans{{0, F(10)}, {F(10), F(10)}}));
          });
    }
  }
}

TEST(ClipPlacement, RefusalsOfTheFactoryAndOfTheEdit) {
  Fixture f;
  const auto onNewTrack = [](ClipKind kind) {
    return std::vector<ClipPlacement>{{0, MediaClip(kind, 0, F(5)), true, -1}};
  };
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(Refusal*)> make;
    LawOutcome outcome;
    RefusalCode refusal;
  } cases[] = {
      {"empty list",
       [&](Refusal* why) { return AddClips(f.seq, {}, EditMode::Insert, false, std::nullopt, {}, false, why); },
       LawOutcome::Fails, RefusalCode::NoClipsGiven},
      {"track id 0 and not on a new track",
       [&](Refusal* why) { return AddClip(f.seq, 0, MediaClip(ClipKind::Vuzer, 0, F(5)), EditMode::Insert, why); },
       LawOutcome::Fails, RefusalCode::NoDestinationTrack},
      {"zero duration",
       [&](Refusal* why) { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, 0, 0), EditMode::Insert, why); },
       LawOutcome::Fails, RefusalCode::ClipTooShort},
      {"new track without a request",
       [&](Refusal* why) {
         return AddClips(f.seq, onNewTrack(ClipKind::Vuzer), EditMode::Insert, false, std::nullopt, {}, false, why);
       },
       LawOutcome::Fails, RefusalCode::NewTrackRequestInvalid},
      {"two new tracks of one kind without a list",
       [&](Refusal* why) {
         NewTrackRequest request;
         request.kind = TrackKind::Audio;
         request.secondKind = TrackKind::Audio;
         request.withSecond = true;
         return AddClips(f.seq, onNewTrack(ClipKind::Audio), EditMode::Insert, false, request, {}, false, why);
       },
       LawOutcome::Fails, RefusalCode::NewTrackRequestInvalid},
      {"audio placement with a request for one video track",
       [&](Refusal* why) {
         NewTrackRequest request;
         request.kind = TrackKind::Vuzer;
         return AddClips(f.seq, onNewTrack(ClipKind::Audio), EditMode::Insert, false, request, {}, false, why);
       },
       LawOutcome::Fails, RefusalCode::TrackRefusesClip},
      {"audio clip on a video track",
       [&](Refusal* why) {
         return AddClip(f.seq, f.v1, MediaClip(ClipKind::Audio, 0, F(5)), EditMode::Overwrite, why);
       },
       LawOutcome::Fails, RefusalCode::TrackRefusesClip},
      {"clip kind past the table",
       [&](Refusal* why) {
         Clip clip = MediaClip(ClipKind::Vuzer, 0, F(5));
         clip.kind = static_cast<ClipKind>(12);
         return AddClip(f.seq, f.v1, clip, EditMode::Overwrite, why);
       },
       LawOutcome::Fails, RefusalCode::TrackRefusesClip},
      {"locked target track",
       [&](Refusal* why) {
         return AddClip(f.seq, f.a2, MediaClip(ClipKind::Audio, 0, F(5)), EditMode::Overwrite, why);
       },
       LawOutcome::Fails, RefusalCode::TrackLocked},
      {"a sequence nested into itself",
       [&](Refusal* why) {
         Clip clip = MediaClip(ClipKind::Nested, 0, F(5));
         clip.sourceId = f.seq;
         return AddClip(f.seq, f.v1, clip, EditMode::Overwrite, why);
       },
       LawOutcome::Fails, RefusalCode::NestingRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return c.make(nullptr); }, c.outcome);
    EXPECT_STREQ(RefusalKey(testing::RefusalOfCall(f.project, c.make).code), RefusalKey(c.refusal));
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
      LawOutcome::Changes,
      [&](const Project& after) {
        const Sequence& s = f.S(after);
        // The V1 clip straddled 5 s: its head stays, its tail moves right by 4 s.
        EXPECT_EQ(SpansOf(s, f.v1),
                  (Spans{{4 * kSecond, kSecond}, {5 * kSecond, 2 * kSecond}, {9 * kSecond, 3 * kSecond}}));
        EXPECT_EQ(SpansOf(s, f.v2), (Spans{{10 * kSecond, kSecond}}));
        EXPECT_EQ(SpansOf(s, f.a1), (Spans{{7 * kSecond, 2 * kSecond}}));
        EXPECT_EQ(SpansOf(s, f.a2), (Spans{{6 * kSecond, kSecond}})) << "a locked track never ripples";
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
      b.Clip(0, F(20), 0, kMedia).Linked(77).With([](Clip& clip) {
        clip.effects.push_back(MakeEffect(EffectType::Transform, 5));
      });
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
    ProjectCommandPtr command = AddClips(
        f.seq, {{f.v1, MediaClip(ClipKind::Vuzer, F(10), F(2))}, {f.a1, MediaClip(ClipKind::Audio, F(10), F(2))}},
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
  ASSERT_EQ(ApplyPlacements(project, *s, placements, EditMode::Overwrite, true, false), EditResult::Changed);
  EXPECT_EQ(placements[0].clip.linkGroupId, placements[3].clip.linkGroupId);
  EXPECT_EQ(placements[1].clip.linkGroupId, placements[2].clip.linkGroupId);
  EXPECT_LT(placements[0].clip.linkGroupId, placements[1].clip.linkGroupId);
}

TEST(ClipPlacement, EmptyPlacementListHasNothingToDo) {
  Fixture f;
  Project project = f.project;
  std::vector<ClipPlacement> none;
  EXPECT_EQ(ApplyPlacements(project, *project.FindSequence(f.seq), none, EditMode::Insert, false, false),
            EditResult::Unchanged);
}

TEST(ClipPlacement, OverwriteIntoALongClipKeepsTheHeadIdAndGivesTheTailANewOne) {
  uint64_t longClip = 0;
  Fixture f([&](SequenceBuilder& b, Fixture&) {
    b.Clip(0, F(30), 0, kMedia);
    longClip = b.LastClipId();
  });
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, F(10), F(5)), EditMode::Overwrite);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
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
      [&](const Project&) {
        return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, F(3) + F(1) / 2, F(4)), EditMode::Insert);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(SpansOf(f.S(after), f.v1), (Spans{{F(3), F(4)}}));
      });
  // Automation can ask for a start whose end passes the largest tick: the placement
  // must fail instead of wrapping the end around.
  const int64_t lateFrame = zk::SnapToFrame(std::numeric_limits<int64_t>::max() - F(2), {25, 1});
  for (EditMode mode : {EditMode::Overwrite, EditMode::Insert}) {
    ExpectCommandLaw(
        f.project,
        [&](const Project&) { return AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, lateFrame, F(10)), mode); },
        LawOutcome::Fails);
  }
  // Inserting before a clip that already sits near the end would push it past the end.
  Fixture late([&](SequenceBuilder& b, Fixture&) { b.Clip(lateFrame - F(4), F(2), 0, kMedia); });
  ExpectCommandLaw(
      late.project,
      [&](const Project&) {
        return AddClip(late.seq, late.v1, MediaClip(ClipKind::Vuzer, 0, F(10)), EditMode::Insert);
      },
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
    ExpectCommandLaw(
        base, [&](const Project&) { return AddClip(seq, v1, clip, EditMode::Overwrite); }, LawOutcome::Changes,
        [&](const Project& after) {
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
        return AddClips(
            f.seq,
            {{0, MediaClip(ClipKind::Audio, 0, F(5)), true, 0}, {0, MediaClip(ClipKind::Vuzer, 0, F(5)), true, 1}},
            EditMode::Overwrite, true, request);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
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
  ProjectCommandPtr command =
      AddClips(f.seq, {{0, MediaClip(ClipKind::Vuzer, 0, F(5)), true, -1}}, EditMode::Insert, false, label);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->Label(), L"Add Track and Clip");
  EXPECT_EQ(AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, 0, F(5)), EditMode::Insert)->Label(), L"Insert");
  EXPECT_EQ(AddClip(f.seq, f.v1, MediaClip(ClipKind::Vuzer, 0, F(5)), static_cast<EditMode>(7))->Label(), L"Overwrite");
}

// Automation hands AddClips whatever 64-bit times and rates it likes. Each row must end
// as stated, keeping the command law, and never overflow on the way (the sanitizers
// watch every sum).
TEST(ClipPlacement, ExtremeTicksFromAutomationFailCleanly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  // V1 holds [0, 10 f); V2, A1 are empty and sync-locked; A2 is locked.
  Fixture f([](SequenceBuilder& b, Fixture&) { b.Clip(0, F(10), 0, kMedia); });
  struct Case {
    const char* name;
    bool onV2;  // else V1
    int64_t start, sourceIn, sourceOut;
    zk::Rational speed;
    EditMode mode;
    LawOutcome outcome;
  } cases[] = {
      {"start at the smallest tick", true, kMin, 0, F(5), {1, 1}, EditMode::Overwrite, LawOutcome::Fails},
      {"start one tick before 0", true, -1, 0, F(5), {1, 1}, EditMode::Overwrite, LawOutcome::Fails},
      {"start at the largest tick", true, kMax, 0, F(5), {1, 1}, EditMode::Overwrite, LawOutcome::Fails},
      {"start at the largest tick, inserted", true, kMax, 0, F(5), {1, 1}, EditMode::Insert, LawOutcome::Fails},
      {"source range whose length overflows", true, 0, kMin, kMax, {1, 1}, EditMode::Overwrite, LawOutcome::Fails},
      {"reversed source range", true, 0, F(5), 0, {1, 1}, EditMode::Overwrite, LawOutcome::Fails},
      {"source range of every tick, overwritten from 0",
       true,
       0,
       0,
       kMax,
       {1, 1},
       EditMode::Overwrite,
       LawOutcome::Changes},
      {"source range of every tick, overwritten from frame 1",
       true,
       F(1),
       0,
       kMax,
       {1, 1},
       EditMode::Overwrite,
       LawOutcome::Fails},
      {"source range of every tick, inserted before V1's clip",
       true,
       0,
       0,
       kMax,
       {1, 1},
       EditMode::Insert,
       LawOutcome::Fails},
      {"the largest speed leaves no timeline duration",
       true,
       0,
       0,
       F(5),
       {kMax, 1},
       EditMode::Overwrite,
       LawOutcome::Fails},
      {"the smallest speed, inserted, stretches past the end",
       false,
       F(2),
       0,
       F(5),
       {1, kMax},
       EditMode::Insert,
       LawOutcome::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip = MediaClip(ClipKind::Vuzer, c.start, F(5));
    clip.sourceIn = c.sourceIn;
    clip.sourceOut = c.sourceOut;
    clip.speed.rate = c.speed;
    ExpectCommandLaw(
        f.project, [&](const Project&) { return AddClip(f.seq, c.onV2 ? f.v2 : f.v1, clip, c.mode); }, c.outcome,
        [&](const Project& after) {
          const Track& v2 = *f.S(after).FindTrack(f.v2);
          ASSERT_EQ(v2.ClipCount(), 1u);
          EXPECT_EQ(v2.Clips()[0]->timelineStart, 0);
          EXPECT_EQ(v2.Clips()[0]->timelineDuration, kMax) << "the duration saturates at the largest tick";
        });
  }

  // New-track positions and indices at the ends of their range.
  struct TrackCase {
    const char* name;
    int32_t trackIndex;     // NewTrackRequest position
    int32_t newTrackIndex;  // the placement's index into the list
    LawOutcome outcome;
  } trackCases[] = {
      {"smallest position appends", std::numeric_limits<int32_t>::min(), 0, LawOutcome::Changes},
      {"largest position appends", std::numeric_limits<int32_t>::max(), 0, LawOutcome::Changes},
      {"largest list index", -1, std::numeric_limits<int32_t>::max(), LawOutcome::Fails},
      {"smallest list index", -1, std::numeric_limits<int32_t>::min(), LawOutcome::Fails},
  };
  for (const TrackCase& c : trackCases) {
    SCOPED_TRACE(c.name);
    NewTrackRequest request;
    request.tracks = {{TrackKind::Vuzer, c.trackIndex}};
    ExpectCommandLaw(
        f.project,
        [&](const Project&) {
          return AddClips(f.seq, {{0, MediaClip(ClipKind::Vuzer, 0, F(5)), true, c.newTrackIndex}}, EditMode::Overwrite,
                          false, request);
        },
        c.outcome,
        [&](const Project& after) {
          const std::vector<Track>& video = f.S(after).TracksOfKind(TrackKind::Vuzer);
          ASSERT_EQ(video.size(), 3u);
          EXPECT_EQ(video[2].ClipCount(), 1u) << "the new track is last";
        });
  }
}

TEST(ClipPlacement, ALottieItemWhoseImportFailsStaysAVideoClip) {
  Project base;
  MediaItem lottie = testing::TestMedia(kMedia, "/nonexistent/animation.json");
  lottie.codec = L"lottie";
  base.AddMedia(lottie, 0);
  SequenceBuilder b;
  b.Video(L"V1");
  const uint64_t v1 = b.LastTrackId();
  const uint64_t seq = AddTestSequence(base, b.Build());
  ExpectCommandLaw(
      base, [&](const Project&) { return AddClip(seq, v1, MediaClip(ClipKind::Vuzer, 0, F(5)), EditMode::Overwrite); },
      LawOutcome::Changes,
      [&](const Project& after) {
        const Track& track = *after.FindSequence(seq)->FindTrack(v1);
        ASSERT_EQ(track.ClipCount(), 1u);
        EXPECT_EQ(track.Clips()[0]->kind, ClipKind::Vuzer);
        EXPECT_EQ(track.Clips()[0]->sourceId, kMedia);
        EXPECT_TRUE(after.GraphicDefinitions().empty());
      });
}

TEST(ClipPlacement, InsertLeavesUnlockedTracksThatAreNotSyncLockedAlone) {
  // The same two placements as the one-gap test, with a fifth track that is neither a
  // target nor sync-locked: the gap opens on the targets and V2, not there.
  uint64_t free = 0;
  Fixture f([&](SequenceBuilder& b, Fixture&) {
    b.Clip(F(100), F(100), 0, kMedia);
    b.Video(L"V3").Clip(F(150), F(25), 0, kMedia);
    free = b.LastTrackId();
    b.TrackSettings().syncLocked = false;
  });
  {
    Clip upper = MediaClip(ClipKind::Vuzer, F(150), F(25));
    upper.id = 902;
    ASSERT_TRUE(f.project.FindSequence(f.seq)->FindTrack(f.v2)->Insert(upper));
  }
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return AddClips(
            f.seq,
            {{f.v1, MediaClip(ClipKind::Vuzer, F(125), F(50))}, {f.a1, MediaClip(ClipKind::Audio, F(175), F(50))}},
            EditMode::Insert, false);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
        const Sequence& s = f.S(after);
        EXPECT_EQ(SpansOf(s, f.v2), (Spans{{F(250), F(25)}}));
        EXPECT_EQ(SpansOf(s, free), (Spans{{F(150), F(25)}})) << "neither target nor sync-locked";
      });
}

}  // namespace
}  // namespace mt::project::commands
