#include "project/commands/timeline/Removal.h"

#include <gtest/gtest.h>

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
using testing::ExpectCommandLaw;
using testing::ExpectRefusal;
using testing::F;
using testing::LawOutcome;
using testing::RefusalOfApply;
using testing::SequenceBuilder;
using testing::Spans;

constexpr uint64_t kMedia = 10;

// Tracks V1, V2, A1, A2 built by the caller; ids remembered by name.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  std::vector<uint64_t> tracks;  // in the order added
  std::vector<uint64_t> clips;   // in the order added

  explicit Fixture(const std::function<void(SequenceBuilder&, Fixture&)>& build) {
    AddTestMedia(project, kMedia, "/media/a.mov");
    SequenceBuilder b;
    build(b, *this);
    seq = AddTestSequence(project, b.Build());
  }
  static void Track(SequenceBuilder& b, Fixture& f, bool audio) {
    if (audio) {
      b.Audio(L"A");
    } else {
      b.Video(L"V");
    }
    f.tracks.push_back(b.LastTrackId());
  }
  static void Clip(SequenceBuilder& b, Fixture& f, int64_t start, int64_t duration) {
    b.Clip(start, duration, 0, kMedia);
    f.clips.push_back(b.LastClipId());
  }
  Spans SpansOf(const Project& p, size_t track) const { return testing::SpansOf(p, seq, tracks[track]); }
};

TEST(RemoveClips, RippleDeleteOfALinkedPairClosesOneGap) {
  // Picture and sound, 2 s each, ending at 10 s, then clips at 12 s on both tracks.
  Fixture f([](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, F(200), F(50));
    b.Linked(5);
    Fixture::Clip(b, f, F(300), F(25));
    Fixture::Track(b, f, true);
    Fixture::Clip(b, f, F(200), F(50));
    b.Linked(5);
    Fixture::Clip(b, f, F(300), F(25));
  });
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return RemoveClips(f.seq, {f.clips[0], f.clips[2]}, DeleteMode::Ripple);
      },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 0), (Spans{{F(250), F(25)}}));
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{F(250), F(25)}})) << "one gap of 2 s, not two";
      });
}

TEST(RemoveClips, GapsCloseByTheLongestAndLatestFirst) {
  struct Case {
    const char* name;
    std::function<void(SequenceBuilder&, Fixture&)> build;
    std::vector<size_t> remove;  // indices into clips
    Spans track0, track1;
  } cases[] = {
      {"2 s and 3 s ending together move later material by 3 s",
       [](SequenceBuilder& b, Fixture& f) {
         Fixture::Track(b, f, false);
         Fixture::Clip(b, f, F(200), F(50));
         Fixture::Clip(b, f, F(300), F(25));
         Fixture::Track(b, f, false);
         Fixture::Clip(b, f, F(175), F(75));
         Fixture::Clip(b, f, F(300), F(25));
       },
       {0, 2},
       {{F(225), F(25)}},
       {{F(225), F(25)}}},
      {"two gaps on one track close latest first",
       [](SequenceBuilder& b, Fixture& f) {
         Fixture::Track(b, f, false);
         Fixture::Clip(b, f, F(200), F(50));
         Fixture::Clip(b, f, F(250), F(100));
         Fixture::Clip(b, f, F(450), F(50));
         Fixture::Clip(b, f, F(500), F(10));
         Fixture::Track(b, f, false);
       },
       {0, 2},
       {{F(200), F(100)}, {F(400), F(10)}},
       {}},
      {"ends less than a frame apart close one gap by the longest",
       [](SequenceBuilder& b, Fixture& f) {
         Fixture::Track(b, f, false);
         b.TrackSettings().syncLocked = false;
         Fixture::Clip(b, f, F(200), F(50));
         Fixture::Clip(b, f, F(300), F(25));
         Fixture::Track(b, f, false);
         b.TrackSettings().syncLocked = false;
         Fixture::Clip(b, f, F(175) + F(1) / 2, F(75));
         Fixture::Clip(b, f, F(300), F(25));
       },
       {0, 2},
       {{F(225), F(25)}},
       {{F(225), F(25)}}},
      {"ends a whole frame apart close two gaps",
       [](SequenceBuilder& b, Fixture& f) {
         Fixture::Track(b, f, false);
         b.TrackSettings().syncLocked = false;
         Fixture::Clip(b, f, F(200), F(50));
         Fixture::Clip(b, f, F(300), F(25));
         Fixture::Track(b, f, false);
         b.TrackSettings().syncLocked = false;
         Fixture::Clip(b, f, F(176), F(75));
         Fixture::Clip(b, f, F(300), F(25));
       },
       {0, 2},
       {{F(250), F(25)}},
       {{F(225), F(25)}}},
      {"an unlocked sync-locked track follows, a locked one does not",
       [](SequenceBuilder& b, Fixture& f) {
         Fixture::Track(b, f, false);
         Fixture::Clip(b, f, 0, F(50));
         Fixture::Clip(b, f, F(50), F(10));
         Fixture::Track(b, f, true);
         Fixture::Clip(b, f, F(100), F(10));
         Fixture::Track(b, f, true);
         Fixture::Clip(b, f, F(100), F(10));
         b.TrackSettings().locked = true;
       },
       {0},
       {{0, F(10)}},
       {{F(50), F(10)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.build);
    std::vector<uint64_t> ids;
    for (size_t i : c.remove) ids.push_back(f.clips[i]);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return RemoveClips(f.seq, ids, DeleteMode::Ripple); }, LawOutcome::Changes,
        [&](const Project& after) {
          EXPECT_EQ(f.SpansOf(after, 0), c.track0);
          EXPECT_EQ(f.SpansOf(after, 1), c.track1);
          if (f.tracks.size() > 2) {
            EXPECT_EQ(f.SpansOf(after, 2), (Spans{{F(100), F(10)}})) << "the locked track stays";
          }
        });
  }
}

