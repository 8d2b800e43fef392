#include "project/commands/clip/ClipSpeed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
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
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;
using testing::StartOf;

constexpr uint64_t kMedia = 10;
constexpr int64_t kSecond = zk::kTicksPerSecond;

// V1: v [0, 4 s) with an opacity key at 2 s, then n [5 s, 6 s). V2 (sync-locked):
// m [6 s, 7 s). A1: au [0, 4 s) linked to v, then an [5 s, 6 s). A2 (locked, sync-locked):
// k [6 s, 7 s). V3: gif, an animated image. V4 (not sync-locked): h [12 s, 20 s) at half
// speed from an odd in-point to the media's end (MakeHalfSpeedAtOddOffset).
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t v = 0, n = 0, m = 0, au = 0, an = 0, k = 0, gif = 0, h = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(100), 0, kMedia).Linked(5).With([](Clip& c) {
    c.opacity.SetKey(F(50), 40.0, zk::Interpolation::Linear);
  });
  f.v = s.LastClipId();
  s.Clip(F(125), F(25), 0, kMedia);
  f.n = s.LastClipId();
  s.Video(L"V2").Clip(F(150), F(25), 0, kMedia);
  f.m = s.LastClipId();
  s.Video(L"V3").Clip(F(200), F(25), 0, kMedia).With([](Clip& c) {
    c.animatedImage.cycleDuration = F(5);
    c.animatedImage.playCount = 2;
  });
  f.gif = s.LastClipId();
  s.Video(L"V4").Clip(F(300), F(200), 0, kMedia).With(testing::MakeHalfSpeedAtOddOffset);
  f.h = s.LastClipId();
  s.TrackSettings().syncLocked = false;
  s.Audio(L"A1").Clip(0, F(100), 0, kMedia).Linked(5);
  f.au = s.LastClipId();
  s.Clip(F(125), F(25), 0, kMedia);
  f.an = s.LastClipId();
  s.Audio(L"A2").Clip(F(150), F(25), 0, kMedia);
  f.k = s.LastClipId();
  s.TrackSettings().locked = true;
  f.seq = AddTestSequence(f.project, s.Build());
  return f;
}

using SpeedCase = testing::FixtureCommandCase<Fixture>;

