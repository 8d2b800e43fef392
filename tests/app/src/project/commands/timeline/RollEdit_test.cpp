#include "project/commands/timeline/RollEdit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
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
using testing::EndOf;
using testing::ExpectCommandLaw;
using testing::ExpectRefusal;
using testing::F;
using testing::LawOutcome;
using testing::RefusalOfApply;
using testing::SequenceBuilder;
using testing::StartOf;

constexpr uint64_t kMedia = 10;  // 1500 frames

struct Setup {
  bool pictureLocked = false;
  bool soundLocked = false;
  bool soundSyncLocked = true;
  int64_t soundCutOffset = 0;  // the sound cut sits this much later than the picture cut
  int64_t outgoingSourceIn = F(100);
  int64_t incomingSourceIn = F(200);
  int64_t soundOutgoingSourceIn = F(100);
  int64_t soundIncomingSourceIn = F(200);
};

// V1: a [0, 50) | b [50, 100); A1: a' | b' cut at 50 + offset, linked a-a' and b-b'.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t v1 = 0, a1 = 0;
  uint64_t a = 0, b = 0, sa = 0, sb = 0;
};

Fixture MakeFixture(const Setup& setup) {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(50), setup.outgoingSourceIn, kMedia).Linked(1);
  f.a = s.LastClipId();
  f.v1 = s.LastTrackId();
  s.Clip(F(50), F(50), setup.incomingSourceIn, kMedia).Linked(2);
  f.b = s.LastClipId();
  s.TrackSettings().locked = setup.pictureLocked;
  const int64_t soundCut = F(50) + setup.soundCutOffset;
  s.Audio(L"A1").Clip(0, soundCut, setup.soundOutgoingSourceIn, kMedia).Linked(1);
  f.sa = s.LastClipId();
  f.a1 = s.LastTrackId();
  s.Clip(soundCut, F(100) - soundCut, setup.soundIncomingSourceIn, kMedia).Linked(2);
  f.sb = s.LastClipId();
  s.TrackSettings().locked = setup.soundLocked;
  s.TrackSettings().syncLocked = setup.soundSyncLocked;
  s.TrackSettings().targeted = false;
  f.seq = AddTestSequence(f.project, s.Build());
  return f;
}

struct RollCase {
  const char* name;
  Setup setup;
  bool wholeTrackSearch;  // track id 0 instead of V1
  int64_t cut;
  int64_t newCut;
  RefusalCode limit;
  bool limitOnSoundTrack;
  bool soundRolls;
};

TEST(RollEdit, PlansAndAppliesTheRoll) {
  const std::vector<RollCase> cases = {
      {"later roll moves the picture and sound cuts together", {}, false, F(50), F(60), RefusalCode::None, false, true},
      {"earlier roll moves them the other way", {}, true, F(50), F(45), RefusalCode::None, false, true},
      {"a new cut snapping back onto the cut is not a valid frame",
       {},
       false,
       F(50),
       F(50) + F(1) / 3,
       RefusalCode::RollTargetInvalid,
       false,
       false},
      {"a new cut before zero is not a valid frame",
       {},
       false,
       F(50),
       -F(10),
       RefusalCode::RollTargetInvalid,
       false,
       false},
      {"the cut must be exact", {}, false, F(49), F(55), RefusalCode::RollNoCut, false, false},
      {"a locked named track",
       {.pictureLocked = true},
       false,
       F(50),
       F(55),
       RefusalCode::RollTrackLocked,
       false,
       false},
      {"a locked track is passed over in a search of targeted tracks",
       {.pictureLocked = true},
       true,
       F(50),
       F(55),
       RefusalCode::RollNoCut,
       false,
       false},
      {"rolling later than the outgoing source allows",
       {.outgoingSourceIn = F(1450)},
       false,
       F(50),
       F(51),
       RefusalCode::RollOutgoingHandle,
       false,
       false},
      {"rolling earlier than the incoming source allows",
       {.incomingSourceIn = 0},
       false,
       F(50),
       F(49),
       RefusalCode::RollIncomingHandle,
       false,
       false},
      {"linked sound on a locked sync-locked track",
       {.soundLocked = true},
       false,
       F(50),
       F(55),
       RefusalCode::RollLinkedTrackLocked,
       true,
       false},
      {"linked sound on a track that is not sync-locked stays",
       {.soundSyncLocked = false},
       false,
       F(50),
       F(55),
       RefusalCode::None,
       false,
       false},
      {"linked sound whose cut is a frame off",
       {.soundCutOffset = F(1)},
       false,
       F(50),
       F(55),
       RefusalCode::RollLinkedCutMisaligned,
       true,
       false},
      {"linked sound without source for the roll",
       {.soundOutgoingSourceIn = F(1450)},
       false,
       F(50),
       F(55),
       RefusalCode::RollLinkedOutgoingHandle,
       true,
       false},
      {"linked sound without source before the cut",
       {.soundIncomingSourceIn = 0},
       false,
       F(50),
       F(45),
       RefusalCode::RollLinkedIncomingHandle,
       true,
       false},
  };
  for (const RollCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture(c.setup);
    const uint64_t trackId = c.wholeTrackSearch ? 0 : f.v1;
    const RollEvaluation evaluation =
        EvaluateRollEdit(f.project, *f.project.FindSequence(f.seq), trackId, c.cut, c.newCut);
    EXPECT_STREQ(RefusalKey(evaluation.refusal.code), RefusalKey(c.limit));
    EXPECT_EQ(evaluation.allowed, c.limit == RefusalCode::None);
    if (c.limit != RefusalCode::None && c.limit != RefusalCode::RollNoCut) {
      EXPECT_EQ(evaluation.refusal.object, TrackRef(c.limitOnSoundTrack ? f.a1 : f.v1));
    }
    if (c.limit != RefusalCode::None) {
      EXPECT_EQ(evaluation.refusal.sentence, RefusalSentence(c.limit));
      // The command refuses with the very refusal the planner gave.
      ExpectRefusal(RefusalOfApply(f.project, RollEdit(f.seq, trackId, c.cut, c.newCut)), c.limit,
                    evaluation.refusal.object);
    }
    const int64_t target = c.newCut;
    ExpectCommandLaw(
        f.project, [&](const Project&) { return RollEdit(f.seq, trackId, c.cut, c.newCut); },
        c.limit == RefusalCode::None ? LawOutcome::Changes : LawOutcome::Fails,
        [&](const Project& p) {
          EXPECT_EQ(EndOf(p, f.seq, f.a), target);
          EXPECT_EQ(StartOf(p, f.seq, f.b), target);
          EXPECT_EQ(EndOf(p, f.seq, f.b), F(100)) << "nothing else moves";
          EXPECT_EQ(StartOf(p, f.seq, f.sb), c.soundRolls ? target : F(50));
        });
  }
}

