#include "project/commands/timeline/TransitionFit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::F;
using testing::SequenceBuilder;

using L = TransitionFitLimit;
using A = TransitionAlignment;
constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t kUnbounded = kUnboundedTicks;

// The worked cut: V1 holds `out` [0, 4 s) showing 55..59 s of a 60 s file (1 s of tail
// handle) and `in` [4 s, 7 s) showing 0.5..3.5 s (half a second of head handle). A1 holds
// their linked sound, cut at 4 s as well. Two titles meet at 10 s on V2.
struct FitFixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0, a1 = 0;
};

FitFixture MakeFitFixture(bool soundLocked = false) {
  FitFixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 4 * kSecond, 55 * kSecond, 10).Linked(1);
  b.Clip(4 * kSecond, 3 * kSecond, kSecond / 2, 10).Linked(2);
  f.v1 = b.LastTrackId();
  b.Video(L"V2").Clip(F(200), F(50)).With([](Clip& c) { c.kind = ClipKind::Title; });
  b.Clip(F(250), F(50)).With([](Clip& c) { c.kind = ClipKind::Title; });
  f.v2 = b.LastTrackId();
  b.TrackSettings().targeted = false;
  b.Audio(L"A1").Clip(0, 4 * kSecond, 55 * kSecond, 10).Linked(1);
  b.Clip(4 * kSecond, 3 * kSecond, kSecond / 2, 10).Linked(2);
  f.a1 = b.LastTrackId();
  b.TrackSettings().targeted = false;
  b.TrackSettings().locked = soundLocked;
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

struct FitCase {
  const char* name;
  bool titles;  // on V2 at 10 s instead of V1 at 4 s
  TransitionType type;
  int64_t duration;
  TransitionAlignment alignment;
  TransitionFit expected;
};