TEST(ClipSpeed, KeepsTheCommandLaw) {
  const std::vector<SpeedCase> cases = {
      {"rate 2/1 halves a 4 s clip and compresses its keys",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v}, {2, 1}, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip* clip = ClipOf(p, f.seq, f.v);
         EXPECT_EQ(clip->timelineDuration, 2 * kSecond);
         ASSERT_EQ(clip->opacity.keys.size(), 1u);
         EXPECT_EQ(clip->opacity.keys[0].time, F(25));
         EXPECT_EQ(StartOf(p, f.seq, f.n), F(125)) << "speeding up leaves a gap";
       }},
      {"a picture clip is rounded up to whole frames",
       [](const Fixture& f) {
         return SetClipSpeed(f.seq, {f.v}, Speed{{3, 1}, false, true}, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(ClipOf(p, f.seq, f.v)->timelineDuration, F(34)); }},
      {"a sound clip keeps the exact length",
       [](const Fixture& f) {
         return SetClipSpeed(f.seq, {f.au}, Speed{{3, 1}, false, true}, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(ClipOf(p, f.seq, f.au)->timelineDuration, (F(100) + 1) / 3);
       }},
      {"rate 2/2 on a clip at 1/1 has nothing to do",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v}, {2, 2}, true);
       },
       LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo, [](const Fixture& f) { return SequenceRef(f.seq); }},
      {"slowing down into the next clip fails without ripple",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v}, {1, 2}, false);
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap, [](const Fixture& f) { return ClipRef(f.v); }},
      {"slowing down within the room succeeds without ripple",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v}, {4, 5}, false);
       },
       LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(EndOf(p, f.seq, f.v), F(125)); }},
      {"slowing down with ripple moves later clips on sync-locked tracks, not on locked ones",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v}, {4, 5}, true);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.n), F(150));
         EXPECT_EQ(StartOf(p, f.seq, f.m), F(175));
         EXPECT_EQ(StartOf(p, f.seq, f.an), F(150));
         EXPECT_EQ(StartOf(p, f.seq, f.k), F(150)) << "a locked track never moves";
       }},
      {"picture and sound retimed together make one ripple by the larger change",
       [](const Fixture& f) {
         return SetClipSpeed(f.seq, {f.au, f.v}, Speed{{3, 1}, false, true}, true);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         // The picture lasts 34 frames (-66), the sound 33 1/3 (-66 2/3): both follow -66.
         EXPECT_EQ(StartOf(p, f.seq, f.n), F(59));
         EXPECT_EQ(StartOf(p, f.seq, f.an), F(59));
       }},
      {"reverse leaves the rate and the length",
       [](const Fixture& f) { return SetClipReverse(f.seq, {f.v}, true, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip* clip = ClipOf(p, f.seq, f.v);
         EXPECT_TRUE(clip->speed.reverse);
         EXPECT_EQ(clip->speed.rate, (zk::Rational{1, 1}));
         EXPECT_EQ(clip->timelineDuration, F(100));
         EXPECT_EQ(StartOf(p, f.seq, f.n), F(125));
       }},
      {"a clip on a locked track fails",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v, f.k}, {2, 1}, true);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const Fixture& f) { return TrackRef(SequenceOf(f.project, f.seq).FindTrackOfClip(f.k)->Id()); }},
      {"a rate too slow for the timeline fails instead of wrapping",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.v}, {1, std::numeric_limits<int64_t>::max()}, true);
       },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange,
       [](const Fixture& f) { return TrackRef(SequenceOf(f.project, f.seq).FindTrackOfClip(f.v)->Id()); }},
      {"a ripple past the largest tick fails",
       // The sound clip itself still fits (it ends about one second before the largest
       // tick); the clips after it cannot follow.
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.au}, {1000, 9077550019}, true);
       },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange,
       [](const Fixture& f) { return TrackRef(SequenceOf(f.project, f.seq).FindTrackOfClip(f.au)->Id()); }},
      // A half-speed clip from an odd in-point to the media's end: a change of speed keeps
      // its source to the tick and lasts what that source lasts at the new rate.
      {"half speed to full speed keeps the odd source range",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.h}, {1, 1}, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         testing::ExpectSource(ClipOf(p, f.seq, f.h), testing::kOddInPoint, testing::kTestMediaEnd);
         EXPECT_EQ(ClipOf(p, f.seq, f.h)->timelineDuration, F(100)) << "a tick short of 100 frames, rounded up";
       }},
      {"half speed to quarter speed with ripple keeps the odd source range",
       [](const Fixture& f) {
         return SetClipRate(f.seq, {f.h}, {1, 4}, true);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         testing::ExpectSource(ClipOf(p, f.seq, f.h), testing::kOddInPoint, testing::kTestMediaEnd);
         EXPECT_EQ(ClipOf(p, f.seq, f.h)->timelineDuration, F(400));
       }},
      {"reversing a half-speed clip keeps its odd source range",
       [](const Fixture& f) { return SetClipReverse(f.seq, {f.h}, true, false); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         testing::ExpectSource(ClipOf(p, f.seq, f.h), testing::kOddInPoint, testing::kTestMediaEnd);
         EXPECT_EQ(ClipOf(p, f.seq, f.h)->timelineDuration, F(200));
       }},
      {"animated image playback of still and sound clips has nothing to do",
       [](const Fixture& f) {
         return SetAnimatedImagePlayback(f.seq, {f.v, f.au}, 3, false);
       },
       LawOutcome::NothingToDo, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, MakeFixture);
}