TEST(RollEdit, MessagesAndCodes) {
  struct Wording {
    RefusalCode limit;
    const wchar_t* message;
    const char* code;
  };
  // Automation returns the codes and the editor shows the messages word for word.
  const std::vector<Wording> table = {
      {RefusalCode::RollTargetInvalid, L"The rolling edit must move to another valid frame", "invalid_roll_target"},
      {RefusalCode::RollNoCut, L"There is no rolling cut at that exact time", "no_rolling_cut"},
      {RefusalCode::RollTrackLocked, L"The roll track is locked", "roll_track_locked"},
      {RefusalCode::RollOutgoingHandle, L"The outgoing clip has no source handle for that roll",
       "outgoing_handle_exhausted"},
      {RefusalCode::RollIncomingHandle, L"The incoming clip has no source handle for that roll",
       "incoming_handle_exhausted"},
      {RefusalCode::RollLinkedTrackLocked, L"Linked audio is on a locked track. Unlock it to roll this cut",
       "linked_track_locked"},
      {RefusalCode::RollLinkedCutMisaligned, L"Linked audio does not share this cut. Restore sync before rolling",
       "linked_cut_misaligned"},
      {RefusalCode::RollLinkedOutgoingHandle, L"The linked audio outgoing clip has no source handle for that roll",
       "linked_outgoing_handle_exhausted"},
      {RefusalCode::RollLinkedIncomingHandle, L"The linked audio incoming clip has no source handle for that roll",
       "linked_incoming_handle_exhausted"},
  };
  for (const Wording& w : table) {
    SCOPED_TRACE(w.code);
    EXPECT_EQ(RefusalSentence(w.limit), w.message);
    EXPECT_STREQ(RefusalKey(w.limit), w.code);
  }
  EXPECT_EQ(RollEdit(1, 0, 0, 0)->Label(), L"Roll");
}

// Rolling onto linked sound on a locked sync-locked track: the caller that evaluates
// first can show why, naming the sound track, and the command itself fails.
TEST(RollEdit, ALockedLinkedPartnerIsExplained) {
  const Fixture f = MakeFixture({.soundLocked = true});
  const RollEvaluation evaluation = EvaluateRollEdit(f.project, *f.project.FindSequence(f.seq), f.v1, F(50), F(55));
  EXPECT_FALSE(evaluation.allowed);
  EXPECT_EQ(evaluation.refusal.object, TrackRef(f.a1));
  EXPECT_EQ(evaluation.refusal.sentence, L"Linked audio is on a locked track. Unlock it to roll this cut");
  EXPECT_STREQ(RefusalKey(evaluation.refusal.code), "linked_track_locked");
  ExpectCommandLaw(
      f.project, [&](const Project&) { return RollEdit(f.seq, f.v1, F(50), F(55)); }, LawOutcome::Fails);
}

// Cut times an automation request may carry unchecked: each is refused with a limit, and
// the command fails without wrapping a tick.
TEST(RollEdit, ExtremeTimesAreRefused) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Extreme {
    const char* name;
    int64_t cut;
    int64_t newCut;
    RefusalCode limit;
  };
  const std::vector<Extreme> cases = {
      {"a new cut at the largest tick", F(50), kMax, RefusalCode::RollOutgoingHandle},
      {"a new cut at the smallest tick", F(50), kMin, RefusalCode::RollTargetInvalid},
      {"a cut at the largest tick", kMax, F(50), RefusalCode::RollNoCut},
      {"a cut at the smallest tick", kMin, F(50), RefusalCode::RollNoCut},
      {"both at the largest tick", kMax, kMax, RefusalCode::RollTargetInvalid},
  };
  const Fixture f = MakeFixture({});
  for (const Extreme& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint64_t trackId : {f.v1, uint64_t{0}}) {
      const RollEvaluation evaluation =
          EvaluateRollEdit(f.project, *f.project.FindSequence(f.seq), trackId, c.cut, c.newCut);
      EXPECT_STREQ(RefusalKey(evaluation.refusal.code), RefusalKey(c.limit));
      ExpectCommandLaw(
          f.project, [&](const Project&) { return RollEdit(f.seq, trackId, c.cut, c.newCut); }, LawOutcome::Fails);
    }
  }
}

}  // namespace
}  // namespace mt::project::commands
