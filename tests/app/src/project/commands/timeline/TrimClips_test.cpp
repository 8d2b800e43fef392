#include "project/commands/timeline/TrimClips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ClipOf;
using testing::EndOf;
using testing::ExpectCommandLaw;
using testing::ExpectRefusal;
using testing::F;
using testing::LawOutcome;
using testing::RefusalOfApply;
using testing::SequenceBuilder;
using testing::StartOf;

constexpr uint64_t kMedia = 10;         // 60 s = 1500 frames
constexpr uint64_t kUnknownMedia = 99;  // not in the project: no known length
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// V1: a [20, 120) showing source [50, 150), b [120, 170) showing [0, 50); V2 (sync-locked):
// c [130, 140) of a source whose length the project does not know, e [150, 160); V3 (not
// sync-locked): h [200, 400) at half speed from an odd in-point to the media's end
// (MakeHalfSpeedAtOddOffset); A1 (locked): d [0, 10). Frames at 25 fps.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t a = 0, b = 0, c = 0, d = 0, e = 0, h = 0;
  uint64_t v1 = 0, v2 = 0, a1 = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(F(20), F(100), F(50), kMedia);
  f.a = s.LastClipId();
  f.v1 = s.LastTrackId();
  s.Clip(F(120), F(50), 0, kMedia);
  f.b = s.LastClipId();
  s.Video(L"V2").Clip(F(130), F(10), 0, kUnknownMedia);
  f.c = s.LastClipId();
  f.v2 = s.LastTrackId();
  s.Clip(F(150), F(10), 0, kMedia);
  f.e = s.LastClipId();
  s.Video(L"V3").Clip(F(200), F(200), 0, kMedia).With(testing::MakeHalfSpeedAtOddOffset);
  f.h = s.LastClipId();
  s.TrackSettings().syncLocked = false;
  s.Audio(L"A1").Clip(0, F(10), 0, kMedia);
  f.d = s.LastClipId();
  f.a1 = s.LastTrackId();
  s.TrackSettings().locked = true;
  f.seq = AddTestSequence(f.project, s.Build());
  return f;
}

struct TrimCase {
  const char* name;
  std::function<std::vector<ClipTrim>(const Fixture&)> trims;
  bool ripple;
  LawOutcome outcome;
  std::function<void(const Fixture&, const Project&)> check;
  // For a refused trim: why, and the object named (not checked while None).
  RefusalCode refusal = RefusalCode::None;
  std::function<ObjectRef(const Fixture&)> concerns = nullptr;
};

