#include "project/commands/timeline/SlipSlide.h"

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

// V1: p [0, 20) showing [100, 120); q [20, 40) showing [10, 30); r [40, 60) showing
// [1480, 1500) (at the media's end); t [60, 70) showing [0, 10); s [80, 100) after a gap. V2: u [0, 20) of a source of
// unknown length showing [0, 20); w [20, 40) reversed, showing [200, 220). V3: h [0, 200)
// at half speed from an odd in-point to the media's end (MakeHalfSpeedAtOddOffset).
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t p = 0, q = 0, r = 0, t = 0, s = 0, u = 0, w = 0, h = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(20), F(100), kMedia);
  f.p = b.LastClipId();
  b.Clip(F(20), F(20), F(10), kMedia);
  f.q = b.LastClipId();
  b.Clip(F(40), F(20), F(1480), kMedia);
  f.r = b.LastClipId();
  b.Clip(F(60), F(10), 0, kMedia);
  f.t = b.LastClipId();
  b.Clip(F(80), F(20), F(500), kMedia);
  f.s = b.LastClipId();
  b.Video(L"V2").Clip(0, F(20), 0, kUnknownMedia);
  f.u = b.LastClipId();
  b.Clip(F(20), F(20), F(200), kMedia).With([](Clip& c) { c.speed.reverse = true; });
  f.w = b.LastClipId();
  b.Video(L"V3").Clip(0, F(200), 0, kMedia).With(testing::MakeHalfSpeedAtOddOffset);
  f.h = b.LastClipId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

struct SourceExpectation {
  uint64_t Fixture::*clip;
  int64_t sourceIn;
};

struct SlipCase {
  const char* name;
  std::vector<uint64_t Fixture::*> clips;
  int64_t delta;
  bool inTimeline;
  LawOutcome outcome;
  std::vector<SourceExpectation> expected;
  RefusalCode refusal = RefusalCode::None;  // for a refused slip: why, naming the clip below
  uint64_t Fixture::*concerns = nullptr;
};

TEST(SlipClips, KeepsTheCommandLaw) {
  const std::vector<SlipCase> cases = {
      {"source slip of two clips stops at the smaller source in",
       {&Fixture::p, &Fixture::q},
       -F(100),
       false,
       LawOutcome::Changes,
       {{&Fixture::p, F(90)}, {&Fixture::q, 0}}},
      {"source slip later stops at the media end",
       {&Fixture::q, &Fixture::r},
       F(5),
       false,
       LawOutcome::Fails,
       {},
       RefusalCode::SourceExhausted,
       &Fixture::r},
      {"a source of unknown length is not bounded at the tail",
       {&Fixture::u},
       F(1000),
       false,
       LawOutcome::Changes,
       {{&Fixture::u, F(1000)}}},
      {"a timeline slip later shows earlier source",
       {&Fixture::q},
       F(4),
       true,
       LawOutcome::Changes,
       {{&Fixture::q, F(6)}}},
      {"a timeline slip of a reversed clip moves its source the other way",
       {&Fixture::w},
       F(4),
       true,
       LawOutcome::Changes,
       {{&Fixture::w, F(204)}}},
      {"a timeline slip is bounded by the head handle",
       {&Fixture::q},
       F(50),
       true,
       LawOutcome::Changes,
       {{&Fixture::q, 0}}},
      {"a timeline slip with no tail handle fails",
       {&Fixture::r},
       -F(1),
       true,
       LawOutcome::Fails,
       {},
       RefusalCode::SourceExhausted,
       &Fixture::r},
      // A half-speed clip from an odd in-point at the media's end: slips move its source by
      // exactly the amount its rate maps, never past the media.
      {"half speed: a source slip by an odd amount moves both ends by it",
       {&Fixture::h},
       -3,
       false,
       LawOutcome::Changes,
       {{&Fixture::h, testing::kOddInPoint - 3}}},
      {"half speed: a source slip past the media's end fails",
       {&Fixture::h},
       1,
       false,
       LawOutcome::Fails,
       {},
       RefusalCode::SourceExhausted,
       &Fixture::h},
      {"half speed: a timeline slip of one frame shows half a frame earlier",
       {&Fixture::h},
       F(1),
       true,
       LawOutcome::Changes,
       {{&Fixture::h, testing::kOddInPoint - F(1) / 2}}},
      {"half speed: a timeline slip later stops at the media's start",
       {&Fixture::h},
       std::numeric_limits<int64_t>::max(),
       true,
       LawOutcome::Changes,
       {{&Fixture::h, 0}}},
      {"half speed: a timeline slip earlier has no source after the media's end",
       {&Fixture::h},
       -F(1),
       true,
       LawOutcome::Fails,
       {},
       RefusalCode::SourceExhausted,
       &Fixture::h},
      {"the largest delta is limited, not wrapped",
       {&Fixture::p},
       std::numeric_limits<int64_t>::max(),
       false,
       LawOutcome::Changes,
       {{&Fixture::p, F(1480)}}},
      {"the smallest timeline delta is limited, not wrapped",
       {&Fixture::p},
       std::numeric_limits<int64_t>::min(),
       true,
       LawOutcome::Changes,
       {{&Fixture::p, F(1480)}}},
  };
  for (const SlipCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    std::vector<uint64_t> ids;
    for (auto member : c.clips) ids.push_back(f.*member);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return SlipClipsImpl(f.seq, ids, c.delta, c.inTimeline); }, c.outcome,
        [&](const Project& after) {
          for (const SourceExpectation& e : c.expected) {
            const Clip* clip = ClipOf(after, f.seq, f.*e.clip);
            const Clip* before = ClipOf(f.project, f.seq, f.*e.clip);
            ASSERT_NE(clip, nullptr);
            ASSERT_NE(before, nullptr);
            EXPECT_EQ(clip->sourceIn, e.sourceIn);
            EXPECT_EQ(clip->sourceOut - clip->sourceIn, before->sourceOut - before->sourceIn)
                << "a slip keeps the length";
            EXPECT_EQ(clip->timelineDuration, before->timelineDuration);
            if (f.*e.clip != f.u) {
              EXPECT_LE(clip->sourceOut, testing::kTestMediaEnd) << "inside the media";
            }
          }
        });
    if (c.refusal != RefusalCode::None) {
      ExpectRefusal(RefusalOfApply(f.project, SlipClipsImpl(f.seq, ids, c.delta, c.inTimeline)), c.refusal,
                    ClipRef(f.*c.concerns));
    }
  }
}