TEST(EvaluateTransitionFit, BoundsOfTheWorkedCut) {
  const FitFixture f = MakeFitFixture();
  const Sequence& sequence = *f.project.FindSequence(f.seq);
  const TransitionType dissolve = TransitionType::crossDissolve;
  const std::vector<FitCase> cases = {
      {"centred: half a second of head handle doubled; clip lengths doubled for holds",
       false,
       dissolve,
       kSecond,
       A::centered,
       {true, kSecond, L::incomingHandleExhausted, 6 * kSecond, false}},
      {"2 s fits by holding frames",
       false,
       dissolve,
       2 * kSecond,
       A::centered,
       {true, kSecond, L::incomingHandleExhausted, 6 * kSecond, true}},
      {"7 s is longer than twice the incoming clip",
       false,
       dissolve,
       7 * kSecond,
       A::centered,
       {false, kSecond, L::incomingClipTooShort, 6 * kSecond, false}},
      {"start at cut: the outgoing tail and the incoming clip",
       false,
       dissolve,
       kSecond,
       A::startAtCut,
       {true, kSecond, L::outgoingHandleExhausted, 3 * kSecond, false}},
      {"end at cut: the incoming head and the outgoing clip",
       false,
       dissolve,
       kSecond,
       A::endAtCut,
       {true, kSecond / 2, L::incomingHandleExhausted, 4 * kSecond, true}},
      {"titles have unbounded handles: never holding",
       true,
       dissolve,
       F(20),
       A::centered,
       {true, F(100), L::outgoingClipTooShort, F(100), false}},
      {"an unknown alignment bounds nothing",
       false,
       dissolve,
       50 * kSecond,
       static_cast<A>(9),
       {true, kUnbounded, L::none, kUnbounded, false}},
      {"a zero duration is refused before anything else",
       false,
       TransitionType::constantPower,
       0,
       A::centered,
       {false, 0, L::invalidTransitionDuration, 0, false}},
      {"a crossfade does not go on a video track",
       false,
       TransitionType::constantPower,
       kSecond,
       A::centered,
       {false, 0, L::wrongTrackDomain, 0, false}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Track& track = *sequence.FindTrack(c.titles ? f.v2 : f.v1);
    const int64_t cut = c.titles ? F(250) : 4 * kSecond;
    EXPECT_EQ(EvaluateTransitionFit(f.project, sequence, track, cut, c.type, c.duration, c.alignment, 0), c.expected);
  }
}

TEST(EvaluateTransitionFit, EditPointsLocksAndOccupiedCuts) {
  FitFixture f = MakeFitFixture(/*soundLocked=*/true);
  Sequence& sequence = *f.project.FindSequence(f.seq);
  const Track& v1 = *sequence.FindTrack(f.v1);
  const Track& a1 = *sequence.FindTrack(f.a1);
  const auto fit = [&](const Track& track, int64_t cut, TransitionType type, int64_t duration, A alignment,
                       uint64_t exclude = 0) {
    return EvaluateTransitionFit(f.project, sequence, track, cut, type, duration, alignment, exclude);
  };
  // A locked track refuses even a transition of the wrong domain.
  EXPECT_EQ(fit(a1, 4 * kSecond, TransitionType::crossDissolve, kSecond, A::centered).limit, L::lockedTrack);
  EXPECT_EQ(fit(v1, 2 * kSecond, TransitionType::crossDissolve, kSecond, A::centered).limit, L::noEditPoint);
  // The end of the last clip is an edit point: twice the smaller of its length and tail.
  const TransitionFit end = fit(v1, 7 * kSecond, TransitionType::crossDissolve, kSecond, A::centered);
  EXPECT_TRUE(end.fits);
  EXPECT_EQ(end.maxDuration, 6 * kSecond) << "the 3 s clip is shorter than its 56.5 s of tail";
  EXPECT_EQ(end.limit, L::outgoingClipTooShort);
  EXPECT_EQ(end.maxHoldDuration, 6 * kSecond);
  // At the start of a clip after a gap, ending at the cut holds as long as needed.
  const TransitionFit afterGap =
      fit(*sequence.FindTrack(f.v2), F(200), TransitionType::crossDissolve, 40 * kSecond, A::endAtCut);
  EXPECT_TRUE(afterGap.fits);
  EXPECT_EQ(afterGap.maxHoldDuration, kUnbounded);

  Track& track = *sequence.FindTrack(f.v1);
  ASSERT_TRUE(track.AddTransition(4 * kSecond, TransitionType::crossDissolve, F(10), A::centered, 77));
  EXPECT_EQ(fit(track, 4 * kSecond, TransitionType::crossDissolve, kSecond, A::centered).limit, L::occupiedEditPoint);
  EXPECT_TRUE(fit(track, 4 * kSecond, TransitionType::crossDissolve, kSecond, A::centered, 77).fits);
}

TEST(EvaluateTransitionFit, AnEmptyNestedSequenceHasNoHandle) {
  Project project;
  AddTestMedia(project, 10, "/media/a.mov");
  SequenceBuilder inner(zk::Rational{25, 1}, 500);
  inner.Video(L"V1");
  const uint64_t empty = AddTestSequence(project, inner.Build());
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50), 0, 10).Clip(F(50), F(50), 0, empty).With([](Clip& c) { c.kind = ClipKind::Nested; });
  const uint64_t seq = AddTestSequence(project, b.Build());
  const Sequence& sequence = *project.FindSequence(seq);
  const TransitionFit fit = EvaluateTransitionFit(project, sequence, sequence.Read().videoTracks.front(), F(50),
                                                  TransitionType::crossDissolve, F(10), A::endAtCut, 0);
  EXPECT_TRUE(fit.fits);
  EXPECT_EQ(fit.maxDuration, 0);
  EXPECT_TRUE(fit.holdsFrames);
}

