#include "project/commands/sequence/SequenceMarks.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

// 25 fps. V1: [0, 10) and [20, 30); V2: [5, 8); A1: [0, 40). The in mark at frame 4 and
// the out mark at frame 12 when `marked`.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0, a1 = 0;
};

Fixture Build(bool marked) {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(10)).Clip(F(20), F(10));
  f.v1 = b.LastTrackId();
  b.Video(L"V2").Clip(F(5), F(3));
  f.v2 = b.LastTrackId();
  b.Audio(L"A1").Clip(F(0), F(40));
  f.a1 = b.LastTrackId();
  Sequence sequence = b.Build();
  if (marked) {
    sequence.Write().inPoint = F(4);
    sequence.Write().outPoint = F(12);
  }
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

Fixture MakeMarked() {
  return Build(true);
}
Fixture MakeUnmarked() {
  return Build(false);
}

Fixture MakeEmpty() {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1");
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

void ExpectMarks(const Project& p, const Fixture& f, int64_t in, int64_t out) {
  EXPECT_EQ(SequenceOf(p, f.seq).Content().inPoint, in);
  EXPECT_EQ(SequenceOf(p, f.seq).Content().outPoint, out);
}

using Case = FixtureCommandCase<Fixture>;

void RunCases(const std::vector<Case>& cases, Fixture (*make)()) {
  ExpectCommandLawForEach(cases, make);
}

TEST(SequenceMarks, MarksFollowTheirRules) {
  const int64_t tenPointFour = F(10) + F(1) * 2 / 5;
  RunCases(
      std::vector<Case>{
          {"mark in snaps down to the frame start",
           [&](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkIn, tenPointFour); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(10), F(12)); }},
          {"mark in at the current in mark's frame changes nothing",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkIn, F(4) + 7); },
           LawOutcome::NothingToDo},
          {"mark in at the out mark clears the out mark",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkIn, F(12)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(12), kUnsetMark); }},
          {"mark out before the in mark clears the in mark",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkOut, F(3)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, kUnsetMark, F(3)); }},
          {"mark in with the unset time clears the in mark",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkIn, kUnsetMark); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, kUnsetMark, F(12)); }},
          {"clear in and out",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::ClearInAndOut, 0); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, kUnsetMark, kUnsetMark); }},
          {"a mark before 0 lands on 0",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkIn, -F(3)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, 0, F(12)); }},
          {"a missing sequence fails",
           [](const Fixture& f) { return SetSequenceMark(f.seq + 999, SequenceMarkEdit::ClearIn, 0); },
           LawOutcome::Fails},
      },
      &MakeMarked);
  RunCases(
      std::vector<Case>{
          {"clear out when it is clear changes nothing",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::ClearOut, 0); },
           LawOutcome::NothingToDo},
          {"mark out without an in mark keeps the in mark unset",
           [](const Fixture& f) { return SetSequenceMark(f.seq, SequenceMarkEdit::MarkOut, F(6)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, kUnsetMark, F(6)); }},
      },
      &MakeUnmarked);
}

TEST(SequenceMarks, LabelsNameTheEdit) {
  const std::vector<std::pair<SequenceMarkEdit, std::wstring>> rows = {
      {SequenceMarkEdit::MarkIn, L"Mark In"},
      {SequenceMarkEdit::MarkOut, L"Mark Out"},
      {SequenceMarkEdit::ClearIn, L"Clear In"},
      {SequenceMarkEdit::ClearOut, L"Clear Out"},
      {SequenceMarkEdit::ClearInAndOut, L"Clear In and Out"},
  };
  for (const auto& [edit, label] : rows) {
    ProjectCommandPtr command = SetSequenceMark(1, edit, kUnsetMark);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Label(), label);
    EXPECT_FALSE(command->AffectsDerivedOutput());
  }
}

TEST(SequenceMarks, InAndOutMoveTogether) {
  RunCases(
      std::vector<Case>{
          {"both marks snap", [](const Fixture& f) { return SetSequenceInOut(f.seq, F(2) + 5, F(9) + 5); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(2), F(9)); }},
          {"a negative in time lands on 0", [](const Fixture& f) { return SetSequenceInOut(f.seq, -F(2), F(9)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, 0, F(9)); }},
          {"in and out inside one frame fail", [](const Fixture& f) { return SetSequenceInOut(f.seq, F(2), F(2) + 9); },
           LawOutcome::Fails, nullptr, RefusalCode::EmptyRange, [](const Fixture& f) { return SequenceRef(f.seq); }},
          {"out before in fails", [](const Fixture& f) { return SetSequenceInOut(f.seq, F(9), F(2)); },
           LawOutcome::Fails},
          {"the current marks change nothing", [](const Fixture& f) { return SetSequenceInOut(f.seq, F(4), F(12)); },
           LawOutcome::NothingToDo},
      },
      &MakeMarked);
}

