#include <gtest/gtest.h>

#include "project/Sequence.h"
#include "project/Track.h"
#include "project/effects/SmartTransition.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;
constexpr zk::Rational k25{25, 1};

// V1: [0, 10) and [10, 20) frames; A1: one clip [0, 20).
struct Fixture {
  Sequence sequence;
  uint64_t firstClip = 0;
  uint64_t secondClip = 0;
  Track& Video() { return sequence.Write().videoTracks[0]; }
  Track& Audio() { return sequence.Write().audioTracks[0]; }
  Track& Transcript() { return sequence.Write().transcriptTracks[0]; }
};

Fixture MakeFixture() {
  SequenceBuilder b;
  Fixture f;
  b.Video(L"V1").Clip(0, F(10));
  f.firstClip = b.LastClipId();
  b.Clip(F(10), F(10), F(50));
  f.secondClip = b.LastClipId();
  b.Transcript(L"T1").Clip(0, F(5));
  b.Audio(L"A1").Clip(0, F(20));
  f.sequence = b.Build();
  return f;
}

TEST(TrackTransitions, PlacementRules) {
  using A = TransitionAlignment;
  using T = TransitionType;
  struct Case {
    const char* name;
    TrackKind track;
    int64_t cut;
    T type;
    int64_t duration;
    A alignment;
    bool accepted;
  };
  const Case cases[] = {
      {"centred 11 ticks needs 5 on each side", TrackKind::Vuzer, F(10), T::crossDissolve, 11, A::centered, true},
      {"centred longer than both clips", TrackKind::Vuzer, F(10), T::crossDissolve, F(21), A::centered, false},
      {"centred exactly twice a clip", TrackKind::Vuzer, F(10), T::crossDissolve, F(20), A::centered, true},
      {"end-at-cut after the last clip fits its length", TrackKind::Vuzer, F(20), T::crossDissolve, F(10), A::endAtCut,
       true},
      {"end-at-cut after the last clip longer than it", TrackKind::Vuzer, F(20), T::crossDissolve, F(10) + 1,
       A::endAtCut, false},
      {"start-at-cut after the last clip needs nothing of it", TrackKind::Vuzer, F(20), T::crossDissolve, F(50),
       A::startAtCut, true},
      {"start-at-cut into a short incoming clip", TrackKind::Vuzer, F(10), T::crossDissolve, F(11), A::startAtCut,
       false},
      {"start-at-cut before the first clip", TrackKind::Vuzer, 0, T::crossDissolve, F(10), A::startAtCut, true},
      {"not at an edge", TrackKind::Vuzer, F(5), T::crossDissolve, F(2), A::centered, false},
      {"zero duration", TrackKind::Vuzer, F(10), T::crossDissolve, 0, A::centered, false},
      {"audio cross-fade on a video track", TrackKind::Vuzer, F(10), T::constantPower, F(2), A::centered, false},
      {"video transition on an audio track", TrackKind::Audio, F(20), T::crossDissolve, F(2), A::endAtCut, false},
      {"audio cross-fade on an audio track", TrackKind::Audio, F(20), T::constantGain, F(2), A::endAtCut, true},
      {"anything on a transcript track", TrackKind::Transcript, F(5), T::crossDissolve, F(1), A::endAtCut, false},
  };
  for (const Case& c : cases) {
    Fixture f = MakeFixture();
    Track& track = c.track == TrackKind::Audio        ? f.Audio()
                   : c.track == TrackKind::Transcript ? f.Transcript()
                                                      : f.Video();
    EXPECT_EQ(track.CanAddTransition(c.cut, c.type, c.duration, c.alignment), c.accepted) << c.name;
    EXPECT_EQ(track.AddTransition(c.cut, c.type, c.duration, c.alignment, 900), c.accepted) << c.name;
    EXPECT_EQ(track.Transitions().size(), c.accepted ? 1u : 0u) << c.name;
    // What the add rule accepts, the sequence invariants accept too.
    if (c.accepted) {
      EXPECT_TRUE(f.sequence.CheckInvariants()) << c.name;
    }
  }
  Track empty(1, TrackKind::Vuzer, L"V");
  EXPECT_FALSE(empty.CanAddTransition(0, TransitionType::crossDissolve, 10, TransitionAlignment::startAtCut));
}