TEST(EvaluateAddTransitionFit, TargetedTracksAndLinkedSound) {
  {
    SCOPED_TRACE("the linked sound's locked track refuses the whole addition");
    const FitFixture f = MakeFitFixture(/*soundLocked=*/true);
    const Sequence& sequence = *f.project.FindSequence(f.seq);
    EXPECT_EQ(EvaluateAddTransitionFit(f.project, sequence, f.v1, 4 * kSecond, TransitionType::crossDissolve, kSecond,
                                       A::centered)
                  .limit,
              L::lockedTrack);
    EXPECT_EQ(LinkedAudioTracksAtCut(sequence, *sequence.FindTrack(f.v1), 4 * kSecond), std::vector<uint64_t>{f.a1});
  }
  {
    SCOPED_TRACE("a targeted audio track's domain refusal only counts when nothing fits");
    FitFixture f = MakeFitFixture();
    Sequence& sequence = *f.project.FindSequence(f.seq);
    sequence.FindTrack(f.a1)->Write().targeted = true;
    const TransitionFit fit = EvaluateAddTransitionFit(f.project, sequence, 0, 4 * kSecond + 3,
                                                       TransitionType::crossDissolve, 0, A::centered);
    EXPECT_EQ(fit, (TransitionFit{true, kUnbounded, L::none, kUnbounded, false}));
    // Two seconds hold frames on the picture and on the linked sound alike.
    EXPECT_TRUE(EvaluateAddTransitionFit(f.project, sequence, 0, 4 * kSecond, TransitionType::crossDissolve,
                                         2 * kSecond, A::centered)
                    .holdsFrames);
    sequence.FindTrack(f.v1)->Write().targeted = false;
    EXPECT_EQ(
        EvaluateAddTransitionFit(f.project, sequence, 0, 4 * kSecond, TransitionType::crossDissolve, 0, A::centered)
            .limit,
        L::wrongTrackDomain);
    sequence.FindTrack(f.a1)->Write().targeted = false;
    EXPECT_EQ(
        EvaluateAddTransitionFit(f.project, sequence, 0, 4 * kSecond, TransitionType::crossDissolve, 0, A::centered),
        (TransitionFit{false, 0, L::noEditPoint, 0, false}));
  }
}

TEST(TransitionFitTexts, CodesAndMessages) {
  EXPECT_STREQ(TransitionFitMessage(L::none), L"");
  EXPECT_STREQ(TransitionFitCode(L::none), "transition_fit_rejected");
  EXPECT_STREQ(TransitionFitCode(L::incomingHandleExhausted), "incoming_handle_exhausted");
  EXPECT_STREQ(TransitionFitMessage(L::occupiedEditPoint), L"This edit point already has a transition");
  EXPECT_STREQ(TransitionFitMessage(static_cast<L>(10)), L"The transition does not fit at this edit point");
  EXPECT_STREQ(TransitionFitCode(static_cast<L>(10)), "transition_fit_rejected");
}

struct CrossfadeCase {
  const char* name;
  int64_t start;
  int64_t duration;
  AutoCrossfadePlan expected;
};

// V1: n [0, 40), m [60, 100); the placed clip is id 7 (not on the track).
TEST(PlanAutoCrossfade, OneOverlappedNeighbourGivesTheOverlap) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(40)).Clip(F(60), F(40));
  const Sequence sequence = b.Build();
  const Track& track = sequence.Read().videoTracks.front();
  const std::vector<CrossfadeCase> cases = {
      {"overlapping the last 10 frames of the neighbour before",
       F(30),
       F(20),
       {F(30), F(10), TransitionAlignment::startAtCut}},
      {"overlapping the first 5 frames of the neighbour after",
       F(45),
       F(20),
       {F(65), F(5), TransitionAlignment::endAtCut}},
      {"two neighbours give none", F(30), F(40), {0, 0, TransitionAlignment::startAtCut}},
      {"a neighbour covering the range gives none", F(10), F(10), {0, 0, TransitionAlignment::startAtCut}},
      {"a neighbour inside the range gives none", F(55), F(50), {0, 0, TransitionAlignment::startAtCut}},
      {"touching is not overlapping", F(40), F(20), {0, 0, TransitionAlignment::startAtCut}},
      {"no duration gives none", F(30), 0, {0, 0, TransitionAlignment::startAtCut}},
      {"a range up to the largest tick is cut off there",
       F(90),
       std::numeric_limits<int64_t>::max(),
       {F(90), F(10), TransitionAlignment::startAtCut}},
  };
  for (const CrossfadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AutoCrossfadePlan plan = PlanAutoCrossfade(track, 7, c.start, c.duration);
    EXPECT_EQ(plan.cutPoint, c.expected.cutPoint);
    EXPECT_EQ(plan.duration, c.expected.duration);
    EXPECT_EQ(plan.alignment, c.expected.alignment);
  }
  // The clip itself is ignored: re-planning a clip already on the track.
  const uint64_t first = track.Clips().front()->id;
  EXPECT_EQ(PlanAutoCrossfade(track, first, 0, F(70)).duration, F(10));
}

}  // namespace
}  // namespace mt::project::commands