TEST(TrimClips, KeepsTheCommandLaw) {
  const std::vector<TrimCase> cases = {
      {"in-place tail trim shortens the clip and leaves the next one",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Tail, F(90)}};
       },
       false, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(EndOf(p, f.seq, f.a), F(90));
         EXPECT_EQ(ClipOf(p, f.seq, f.a)->sourceOut, F(120));
         EXPECT_EQ(StartOf(p, f.seq, f.b), F(120));
       }},
      {"in-place tail trim onto the next clip fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Tail, F(130)}};
       },
       false, LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap,
       [](const Fixture& f) { return ClipRef(f.a); }},
      {"ripple tail trim onto the next clip pushes it and the sync-locked track",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Tail, F(130)}};
       },
       true, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(EndOf(p, f.seq, f.a), F(130));
         EXPECT_EQ(StartOf(p, f.seq, f.b), F(130));
         EXPECT_EQ(StartOf(p, f.seq, f.c), F(140));
         EXPECT_EQ(StartOf(p, f.seq, f.d), 0) << "a locked track never ripples";
       }},
      {"ripple head trim keeps the start and pulls what follows earlier",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Head, F(30)}};
       },
       true, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.a), F(20));
         EXPECT_EQ(EndOf(p, f.seq, f.a), F(110));
         EXPECT_EQ(ClipOf(p, f.seq, f.a)->sourceIn, F(60));
         EXPECT_EQ(StartOf(p, f.seq, f.b), F(110));
         EXPECT_EQ(StartOf(p, f.seq, f.c), F(120));
       }},
      {"in-place head trim opens a gap before the clip",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Head, F(30)}};
       },
       false, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.a), F(30));
         EXPECT_EQ(EndOf(p, f.seq, f.a), F(120));
         EXPECT_EQ(StartOf(p, f.seq, f.b), F(120));
       }},
      {"a position between frames snaps to the nearest frame",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Tail, F(90) + F(1) * 4 / 10}};
       },
       false, LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(EndOf(p, f.seq, f.a), F(90)); }},
      {"a ripple head trim takes source before the clip",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Head, F(0)}};
       },
       true, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(ClipOf(p, f.seq, f.a)->sourceIn, F(30));
         EXPECT_EQ(StartOf(p, f.seq, f.b), F(140));
       }},
      {"a head trim before the source's first frame fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.b, ClipEdge::Head, F(110)}};
       },
       true, LawOutcome::Fails, nullptr, RefusalCode::SourceExhausted, [](const Fixture& f) { return ClipRef(f.b); }},
      {"a source of unknown length has no bound at the tail",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.c, ClipEdge::Tail, F(5000)}};
       },
       true, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(StartOf(p, f.seq, f.e), F(5010)); }},
      {"a tail trim past the end of the media fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.b, ClipEdge::Tail, F(120) + F(1501)}};
       },
       true, LawOutcome::Fails, nullptr, RefusalCode::SourceExhausted, [](const Fixture& f) { return ClipRef(f.b); }},
      {"the same clip twice fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Tail, F(90)}, {f.a, ClipEdge::Head, F(30)}};
       },
       false, LawOutcome::Fails, nullptr, RefusalCode::ClipNamedTwice, [](const Fixture& f) { return ClipRef(f.a); }},
      {"an edge trimmed to where it is has nothing to do",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Tail, F(120)}};
       },
       true, LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo,
       [](const Fixture& f) { return SequenceRef(f.seq); }},
      {"a clip on a locked track fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.d, ClipEdge::Tail, F(5)}};
       },
       false, LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a1); }},
      {"a missing clip fails",
       [](const Fixture&) {
         return std::vector<ClipTrim>{{424242, ClipEdge::Tail, F(5)}};
       },
       false, LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, [](const Fixture&) { return ClipRef(424242); }},
      {"a ripple that would push clips past the largest tick fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.c, ClipEdge::Tail, kMax - F(5)}};
       },
       true, LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange,
       [](const Fixture& f) { return TrackRef(f.v2); }},
      // A half-speed clip from an odd in-point: the edge that stays keeps its source to the
      // tick, the moved edge lands on the source the clip showed (or would show) there,
      // and nothing passes the media's end.
      {"half speed: a tail trim keeps the odd in-point and ends where the clip's time maps",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.h, ClipEdge::Tail, F(300)}};
       },
       false, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         testing::ExpectSource(ClipOf(p, f.seq, f.h), testing::kOddInPoint, testing::kOddInPoint + F(50));
         EXPECT_EQ(EndOf(p, f.seq, f.h), F(300));
       }},
      {"half speed: a head trim shows the source the clip showed at the new head",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.h, ClipEdge::Head, F(250)}};
       },
       false, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         testing::ExpectSource(ClipOf(p, f.seq, f.h), testing::kOddInPoint + F(25), testing::kTestMediaEnd);
         EXPECT_EQ(StartOf(p, f.seq, f.h), F(250));
       }},
      {"half speed: a ripple head trim that grows the clip reaches exactly further back",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.h, ClipEdge::Head, F(190)}};
       },
       true, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         testing::ExpectSource(ClipOf(p, f.seq, f.h), testing::kOddInPoint - F(5), testing::kTestMediaEnd);
         EXPECT_EQ(EndOf(p, f.seq, f.h), F(410)) << "a ripple head trim keeps the start";
       }},
      {"half speed: a tail trim past the media's end fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.h, ClipEdge::Tail, F(401)}};
       },
       true, LawOutcome::Fails, nullptr, RefusalCode::SourceExhausted, [](const Fixture& f) { return ClipRef(f.h); }},
      {"a position at the smallest tick fails",
       [](const Fixture& f) {
         return std::vector<ClipTrim>{{f.a, ClipEdge::Head, std::numeric_limits<int64_t>::min()}};
       },
       true, LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange,
       [](const Fixture& f) { return ClipRef(f.a); }},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return TrimClips(f.seq, c.trims(f), c.ripple); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
    if (c.refusal != RefusalCode::None) {
      ExpectRefusal(RefusalOfApply(f.project, TrimClips(f.seq, c.trims(f), c.ripple)), c.refusal, c.concerns(f));
    }
  }
}