TEST(SequenceMarks, WorkAreaSnapsToTheNearestFrame) {
  RunCases(
      std::vector<Case>{
          {"ends snap to the nearest frame", [](const Fixture& f) { return SetWorkArea(f.seq, F(2) - 3, F(9) + 3); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SequenceOf(p, f.seq).Content().workAreaIn, F(2));
             EXPECT_EQ(SequenceOf(p, f.seq).Content().workAreaOut, F(9));
           }},
          {"an end before the start gives an empty area at the start",
           [](const Fixture& f) { return SetWorkArea(f.seq, F(6), F(3)); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SequenceOf(p, f.seq).Content().workAreaIn, F(6));
             EXPECT_EQ(SequenceOf(p, f.seq).Content().workAreaOut, F(6));
           }},
          {"a negative start becomes 0", [](const Fixture& f) { return SetWorkArea(f.seq, -F(6), F(3)); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { EXPECT_EQ(SequenceOf(p, f.seq).Content().workAreaIn, 0); }},
          {"the current work area changes nothing", [](const Fixture& f) { return SetWorkArea(f.seq, 0, 0); },
           LawOutcome::NothingToDo},
      },
      &MakeMarked);
}

TEST(SequenceMarks, MarkClipFindsTheClipOrGapUnderTheTime) {
  RunCases(
      std::vector<Case>{
          {"the upper video track wins", [](const Fixture& f) { return MarkClip(f.seq, F(6)); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(5), F(8)); }},
          {"a video clip wins over the audio clip", [](const Fixture& f) { return MarkClip(f.seq, F(2)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(0), F(10)); }},
          {"only the audio clip lies under the time", [](const Fixture& f) { return MarkClip(f.seq, F(35)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(0), F(40)); }},
          {"past the sequence end fails", [](const Fixture& f) { return MarkClip(f.seq, F(41)); }, LawOutcome::Fails,
           nullptr, RefusalCode::NoClipAtTime, [](const Fixture& f) { return SequenceRef(f.seq); }},
      },
      &MakeUnmarked);

  // With V1 alone targeted the gap between its clips is found; the untargeted A1
  // still bounds the sequence.
  const auto onlyV1 = []() {
    Fixture f = MakeUnmarked();
    f.project.FindSequence(f.seq)->FindTrack(f.a1)->Write().targeted = false;
    f.project.FindSequence(f.seq)->FindTrack(f.v2)->Write().targeted = false;
    return f;
  };
  RunCases(
      std::vector<Case>{
          {"a gap marks from the previous end to the next start",
           [](const Fixture& f) { return MarkClip(f.seq, F(15)); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(10), F(20)); }},
      },
      +onlyV1);
  // With V2 and A1 targeted, the time after V2's clip finds V2's gap up to the end.
  const auto v2AndAudio = []() {
    Fixture f = MakeUnmarked();
    f.project.FindSequence(f.seq)->FindTrack(f.v1)->Write().targeted = false;
    return f;
  };
  RunCases(
      std::vector<Case>{
          {"the sequence end itself fails", [](const Fixture& f) { return MarkClip(f.seq, F(45) - F(5)); },
           LawOutcome::Fails},
          {"a clip on any eligible track wins over a gap", [](const Fixture& f) { return MarkClip(f.seq, F(15)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(0), F(40)); }},
      },
      +v2AndAudio);

  // A locked upper track is passed over.
  const auto lockedV2 = []() {
    Fixture f = MakeUnmarked();
    f.project.FindSequence(f.seq)->FindTrack(f.v2)->Write().locked = true;
    return f;
  };
  RunCases(
      std::vector<Case>{
          {"a locked track is passed over", [](const Fixture& f) { return MarkClip(f.seq, F(6)); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { ExpectMarks(p, f, F(0), F(10)); }},
      },
      +lockedV2);

  RunCases(
      std::vector<Case>{
          {"a sequence without clips fails", [](const Fixture& f) { return MarkClip(f.seq, 0); }, LawOutcome::Fails},
      },
      &MakeEmpty);
}

}  // namespace
}  // namespace mt::project::commands