// The project dump the command law compares does not show play counts, so undo and redo
// are checked here by hand.
TEST(ClipSpeed, AnimatedImagePlaybackChangesOnlyAnimatedImages) {
  const Fixture f = MakeFixture();
  Project project = f.project;
  ProjectCommandPtr command = SetAnimatedImagePlayback(f.seq, {f.v, f.gif, f.k, 4242}, 3, true);
  auto playback = [&](const Project& p) {
    const Clip* clip = ClipOf(p, f.seq, f.gif);
    return std::make_pair(clip->animatedImage.playCount, clip->animatedImage.pingPong);
  };
  ASSERT_TRUE(command->Apply(project));
  EXPECT_EQ(playback(project), std::make_pair(3, true));
  EXPECT_EQ(ClipOf(project, f.seq, f.v)->animatedImage.playCount, 0) << "a still clip is passed over";
  ASSERT_TRUE(command->Revert(project));
  EXPECT_EQ(playback(project), std::make_pair(2, false));
  ASSERT_TRUE(command->Apply(project));
  EXPECT_EQ(playback(project), std::make_pair(3, true));

  ProjectCommandPtr same = SetAnimatedImagePlayback(f.seq, {f.gif}, 3, true);
  EXPECT_FALSE(same->Apply(project));
  EXPECT_TRUE(same->NothingToDo());
}

// Two listed clips on one track ending within a frame of each other would move one
// boundary twice.
TEST(ClipSpeed, TwoClipsOfOneTrackCannotShareARipple) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Audio(L"A1").Clip(0, F(10), 0, kMedia);
  const uint64_t first = s.LastClipId();
  s.Clip(F(10), F(10) - 1, 0, kMedia);
  const uint64_t second = s.LastClipId();
  s.Audio(L"A2").Clip(F(10), F(1), 0, kMedia);
  const uint64_t other = s.LastClipId();
  const uint64_t seq = AddTestSequence(project, s.Build());
  // The first clip ends at 10 frames and moves the second; the ends differ by a frame:
  // different events, applied latest first.
  ExpectCommandLaw(
      project,
      [&](const Project&) {
        return SetClipRate(seq, {first, second}, {1, 2}, true);
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        EXPECT_EQ(StartOf(p, seq, second), F(20));
        EXPECT_EQ(StartOf(p, seq, other), F(20));
      });

  SequenceBuilder close;
  close.Audio(L"A1").Clip(0, F(10), 0, kMedia);
  const uint64_t a = close.LastClipId();
  close.Clip(F(10), 1, 0, kMedia);
  const uint64_t b = close.LastClipId();
  Project second_project;
  AddTestMedia(second_project, kMedia, "/media/a.mov");
  const uint64_t closeSeq = AddTestSequence(second_project, close.Build());
  ExpectCommandLaw(
      second_project,
      [&](const Project&) {
        return SetClipRate(closeSeq, {a, b}, {1, 2}, true);
      },
      LawOutcome::Fails);
}