TEST(TrackTransitions, AddRecordsTheClipsAndRefusesASecondAtTheSameCut) {
  Fixture f = MakeFixture();
  Track& video = f.Video();
  ASSERT_TRUE(video.AddTransition(F(10), TransitionType::dipToBlack, F(4), TransitionAlignment::centered, 900));
  const Transition* added = std::as_const(video).FindTransition(900);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->type, TransitionType::dipToBlack);
  EXPECT_EQ(added->cutPoint, F(10));
  EXPECT_EQ(added->outgoingClipId, f.firstClip);
  EXPECT_EQ(added->incomingClipId, f.secondClip);
  EXPECT_EQ(added->Start(), F(8));
  EXPECT_FALSE(video.AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::endAtCut, 901));
  ASSERT_TRUE(video.AddTransition(F(20), TransitionType::crossDissolve, F(2), TransitionAlignment::endAtCut, 902));
  ASSERT_TRUE(video.AddTransition(0, TransitionType::crossDissolve, F(2), TransitionAlignment::startAtCut, 903));
  // Kept in start order.
  ASSERT_EQ(video.Transitions().size(), 3u);
  EXPECT_EQ(video.Transitions()[0].id, 903u);
  EXPECT_EQ(video.Transitions()[1].id, 900u);
  EXPECT_EQ(video.Transitions()[2].id, 902u);
  EXPECT_TRUE(video.RemoveTransition(900));
  EXPECT_FALSE(video.RemoveTransition(900));
  EXPECT_EQ(video.Transitions().size(), 2u);
}

TEST(TrackTransitions, TimeLookups) {
  Fixture f = MakeFixture();
  Track& video = f.Video();
  ASSERT_TRUE(video.AddTransition(0, TransitionType::crossDissolve, F(2), TransitionAlignment::startAtCut, 901));
  ASSERT_TRUE(video.AddTransition(F(10), TransitionType::crossDissolve, F(4), TransitionAlignment::centered, 902));
  const Track& view = video;
  EXPECT_EQ(view.TransitionAt(F(8))->id, 902u);
  EXPECT_EQ(view.TransitionAt(F(12) - 1)->id, 902u);
  EXPECT_EQ(view.TransitionAt(F(12)), nullptr);  // start + duration is outside
  EXPECT_EQ(view.TransitionAt(F(1))->id, 901u);
  EXPECT_EQ(view.TransitionAt(std::numeric_limits<int64_t>::max()), nullptr);
  EXPECT_EQ(view.TransitionRange(F(9), F(11)), (std::pair<size_t, size_t>{1, 2}));  // reaches back to a start before a
  EXPECT_EQ(view.TransitionRange(0, F(20)), (std::pair<size_t, size_t>{0, 2}));
  EXPECT_EQ(view.TransitionRange(F(2), F(8)), (std::pair<size_t, size_t>{1, 1}));
  EXPECT_EQ(view.TransitionRange(F(5), F(5)), (std::pair<size_t, size_t>{0, 0}));
}