TEST(SlipClips, FactoriesRefuseNothingToSlip) {
  Refusal why;
  EXPECT_EQ(SlipClips(1, {2}, 0, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NothingToDo);
  EXPECT_EQ(SlideClips(1, {}, 5, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
  EXPECT_EQ(SlipClips(1, {2}, 0), nullptr);
  EXPECT_EQ(SlipClipsInTimeline(1, {}, 5), nullptr);
  EXPECT_EQ(SlipClips(1, {2, 2}, 5)->Label(), L"Slip");
  EXPECT_EQ(SlipClipsInTimeline(1, {2}, -5)->Label(), L"Slip");
  EXPECT_EQ(SlideClips(1, {2}, 0), nullptr);
  EXPECT_EQ(SlideClips(1, {}, 5), nullptr);
  EXPECT_EQ(SlideClips(1, {2, 2}, -5)->Label(), L"Slide");
}

struct SlideCase {
  const char* name;
  std::vector<uint64_t Fixture::*> clips;
  int64_t delta;
  LawOutcome outcome;
  std::function<void(const Fixture&, const Project&)> check;
  RefusalCode refusal = RefusalCode::None;  // for a refused slide: why, naming the clip below
  uint64_t Fixture::*concerns = nullptr;
};

TEST(SlideClips, KeepsTheCommandLaw) {
  const std::vector<SlideCase> cases = {
      {"sliding between two clips lengthens one neighbour and shortens the other",
       {&Fixture::q},
       -F(5),
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(EndOf(p, f.seq, f.p), F(15));
         EXPECT_EQ(StartOf(p, f.seq, f.q), F(15));
         EXPECT_EQ(StartOf(p, f.seq, f.r), F(35));
         EXPECT_EQ(EndOf(p, f.seq, f.r), F(60)) << "the track keeps its length";
         EXPECT_EQ(ClipOf(p, f.seq, f.r)->sourceIn, F(1475));
       }},
      {"sliding two adjacent clips leaves the edit between them alone",
       {&Fixture::p, &Fixture::q},
       F(5),
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.p), F(5));
         EXPECT_EQ(EndOf(p, f.seq, f.p), StartOf(p, f.seq, f.q));
         EXPECT_EQ(StartOf(p, f.seq, f.r), F(45));
         EXPECT_EQ(ClipOf(p, f.seq, f.p)->sourceIn, F(100)) << "slid clips keep their source";
       }},
      {"sliding into a gap leaves the clip before the gap whole",
       {&Fixture::s},
       -F(5),
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.s), F(75));
         EXPECT_EQ(EndOf(p, f.seq, f.t), F(70));
       }},
      {"sliding across a gap into the clip beyond fails",
       {&Fixture::s},
       -F(15),
       LawOutcome::Fails,
       nullptr,
       RefusalCode::ClipsWouldOverlap,
       &Fixture::s},
      {"a neighbour left shorter than a frame fails",
       {&Fixture::q},
       -F(20),
       LawOutcome::Fails,
       nullptr,
       RefusalCode::ClipTooShort,
       &Fixture::p},
      {"a slide that snaps back to where it was has nothing to do",
       {&Fixture::q},
       F(1) / 3,
       LawOutcome::NothingToDo,
       nullptr},
      {"a slide before the timeline start fails",
       {&Fixture::p},
       -F(1),
       LawOutcome::Fails,
       nullptr,
       RefusalCode::OutsideProjectRange,
       &Fixture::p},
      {"the largest delta fails instead of wrapping",
       {&Fixture::s},
       std::numeric_limits<int64_t>::max(),
       LawOutcome::Fails,
       nullptr,
       RefusalCode::OutsideProjectRange,
       &Fixture::s},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    std::vector<uint64_t> ids;
    for (auto member : c.clips) ids.push_back(f.*member);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return SlideClips(f.seq, ids, c.delta); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
    if (c.refusal != RefusalCode::None) {
      ExpectRefusal(RefusalOfApply(f.project, SlideClips(f.seq, ids, c.delta)), c.refusal, ClipRef(f.*c.concerns));
    }
  }
}