TEST(TrimClips, FactoriesRefuseEmptyListsAndNameTheirEdits) {
  Refusal why;
  EXPECT_EQ(TrimClips(1, {}, false, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
  why = {};
  EXPECT_EQ(RateStretchClips(1, {}, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
  EXPECT_EQ(TrimClip(1, 2, ClipEdge::Head, 0, true)->Label(), L"Ripple Trim");
  EXPECT_EQ(TrimClip(1, 2, ClipEdge::Head, 0, false)->Label(), L"Trim");
  EXPECT_EQ(RateStretchClip(1, 2, ClipEdge::Tail, 0)->Label(), L"Time Stretch");
}

// Picture and sound of one source that start together, ripple-trimmed at one edge to
// one position, make one ripple placed at the later of their old ends.
TEST(TrimClips, LinkedPartnersMakeOneRippleAtTheLaterEnd) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(100), 0, kMedia).Linked(7);
  const uint64_t picture = s.LastClipId();
  s.Clip(F(110), F(10), 0, kMedia);
  const uint64_t nextPicture = s.LastClipId();
  s.Audio(L"A1").Clip(0, F(104), 0, kMedia).Linked(7);
  const uint64_t sound = s.LastClipId();
  s.Clip(F(110), F(10), 0, kMedia);
  const uint64_t nextSound = s.LastClipId();
  const uint64_t seq = AddTestSequence(project, s.Build());

  ExpectCommandLaw(
      project,
      [&](const Project&) {
        return TrimClips(seq, {{picture, ClipEdge::Tail, F(90)}, {sound, ClipEdge::Tail, F(90)}}, true);
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        // One shift of 90 - 104 frames from frame 104 on both tracks.
        EXPECT_EQ(StartOf(p, seq, nextPicture), F(96));
        EXPECT_EQ(StartOf(p, seq, nextSound), F(96));
      });
}

// Two ripple events at one position with different shifts: the one that appears first
// in the list runs first, so the result is the same on every run and follows the list.
TEST(TrimClips, RippleEventsAtOnePositionRunInListOrder) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(100), 0, kMedia);
  const uint64_t picture = s.LastClipId();
  s.TrackSettings().syncLocked = false;
  s.Video(L"V2").Clip(F(100), F(10), 0, kMedia);
  const uint64_t follower = s.LastClipId();
  s.Audio(L"A1").Clip(0, F(100), 0, kMedia);
  const uint64_t sound = s.LastClipId();
  s.TrackSettings().syncLocked = false;
  const uint64_t seq = AddTestSequence(project, s.Build());

  struct OrderCase {
    const char* name;
    std::vector<ClipTrim> trims;
    int64_t followerStart;
  };
  const std::vector<OrderCase> cases = {
      {"picture first", {{picture, ClipEdge::Tail, F(90)}, {sound, ClipEdge::Tail, F(95)}}, F(90)},
      {"sound first", {{sound, ClipEdge::Tail, F(95)}, {picture, ClipEdge::Tail, F(90)}}, F(95)},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int run = 0; run < 3; ++run) {
      Project p = project;
      ProjectCommandPtr command = TrimClips(seq, c.trims, true);
      ASSERT_TRUE(command->Apply(p));
      EXPECT_EQ(StartOf(p, seq, follower), c.followerStart);
    }
  }
}

