#include "project/commands/timeline/Ripple.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/ProjectDump.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::DumpProject;
using testing::F;
using testing::SequenceBuilder;
using testing::Spans;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// The last frame start a 25 fps timeline can hold, and a two-frame clip ending exactly
// there: nothing after it can move right by even one frame.
const int64_t kLastFrame = zk::SnapToFrame(kMax, {25, 1});

// V1 [0, 10 f), V2 [last frame - 2 f, last frame), A1 [2 f, 6 f); all unlocked and
// sync-locked (the default).
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0, a1 = 0;
  Fixture() {
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, F(10));
    v1 = b.LastTrackId();
    b.Video(L"V2").Clip(kLastFrame - F(2), F(2));
    v2 = b.LastTrackId();
    b.Audio(L"A1").Clip(F(2), F(4));
    a1 = b.LastTrackId();
    seq = AddTestSequence(project, b.Build());
  }
  Sequence& S() { return *project.FindSequence(seq); }
  Spans SpansOf(uint64_t trackId) const { return testing::SpansOf(project, seq, trackId); }
};

// Automation can hand the ripple routines any 64-bit time, length or delta. A ripple
// that would move a clip or cut past the largest tick, or before 0, must answer false
// without touching the sequence; one that moves nothing answers true and changes
// nothing; none may overflow on the way (the sanitizers watch).
TEST(Ripple, ExtremeTimesLengthsAndDeltasFailCleanly) {
  enum class Routine { Gap, Shift, Split };
  struct Case {
    const char* name;
    Routine routine;
    int64_t at;
    int64_t amount;  // length or delta
    bool answer;
  } cases[] = {
      {"gap of the largest length at 0", Routine::Gap, 0, kMax, false},
      {"gap of the largest length after V1 pushes the last clip past the end", Routine::Gap, F(20), kMax, false},
      {"one frame of gap before the last clip", Routine::Gap, F(20), F(1), false},
      {"gap at the smallest tick", Routine::Gap, kMin, kMax, false},
      {"gap at the largest tick moves nothing", Routine::Gap, kMax, kMax, true},
      {"gap of the smallest length is nothing", Routine::Gap, 0, kMin, true},
      {"shift by the smallest delta", Routine::Shift, 0, kMin, false},
      {"shift by the largest delta", Routine::Shift, 0, kMax, false},
      {"shift that would start a clip before 0", Routine::Shift, F(2), -F(3), false},
      {"shift of the last clip one frame right", Routine::Shift, kLastFrame - F(2), F(1), false},
      {"shift from the smallest tick by the smallest delta", Routine::Shift, kMin, kMin, false},
      {"shift from the largest tick moves nothing", Routine::Shift, kMax, kMax, true},
      {"split at the smallest tick", Routine::Split, kMin, 0, true},
      {"split at the largest tick", Routine::Split, kMax, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const std::string before = DumpProject(f.project, {.idCounter = false});
    const std::vector<uint64_t> targets{f.v1, f.v2, f.a1};
    bool answer = !c.answer;
    switch (c.routine) {
      case Routine::Gap:
        answer = InsertGapOnRippleTracks(f.project, f.S(), {c.at, c.amount, targets, {}});
        break;
      case Routine::Shift:
        answer = ShiftRippleTracks(f.S(), {c.at, c.amount, targets, {}});
        break;
      case Routine::Split:
        answer = SplitDirectAt(f.project, f.S(), targets, c.at);
        break;
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(DumpProject(f.project, {.idCounter = false}), before) << "the sequence must be as it was";
  }
}

TEST(Ripple, ShiftMovesEverythingAtOrAfterTheTimeOnListedAndSyncLockedTracksOnly) {
  Fixture f;
  Sequence& s = f.S();
  s.FindTrack(f.a1)->Write().syncLocked = false;  // not listed, not sync-locked: stays
  ASSERT_TRUE(ShiftRippleTracks(s, {F(1), -F(1), {f.v2}, {}}));
  EXPECT_EQ(f.SpansOf(f.v1), (Spans{{0, F(10)}})) << "starts before the time";
  EXPECT_EQ(f.SpansOf(f.v2), (Spans{{kLastFrame - F(3), F(2)}}));
  EXPECT_EQ(f.SpansOf(f.a1), (Spans{{F(2), F(4)}}));
}

TEST(RippleEvent, GathersTracksOnceAndOneStayingClipPerTrack) {
  RippleEvent event{F(10), -F(5), {}, {}};
  EXPECT_TRUE(event.AddTrack(1));
  EXPECT_TRUE(event.AddTrack(1, 50)) << "a track listed without a clip may gain one";
  EXPECT_FALSE(event.AddTrack(1, 60)) << "two clips of one track would move the same material";
  EXPECT_TRUE(event.AddTrack(2, 70));
  EXPECT_TRUE(event.AddTrack(2));
  EXPECT_EQ(event, (RippleEvent{F(10), -F(5), {1, 2}, {{1, 50}, {2, 70}}}));

  RippleEvent gap;
  gap.Cover(3, F(5), F(7));
  EXPECT_EQ(gap, (RippleEvent{F(5), F(2), {3}, {}})) << "the first span sets the gap";
  gap.Cover(4, F(2), F(3));
  gap.Cover(0, F(8), F(9));
  gap.Cover(3, F(6), F(6));
  EXPECT_EQ(gap, (RippleEvent{F(2), F(7), {3, 4}, {}})) << "a track id of 0 widens the gap without a track";
}

// V1: a [0, 10 f), b [20 f, 30 f), c [40 f, 50 f); A1 not sync-locked: d [40 f, 50 f).
TEST(Ripple, RipplesRunLatestFirstAndLeaveStayingClipsInPlace) {
  Project project;
  SequenceBuilder builder;
  builder.Video(L"V1").Clip(0, F(10));
  const uint64_t v1 = builder.LastTrackId();
  const uint64_t a = builder.LastClipId();
  builder.Clip(F(20), F(10)).Clip(F(40), F(10));
  builder.Audio(L"A1").Clip(F(40), F(10));
  const uint64_t a1 = builder.LastTrackId();
  builder.TrackSettings().syncLocked = false;
  const uint64_t seq = AddTestSequence(project, builder.Build());
  // Run in list order, the first ripple would carry b past 30 f into the second.
  const std::vector<RippleEvent> events = {
      {F(10), F(15), {v1}, {}},
      {F(30), -F(5), {v1}, {}},
  };
  Project latestFirst = project;
  ASSERT_TRUE(ShiftRippleTracksLatestFirst(*latestFirst.FindSequence(seq), events));
  EXPECT_EQ(testing::SpansOf(latestFirst, seq, v1), (Spans{{0, F(10)}, {F(35), F(10)}, {F(50), F(10)}}))
      << "b follows only the ripple it lay behind";
  EXPECT_EQ(testing::SpansOf(latestFirst, seq, a1), (Spans{{F(40), F(10)}})) << "neither listed nor sync-locked";

  // The clip that made a ripple stays where it is while what follows moves.
  Project staying = project;
  ASSERT_TRUE(ShiftRippleTracks(*staying.FindSequence(seq), {0, F(5), {v1}, {{v1, a}}}));
  EXPECT_EQ(testing::SpansOf(staying, seq, v1), (Spans{{0, F(10)}, {F(25), F(10)}, {F(45), F(10)}}));

  // A ripple that cannot run names itself.
  Project refused = project;
  RippleEvent failed;
  EXPECT_FALSE(ShiftRippleTracksLatestFirst(*refused.FindSequence(seq),
                                            {{F(30), -F(5), {v1}, {}}, {F(20), -F(25), {v1}, {}}}, &failed));
  EXPECT_EQ(failed, (RippleEvent{F(20), -F(25), {v1}, {}})) << "b would start before 0";
}

TEST(Ripple, InsertTrackPlacesTheNewTrackAtItsIndexAmongItsKind) {
  struct Case {
    const char* name;
    TrackKind kind;
    int32_t index;
    size_t expectedPosition;  // among the tracks of the kind afterwards
    std::wstring expectedName;
  } cases[] = {
      {"index 0 goes first, named after the new count", TrackKind::Audio, 0, 0, L"A3"},
      {"index equal to the count appends", TrackKind::Audio, 2, 2, L"A3"},
      {"index in the middle", TrackKind::Vuzer, 1, 1, L"V2"},
      {"negative index appends", TrackKind::Vuzer, -1, 1, L"V2"},
      {"smallest index appends", TrackKind::Vuzer, std::numeric_limits<int32_t>::min(), 1, L"V2"},
      {"largest index appends", TrackKind::Audio, std::numeric_limits<int32_t>::max(), 2, L"A3"},
      {"first transcript track", TrackKind::Transcript, 0, 0, L"Transcript 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    SequenceBuilder b;
    b.Video(L"V1").Audio(L"A1").Audio(L"A2");
    const uint64_t seq = AddTestSequence(project, b.Build());
    Sequence& s = *project.FindSequence(seq);
    const Track* track = InsertTrack(project, s, c.kind, c.index);
    ASSERT_NE(track, nullptr);
    const uint64_t id = track->Id();
    const std::vector<Track>& tracks = s.TracksOfKind(c.kind);
    ASSERT_LT(c.expectedPosition, tracks.size());
    EXPECT_EQ(tracks[c.expectedPosition].Id(), id);
    EXPECT_EQ(tracks[c.expectedPosition].Read().name, c.expectedName);
  }
  Project project;
  SequenceBuilder b;
  b.Video(L"V1");
  const uint64_t seq = AddTestSequence(project, b.Build());
  EXPECT_EQ(InsertTrack(project, *project.FindSequence(seq), static_cast<TrackKind>(7), 0), nullptr)
      << "only video, audio and transcript tracks exist";
}

TEST(Ripple, TrackAcceptanceFollowsTheKindTable) {
  struct Case {
    int32_t clipKind;
    bool video, audio, transcript;
  } cases[] = {
      {0, true, false, false},   {1, false, true, false},   {2, true, false, false},  {3, true, false, false},
      {4, true, false, false},   {5, false, false, true},   {6, true, false, false},  {7, true, false, false},
      {8, true, false, false},   {9, true, false, false},   {10, true, false, false}, {11, true, false, false},
      {12, false, false, false}, {-1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipKind);
    const ClipKind kind = static_cast<ClipKind>(c.clipKind);
    EXPECT_EQ(TrackAcceptsClip(TrackKind::Vuzer, kind), c.video);
    EXPECT_EQ(TrackAcceptsClip(TrackKind::Audio, kind), c.audio);
    EXPECT_EQ(TrackAcceptsClip(TrackKind::Transcript, kind), c.transcript);
  }
}

}  // namespace
}  // namespace mt::project::commands