// r shows the last 20 frames of its media: it may give up its head but its tail cannot
// grow.
TEST(SlideClips, ANeighbourCannotGrowPastItsMedia) {
  const Fixture f = MakeFixture();
  ExpectCommandLaw(
      f.project, [&](const Project&) { return SlideClips(f.seq, {f.q}, F(1)); }, LawOutcome::Changes,
      [&](const Project& p) { EXPECT_EQ(StartOf(p, f.seq, f.r), F(41)); });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return SlideClips(f.seq, {f.t}, F(1)); }, LawOutcome::Fails);
}

// Deltas an automation request may carry unchecked: a slip is limited by the source it
// has or fails, a slide fails; neither wraps a tick.
TEST(SlipClips, ExtremeDeltasAreLimitedOrFail) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Extreme {
    const char* name;
    uint64_t Fixture::*clip;
    int64_t delta;
    bool inTimeline;
    LawOutcome outcome;
    int64_t sourceIn;  // after a change
  };
  const std::vector<Extreme> cases = {
      {"source slip by the smallest delta stops at source 0", &Fixture::p, kMin, false, LawOutcome::Changes, 0},
      {"source slip of an unbounded source by the largest delta", &Fixture::u, kMax, false, LawOutcome::Fails, 0},
      {"source slip of an unbounded source by the smallest delta", &Fixture::u, kMin, false, LawOutcome::Fails, 0},
      {"timeline slip of an unbounded source by the largest delta", &Fixture::u, kMax, true, LawOutcome::Fails, 0},
      {"timeline slip of an unbounded source by the smallest delta", &Fixture::u, kMin, true, LawOutcome::Fails, 0},
      {"timeline slip of a reversed clip by the smallest delta", &Fixture::w, kMin, true, LawOutcome::Changes, 0},
      {"timeline slip of a reversed clip by the largest delta", &Fixture::w, kMax, true, LawOutcome::Changes, F(1480)},
  };
  for (const Extreme& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    const uint64_t clipId = f.*c.clip;
    ExpectCommandLaw(
        f.project, [&](const Project&) { return SlipClipsImpl(f.seq, {clipId}, c.delta, c.inTimeline); }, c.outcome,
        [&](const Project& p) {
          const Clip* clip = ClipOf(p, f.seq, clipId);
          ASSERT_NE(clip, nullptr);
          EXPECT_EQ(clip->sourceIn, c.sourceIn);
          EXPECT_EQ(clip->sourceOut - clip->sourceIn, F(20));
        });
  }

  for (int64_t delta : {kMin, kMin + 1, kMax - 1}) {
    SCOPED_TRACE(delta);
    const Fixture f = MakeFixture();
    ExpectCommandLaw(
        f.project, [&](const Project&) { return SlideClips(f.seq, {f.q}, delta); }, LawOutcome::Fails);
  }
}

}  // namespace
}  // namespace mt::project::commands