TEST(TrimClips, ClipAfterTrimRespectsTheSource) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  Clip clip;
  clip.id = 5;
  clip.sourceId = kMedia;
  clip.sourceIn = F(10);
  clip.sourceOut = F(110);
  clip.timelineStart = F(200);
  clip.timelineDuration = F(100);
  const zk::Rational rate{25, 1};

  const std::optional<Clip> head = ClipAfterTrim(project, clip, ClipEdge::Head, F(190), rate);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->timelineStart, F(190));
  EXPECT_EQ(head->sourceIn, 0);
  EXPECT_EQ(head->sourceOut, F(110));
  EXPECT_FALSE(ClipAfterTrim(project, clip, ClipEdge::Head, F(189), rate)) << "no source before frame 0";
  EXPECT_TRUE(ClipAfterTrim(project, clip, ClipEdge::Tail, F(200 + 1490), rate));
  EXPECT_FALSE(ClipAfterTrim(project, clip, ClipEdge::Tail, F(200 + 1491), rate)) << "past the media's end";

  Clip unknown = clip;
  unknown.sourceId = 99;  // no media: no known length, no bound at the tail
  EXPECT_TRUE(ClipAfterTrim(project, unknown, ClipEdge::Tail, F(200 + 5000), rate));

  Clip reversed = clip;
  reversed.speed.reverse = true;  // the head shows the end of the source
  const std::optional<Clip> reversedHead = ClipAfterTrim(project, reversed, ClipEdge::Head, F(210), rate);
  ASSERT_TRUE(reversedHead.has_value());
  EXPECT_EQ(reversedHead->sourceIn, F(10));
  EXPECT_EQ(reversedHead->sourceOut, F(100));
}

TEST(TrimClips, SpeedForDurationReducesTheRate) {
  Clip clip;
  clip.sourceIn = 0;
  clip.sourceOut = F(100);
  clip.speed.reverse = true;
  clip.speed.preservePitch = false;
  const Speed half = SpeedForDuration(clip, F(50));
  EXPECT_EQ(half.rate, (zk::Rational{2, 1}));
  EXPECT_TRUE(half.reverse);
  EXPECT_FALSE(half.preservePitch);
  EXPECT_EQ(SpeedForDuration(clip, F(300)).rate, (zk::Rational{1, 3}));
  EXPECT_EQ(SpeedForDuration(clip, 0).rate, clip.speed.rate) << "no duration keeps the rate";
  clip.sourceOut = 0;
  EXPECT_EQ(SpeedForDuration(clip, F(5)).rate, clip.speed.rate) << "no span keeps the rate";
}

struct StretchCase {
  const char* name;
  ClipEdge edge;
  int64_t position;
  LawOutcome outcome;
  zk::Rational rate;
  int64_t start;
  int64_t duration;
  RefusalCode refusal = RefusalCode::None;  // for a refused stretch: why
};