TEST(RemoveClips, RepeatsMissingAndLockedClips) {
  Fixture f([](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(10));
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(10));
    b.TrackSettings().locked = true;
  });
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return RemoveClips(f.seq, {f.clips[0], f.clips[0], 424242}, DeleteMode::Leave);
      },
      LawOutcome::Changes, [&](const Project& after) { EXPECT_TRUE(f.SpansOf(after, 0).empty()); });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveClips(f.seq, {f.clips[1]}, DeleteMode::Ripple); },
      LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(f.project, RemoveClips(f.seq, {f.clips[1]}, DeleteMode::Ripple)),
                RefusalCode::TrackLocked, TrackRef(f.tracks[1]));
  // With nothing removed the first skipped clip says why; a removal elsewhere succeeds.
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return RemoveClips(f.seq, {424242, f.clips[1]}, DeleteMode::Leave);
      },
      LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(f.project, RemoveClips(f.seq, {424242, f.clips[1]}, DeleteMode::Leave)),
                RefusalCode::ClipMissing, ClipRef(424242));
  EXPECT_EQ(RemoveClips(f.seq, {}, DeleteMode::Leave), nullptr);
  Refusal why;
  EXPECT_EQ(RemoveClips(f.seq, {}, DeleteMode::Leave, {}, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
  EXPECT_EQ(RemoveClips(f.seq, {1}, DeleteMode::Leave)->Label(), L"Clear");
  EXPECT_EQ(RemoveClips(f.seq, {1}, DeleteMode::Ripple)->Label(), L"Ripple Delete");
}

TEST(RemoveRange, SnapsSplitsAndRipples) {
  // V1 [0, 20 f) targeted, V2 [12 f, 20 f) targeted, A1 not targeted but sync-locked.
  const auto build = [](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(20));
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, F(12), F(8));
    Fixture::Track(b, f, true);
    Fixture::Clip(b, f, F(10), F(5));
    b.TrackSettings().targeted = false;
  };
  Fixture f(build);
  const int64_t in = F(4) + F(1) / 2;   // 4.5 frames -> frame 4
  const int64_t out = F(9) + F(1) / 5;  // 9.2 frames -> frame 9
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, in, out, DeleteMode::Leave, {}); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 0), (Spans{{0, F(4)}, {F(9), F(11)}}));
        EXPECT_EQ(f.SpansOf(after, 2), (Spans{{F(10), F(5)}}));
      });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, in, out, DeleteMode::Ripple, {}); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 0), (Spans{{0, F(4)}, {F(4), F(11)}}));
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{F(7), F(8)}}));
        EXPECT_EQ(f.SpansOf(after, 2), (Spans{{F(5), F(5)}})) << "sync-locked, shifted but not cut";
      });
  // Over empty time on the targets: nothing to lift, but an extract still closes it when
  // a target has a clip after the range.
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, F(30), F(40), DeleteMode::Leave, {}); },
      LawOutcome::NothingToDo);
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, F(1), F(3), DeleteMode::Ripple, {f.tracks[1]}); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{F(10), F(8)}}));
        EXPECT_EQ(f.SpansOf(after, 0), (Spans{{0, F(20)}})) << "not a target: neither cut nor moved (it starts before)";
      });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, F(5), F(5), DeleteMode::Leave, {}); },
      LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(f.project, RemoveRange(f.seq, F(5), F(5), DeleteMode::Leave, {})),
                RefusalCode::EmptyRange, SequenceRef(f.seq));
  ExpectRefusal(RefusalOfApply(f.project, RemoveRange(f.seq, F(30), F(40), DeleteMode::Leave, {})),
                RefusalCode::NothingToDo, SequenceRef(f.seq));
}