TEST(ClipSpeed, FactoriesRefuseUnusableArguments) {
  Refusal why;
  EXPECT_EQ(SetClipSpeed(1, {}, Speed{}, false, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
  EXPECT_EQ(SetClipRate(1, {2}, {-1, 2}, false, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::InvalidSpeed);
  EXPECT_EQ(SetClipSpeed(1, {}, Speed{}, false), nullptr);
  EXPECT_EQ(SetClipSpeed(1, {2}, Speed{{1, 0}, false, true}, false), nullptr);
  EXPECT_EQ(SetClipSpeed(1, {2}, Speed{{-1, 1}, false, true}, false), nullptr);
  EXPECT_EQ(SetClipRate(1, {2}, {0, 1}, false), nullptr);
  EXPECT_EQ(SetClipReverse(1, {}, true, false), nullptr);
  EXPECT_EQ(SetAnimatedImagePlayback(1, {2}, 1001, false), nullptr);
  EXPECT_EQ(SetAnimatedImagePlayback(1, {2}, -1, false), nullptr);
  EXPECT_EQ(SetClipRate(1, {2}, {2, 1}, false)->Label(), L"Set Clip Speed");
  EXPECT_EQ(SetClipRate(1, {2}, {1, 0}, false), nullptr);
  EXPECT_EQ(SetClipSpeed(1, {2}, Speed{{0, 1}, false, true}, false), nullptr);
  EXPECT_EQ(SetClipSpeed(1, {2}, Speed{{1, 2}, true, false}, true)->Label(), L"Set Clip Speed");
  EXPECT_EQ(SetClipReverse(1, {2}, true, false)->Label(), L"Reverse");
  EXPECT_EQ(SetAnimatedImagePlayback(1, {2}, 1000, false)->Label(), L"Set GIF Playback");
}

// Rates an automation request may carry unchecked (the factories only ask for a positive
// rate): a length no project can hold, or below one tick, fails the edit as a whole
// with and without ripple; none wraps a tick.
TEST(ClipSpeed, ExtremeRatesFailCleanly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Extreme {
    const char* name;
    zk::Rational rate;
    LawOutcome outcome;
  };
  const std::vector<Extreme> cases = {
      {"the fastest rate leaves less than a tick", {kMax, 1}, LawOutcome::Fails},
      {"the slowest rate is longer than a project", {1, kMax}, LawOutcome::Fails},
      {"a negative denominator", {1, -1}, LawOutcome::Fails},
      {"the smallest denominator", {1, kMin}, LawOutcome::Fails},
      {"a rate a hair below 1/1 keeps the length", {kMax - 1, kMax}, LawOutcome::Changes},
  };
  for (const Extreme& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    for (bool ripple : {false, true}) {
      SCOPED_TRACE(ripple ? "ripple" : "no ripple");
      for (uint64_t clipId : {f.v, f.au}) {
        ExpectCommandLaw(
            f.project, [&](const Project&) { return SetClipRate(f.seq, {clipId}, c.rate, ripple); }, c.outcome,
            [&](const Project& p) {
              const Clip* clip = ClipOf(p, f.seq, clipId);
              ASSERT_NE(clip, nullptr);
              EXPECT_EQ(clip->speed.rate, c.rate);
              EXPECT_EQ(clip->timelineDuration, F(100));
            });
        ExpectCommandLaw(
            f.project,
            [&](const Project&) {
              return SetClipSpeed(f.seq, {clipId}, Speed{c.rate, true, false}, ripple);
            },
            c.outcome);
      }
    }
  }
  EXPECT_EQ(SetAnimatedImagePlayback(1, {2}, std::numeric_limits<int32_t>::min(), false), nullptr);
  EXPECT_EQ(SetAnimatedImagePlayback(1, {2}, std::numeric_limits<int32_t>::max(), false), nullptr);
}

}  // namespace
}  // namespace mt::project::commands

namespace mt::project::commands {
namespace {

// A graphic sped up with its cue: its other cue on a locked track refuses the change.
TEST(SetClipSpeed, AGraphicWhoseCueIsLockedIsNotRetimed) {
  Project project;
  testing::AddTestMedia(project, 10, "/media/a.mov");
  testing::SequenceBuilder b;
  b.Video(L"V1").Clip(0, testing::F(40), 0, 10).Linked(4).With([](Clip& c) {
    c.kind = ClipKind::Graphic;
    c.sourceId = 0;
  });
  const uint64_t graphic = b.LastClipId();
  b.Audio(L"A1").Clip(testing::F(10), testing::F(5), 0, 10).Linked(4).With([&](Clip& c) {
    c.MutableExtras().graphicHostId = graphic;
  });
  const uint64_t cue = b.LastClipId();
  b.Audio(L"A2").Clip(testing::F(20), testing::F(5), 0, 10).With([&](Clip& c) {
    c.MutableExtras().graphicHostId = graphic;
  });
  b.TrackSettings().locked = true;
  const uint64_t seq = testing::AddTestSequence(project, b.Build());
  const Speed twice{{2, 1}, false, true};
  testing::ExpectCommandLaw(
      project,
      [&](const Project&) {
        return SetClipSpeed(seq, {graphic, cue}, twice, false);
      },
      testing::LawOutcome::Fails);
  testing::ExpectRefusal(testing::RefusalOfApply(project, SetClipSpeed(seq, {graphic, cue}, twice, false)),
                         RefusalCode::LinkedClipLocked, ClipRef(graphic));
}

}  // namespace
}  // namespace mt::project::commands