TEST(RateStretchClips, KeepsTheCommandLaw) {
  // a [0, 100) source [0, 100), b [150, 170) on V1.
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(F(0), F(100), 0, kMedia);
  const uint64_t a = s.LastClipId();
  s.Clip(F(150), F(20), 0, kMedia);
  const uint64_t seq = AddTestSequence(project, s.Build());

  const std::vector<StretchCase> cases = {
      {"tail of a 100-frame clip to 50 frames doubles the rate",
       ClipEdge::Tail,
       F(50),
       LawOutcome::Changes,
       {2, 1},
       0,
       F(50)},
      {"tail to 150 frames slows it to 2/3", ClipEdge::Tail, F(150), LawOutcome::Changes, {2, 3}, 0, F(150)},
      {"head to frame 20 keeps the end", ClipEdge::Head, F(20), LawOutcome::Changes, {5, 4}, F(20), F(80)},
      {"onto the neighbour fails",
       ClipEdge::Tail,
       F(160),
       LawOutcome::Fails,
       {1, 1},
       0,
       0,
       RefusalCode::ClipsWouldOverlap},
      {"below one frame fails", ClipEdge::Tail, F(1) / 3, LawOutcome::Fails, {1, 1}, 0, 0, RefusalCode::ClipTooShort},
      {"to where the edge is has nothing to do",
       ClipEdge::Tail,
       F(100),
       LawOutcome::NothingToDo,
       {1, 1},
       0,
       0,
       RefusalCode::NothingToDo},
      {"a head before the timeline start fails",
       ClipEdge::Head,
       -F(10),
       LawOutcome::Fails,
       {1, 1},
       0,
       0,
       RefusalCode::OutsideProjectRange},
      {"the largest position runs into the neighbour",
       ClipEdge::Tail,
       kMax,
       LawOutcome::Fails,
       {1, 1},
       0,
       0,
       RefusalCode::ClipsWouldOverlap},
      {"the smallest position cannot be held",
       ClipEdge::Head,
       std::numeric_limits<int64_t>::min(),
       LawOutcome::Fails,
       {1, 1},
       0,
       0,
       RefusalCode::OutsideProjectRange},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        project, [&](const Project&) { return RateStretchClip(seq, a, c.edge, c.position); }, c.outcome,
        [&](const Project& p) {
          const Clip* clip = ClipOf(p, seq, a);
          ASSERT_NE(clip, nullptr);
          EXPECT_EQ(clip->speed.rate, c.rate);
          EXPECT_EQ(clip->timelineStart, c.start);
          EXPECT_EQ(clip->timelineDuration, c.duration);
          EXPECT_EQ(clip->sourceOut - clip->sourceIn, F(100)) << "a stretch keeps the source range";
        });
    if (c.refusal != RefusalCode::None) {
      const Refusal why = RefusalOfApply(project, RateStretchClip(seq, a, c.edge, c.position));
      ExpectRefusal(why, c.refusal, c.refusal == RefusalCode::NothingToDo ? SequenceRef(seq) : ClipRef(a));
    }
  }
}

// Positions an automation request may carry unchecked, on both edges, in place and as a
// ripple, for trims and rate stretches: each fails as a whole, without wrapping a tick.
TEST(TrimClips, ExtremePositionsFailCleanly) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Extreme {
    const char* name;
    uint64_t Fixture::*clip;
    ClipEdge edge;
    int64_t position;
  };
  const std::vector<Extreme> cases = {
      {"tail to the largest tick", &Fixture::a, ClipEdge::Tail, kMax},
      {"tail to the smallest tick", &Fixture::a, ClipEdge::Tail, kMin},
      {"head to the largest tick", &Fixture::a, ClipEdge::Head, kMax},
      {"head to the smallest tick plus one", &Fixture::a, ClipEdge::Head, kMin + 1},
      {"unbounded source tail to the largest tick", &Fixture::c, ClipEdge::Tail, kMax},
      {"unbounded source tail to the smallest tick", &Fixture::c, ClipEdge::Tail, kMin},
      {"unbounded source head to the smallest tick", &Fixture::c, ClipEdge::Head, kMin},
  };
  for (const Extreme& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    const uint64_t clipId = f.*c.clip;
    for (bool ripple : {false, true}) {
      SCOPED_TRACE(ripple ? "ripple" : "in place");
      ExpectCommandLaw(
          f.project, [&](const Project&) { return TrimClip(f.seq, clipId, c.edge, c.position, ripple); },
          LawOutcome::Fails);
    }
    SCOPED_TRACE("rate stretch");
    ExpectCommandLaw(
        f.project, [&](const Project&) { return RateStretchClip(f.seq, clipId, c.edge, c.position); },
        LawOutcome::Fails);
  }
}

}  // namespace
}  // namespace mt::project::commands