TEST(DeleteGap, ClosesExactlyOneBoundedGap) {
  // V1: [0,10) [20,30); V2 (sync-locked): a clip inside the gap's span; A1: free there.
  const auto build = [](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(10));
    Fixture::Clip(b, f, F(20), F(10));
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, F(12), F(4));
    Fixture::Clip(b, f, F(25), F(4));
    Fixture::Track(b, f, true);
    Fixture::Clip(b, f, F(25), F(4));
  };
  Fixture f(build);
  ExpectCommandLaw(
      f.project, [&](const Project&) { return DeleteGap(f.seq, f.tracks[0], F(10), F(20)); }, LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 0), (Spans{{0, F(10)}, {F(10), F(10)}}));
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{F(12), F(4)}, {F(25), F(4)}})) << "material in the span holds it";
        EXPECT_EQ(f.SpansOf(after, 2), (Spans{{F(15), F(4)}}));
      });
  struct Case {
    const char* name;
    int64_t start, end;
  } refusals[] = {
      {"one tick short", F(10), F(20) - 1},
      {"one tick early", F(10) - 1, F(20)},
      {"no clip after the gap", F(30), F(40)},
      {"reversed", F(20), F(10)},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return DeleteGap(f.seq, f.tracks[0], c.start, c.end); }, LawOutcome::Fails);
    ExpectRefusal(RefusalOfApply(f.project, DeleteGap(f.seq, f.tracks[0], c.start, c.end)), RefusalCode::NoGapThere,
                  TrackRef(f.tracks[0]));
  }
  ExpectCommandLaw(
      f.project, [&](const Project&) { return DeleteGap(f.seq, 424242, F(10), F(20)); }, LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(f.project, DeleteGap(f.seq, 424242, F(10), F(20))), RefusalCode::TrackMissing,
                TrackRef(424242));
}

TEST(Removal, LabelsOfRangesAndGaps) {
  EXPECT_EQ(RemoveRange(1, 0, F(5), DeleteMode::Ripple, {})->Label(), L"Extract");
  EXPECT_EQ(RemoveRange(1, 0, F(5), DeleteMode::Leave, {})->Label(), L"Lift");
  EXPECT_EQ(RemoveRange(1, 0, F(5), static_cast<DeleteMode>(9), {})->Label(), L"Lift") << "other values leave a gap";
  EXPECT_EQ(RemoveRange(1, 0, F(5), DeleteMode::Ripple, {}, L"Cut Range")->Label(), L"Cut Range");
  EXPECT_EQ(DeleteGap(1, 2, 0, F(5))->Label(), L"Delete Gap");
}