TEST(TrackTransitions, ReanchoringFollowsTheClipsAndDropsOrphans) {
  Fixture f = MakeFixture();
  Track& video = f.Video();
  ASSERT_TRUE(video.AddTransition(F(10), TransitionType::crossDissolve, F(12), TransitionAlignment::centered, 900));
  ASSERT_TRUE(video.AddTransition(F(20), TransitionType::crossDissolve, F(6), TransitionAlignment::endAtCut, 901));
  // Shrink the second clip to 4 frames: the centred transition may cover at most twice that.
  ASSERT_TRUE(video.TrimTail(f.secondClip, F(14), k25));
  video.ReanchorTransitions();
  ASSERT_NE(std::as_const(video).FindTransition(900), nullptr);
  EXPECT_EQ(std::as_const(video).FindTransition(900)->duration, F(8));
  // The end-at-cut transition follows the tail and is limited by the clip.
  const Transition* tail = std::as_const(video).FindTransition(901);
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail->cutPoint, F(14));
  EXPECT_EQ(tail->duration, F(4));
  // Removing the incoming clip leaves the first transition without its named clip.
  ASSERT_TRUE(video.Remove(f.secondClip));
  video.ReanchorTransitions();
  EXPECT_EQ(std::as_const(video).FindTransition(900), nullptr);
  EXPECT_EQ(std::as_const(video).FindTransition(901), nullptr);
  // Clips that no longer meet lose their transition too.
  Fixture g = MakeFixture();
  ASSERT_TRUE(g.Video().AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 900));
  ASSERT_TRUE(g.Video().MoveTo(g.secondClip, F(12)));
  g.Video().ReanchorTransitions();
  EXPECT_TRUE(g.Video().Transitions().empty());
}

TEST(TrackTransitions, CopyOnWriteOfTheTransitionArray) {
  Fixture f = MakeFixture();
  ASSERT_TRUE(f.Video().AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 900));
  Track copy = f.Video();
  EXPECT_NE(std::as_const(copy).FindTransition(900), nullptr);
  EXPECT_EQ(&copy.Transitions(), &f.Video().Transitions());
  copy.FindTransition(900)->duration = F(1);
  EXPECT_NE(&copy.Transitions(), &f.Video().Transitions());
  EXPECT_EQ(&copy.Clips(), &f.Video().Clips());  // clips stay shared
  EXPECT_EQ(std::as_const(f.Video()).FindTransition(900)->duration, F(2));

  // Re-anchoring runs after every edit on every track; where nothing moves it must
  // leave the track shared with its snapshots.
  Track snapshot = f.Video();
  f.Video().ReanchorTransitions();
  EXPECT_EQ(f.Video().DataIdentity(), snapshot.DataIdentity());
  EXPECT_EQ(f.Video().RemoveSourceClips(999), 0u);
  EXPECT_EQ(f.Video().DataIdentity(), snapshot.DataIdentity());
  ASSERT_TRUE(f.Video().TrimTail(f.secondClip, F(19), k25));  // the cut at 10 stays
  f.Video().ReanchorTransitions();
  EXPECT_EQ(&f.Video().Transitions(), &snapshot.Transitions());
  ASSERT_TRUE(f.Video().TrimTail(f.firstClip, F(9), k25));  // the clips no longer meet
  f.Video().ReanchorTransitions();
  EXPECT_TRUE(f.Video().Transitions().empty());
  EXPECT_EQ(snapshot.Transitions().size(), 1u);
}

TEST(TrackTransitions, SmartTransitionTakesThePresetAndASeed) {
  Fixture f = MakeFixture();
  Track& video = f.Video();
  EXPECT_FALSE(video.AddSmartTransition(F(10), "no-such-preset", F(4), TransitionAlignment::centered, 900));
  EXPECT_FALSE(video.AddSmartTransition(F(10), "", F(4), TransitionAlignment::centered, 900));
  EXPECT_TRUE(video.Transitions().empty());

  const auto& catalog = SmartTransitionCatalog();
  ASSERT_FALSE(catalog.empty());
  const TransitionPackage& preset = catalog.front();
  ASSERT_TRUE(video.AddSmartTransition(F(10), preset.id, F(4), TransitionAlignment::centered, 900));
  const Transition& placed = video.Transitions().front();
  EXPECT_EQ(placed.type, TransitionType::smartTransition);
  EXPECT_EQ(placed.package, preset.id);
  EXPECT_EQ(placed.packageVersion, preset.version);
  EXPECT_EQ(placed.packageSeed, MakeSmartTransitionSeed(preset.id, 900, F(10)));
  EXPECT_EQ(placed.params.size(), preset.params.size());
  EXPECT_EQ(placed.outgoingClipId, f.firstClip);
}

}  // namespace
}  // namespace mt::project