// Automation hands the removals any 64-bit bounds. Each row ends as stated, keeping the
// command law, without overflowing on the way (the sanitizers watch).
TEST(Removal, ExtremeBoundsFromAutomationFailCleanly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t lastFrame = zk::SnapToFrame(kMax, {25, 1});
  // V1 [0, 10 f) [20 f, 30 f); V2 a clip ending at the last frame the timeline holds.
  const auto build = [&](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(10));
    Fixture::Clip(b, f, F(20), F(10));
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, lastFrame - F(2), F(2));
  };
  Fixture f(build);
  struct RangeCase {
    const char* name;
    int64_t in, out;
    DeleteMode mode;
    LawOutcome outcome;
  } ranges[] = {
      {"every tick, extracted", kMin, kMax, DeleteMode::Ripple, LawOutcome::Changes},
      {"every tick, lifted", kMin, kMax, DeleteMode::Leave, LawOutcome::Changes},
      {"reversed extremes", kMax, kMin, DeleteMode::Ripple, LawOutcome::Fails},
      {"both at the smallest tick", kMin, kMin, DeleteMode::Ripple, LawOutcome::Fails},
      {"both at the largest tick", kMax, kMax, DeleteMode::Ripple, LawOutcome::Fails},
      {"within the last frame", kMax - 1, kMax, DeleteMode::Ripple, LawOutcome::Fails},
      {"from the smallest tick to 0", kMin, 0, DeleteMode::Ripple, LawOutcome::Fails},
      {"from the last clip's start to the largest tick", lastFrame - F(2), kMax, DeleteMode::Ripple,
       LawOutcome::Changes},
  };
  for (const RangeCase& c : ranges) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return RemoveRange(f.seq, c.in, c.out, c.mode, {}); }, c.outcome,
        [&](const Project& after) { EXPECT_TRUE(f.SpansOf(after, 1).empty()) << "the last clip is gone"; });
  }
  struct GapCase {
    const char* name;
    int64_t start, end;
  } gaps[] = {
      {"smallest to largest", kMin, kMax},
      {"smallest to the gap's end", kMin, F(20)},
      {"gap start to the largest tick", F(10), kMax},
      {"both at the largest tick", kMax, kMax},
      {"last tick", kMax - 1, kMax},
  };
  for (const GapCase& c : gaps) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        f.project, [&](const Project&) { return DeleteGap(f.seq, f.tracks[0], c.start, c.end); }, LawOutcome::Fails);
  }
  // The gap before the clip at the end of the timeline closes like any other.
  ExpectCommandLaw(
      f.project, [&](const Project&) { return DeleteGap(f.seq, f.tracks[1], 0, lastFrame - F(2)); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{0, F(2)}}));
      });
  // Ripple-deleting V1's first clip pulls the last clip left; ids at the ends of their
  // range name no clip.
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveClips(f.seq, {f.clips[0]}, DeleteMode::Ripple); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{lastFrame - F(12), F(2)}}));
      });
  ExpectCommandLaw(
      f.project,
      [&](const Project&) {
        return RemoveClips(f.seq, {0, std::numeric_limits<uint64_t>::max()}, DeleteMode::Ripple);
      },
      LawOutcome::Fails);
}

TEST(RemoveRange, ALockedTrackNeverTakesPartEvenWhenListed) {
  // V1 [0, 20 f) and V2 (locked) [0, 20 f), both listed: only V1 is cut and closed.
  Fixture f([](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(20));
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, 0, F(20));
    b.TrackSettings().locked = true;
  });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, F(5), F(10), DeleteMode::Ripple, f.tracks); },
      LawOutcome::Changes,
      [&](const Project& after) {
        EXPECT_EQ(f.SpansOf(after, 0), (Spans{{0, F(5)}, {F(5), F(10)}}));
        EXPECT_EQ(f.SpansOf(after, 1), (Spans{{0, F(20)}})) << "locked: neither split, cleared nor moved";
      });
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RemoveRange(f.seq, F(5), F(10), DeleteMode::Ripple, {f.tracks[1]}); },
      LawOutcome::NothingToDo);
  // A locked track with a gap says so rather than that there is no gap.
  Fixture gapped([](SequenceBuilder& b, Fixture& f) {
    Fixture::Track(b, f, false);
    Fixture::Clip(b, f, F(10), F(10));
    b.TrackSettings().locked = true;
  });
  ExpectCommandLaw(
      gapped.project, [&](const Project&) { return DeleteGap(gapped.seq, gapped.tracks[0], 0, F(10)); },
      LawOutcome::Fails);
  ExpectRefusal(RefusalOfApply(gapped.project, DeleteGap(gapped.seq, gapped.tracks[0], 0, F(10))),
                RefusalCode::TrackLocked, TrackRef(gapped.tracks[0]));
}

}  // namespace
}  // namespace mt::project::commands
