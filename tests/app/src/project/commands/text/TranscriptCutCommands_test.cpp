#include "project/commands/text/TranscriptCutCommands.h"

#include <gtest/gtest.h>

#include "project/Project.h"
#include "project/Track.h"
#include "project/commands/text/TranscriptLineCommands.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

// Picture, sound and transcript of media 10 over [0, 10 s), linked; lines at [0, 2 s),
// [3 s, 5 s) and [6 s, 8 s), each begun by a break.
struct Cut {
  Project project;
  uint64_t sequence = 0;
  uint64_t videoTrack = 0;
  uint64_t audioTrack = 0;
  uint64_t transcriptTrack = 0;
  uint64_t transcriptClip = 0;
  uint64_t groupId = 0;
};

Cut MakeCut(bool lockAudio) {
  Cut f;
  AddTestMedia(f.project, 10, "/media/talk.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S, 0, 10).Linked(1);
  f.videoTrack = b.LastTrackId();
  b.Audio(L"A1").Clip(0, 10 * S, 0, 10).Linked(1);
  f.audioTrack = b.LastTrackId();
  if (lockAudio) b.TrackSettings().locked = true;
  b.Transcript(L"Transcript").Clip(0, 10 * S, 0, 10).Linked(1).With([](Clip& c) {
    c.MutableExtras().transcript.words = {W(0, 2 * S, L"one."), W(3 * S, 5 * S, L"two."), W(6 * S, 8 * S, L"three.")};
    c.MutableExtras().transcript.breakTicks = {3 * S, 6 * S};
  });
  f.transcriptTrack = b.LastTrackId();
  f.transcriptClip = b.LastClipId();
  f.groupId = b.NextId();
  Sequence s = b.Build();
  s.MutableTranscriptGroups() = {{f.groupId, L"Middle", 2, false, 3 * S, 5 * S}};
  f.sequence = AddTestSequence(f.project, std::move(s));
  return f;
}
Cut Unlocked() {
  return MakeCut(false);
}
Cut AudioLocked() {
  return MakeCut(true);
}

const Sequence& Seq(const Project& p, const Cut& f) {
  return *p.FindSequence(f.sequence);
}
const Track& TrackOf(const Project& p, const Cut& f, uint64_t id) {
  return *Seq(p, f).FindTrack(id);
}

TEST(TranscriptCutCommands, StatusTextsAndCodes) {
  const struct {
    TranscriptCutStatus status;
    const wchar_t* text;
    const char* code;
  } rows[] = {
      {TranscriptCutStatus::Ready, L"Ready", "ready"},
      {TranscriptCutStatus::NoSequence, L"Open a sequence first", "no_sequence"},
      {TranscriptCutStatus::NoLines, L"Select a line", "no_lines"},
      {TranscriptCutStatus::NothingToRemove, L"Nothing to remove", "nothing_to_do"},
      {TranscriptCutStatus::Locked, L"Unlock a track to edit", "locked"},
      {TranscriptCutStatus::BadDestination, L"Move the lines somewhere outside themselves", "bad_destination"},
      {static_cast<TranscriptCutStatus>(42), L"Nothing to do", "nothing_to_do"},
  };
  for (const auto& row : rows) {
    EXPECT_STREQ(TranscriptCutStatusText(row.status), row.text);
    EXPECT_STREQ(TranscriptCutStatusCode(row.status), row.code);
  }
}

TEST(TranscriptCutCommands, Plans) {
  const Cut f = Unlocked();
  const Sequence& s = Seq(f.project, f);
  const TimeRange touching[] = {{3 * S, 4 * S}, {4 * S, 5 * S}};
  TranscriptCutPlan plan = PlanDeleteTranscriptLines(s, touching);
  EXPECT_EQ(plan.status, TranscriptCutStatus::Ready);
  EXPECT_EQ(plan.ranges, (std::vector<TimeRange>{{3 * S, 5 * S}}));
  EXPECT_EQ(plan.removedDuration, 2 * S);
  EXPECT_EQ(plan.resultingDuration, 8 * S);

  const TimeRange withinOneFrame[] = {{S + 1, S + 2}};
  EXPECT_EQ(PlanDeleteTranscriptLines(s, withinOneFrame).status, TranscriptCutStatus::NothingToRemove);
  EXPECT_EQ(PlanDeleteTranscriptLines(s, {}).status, TranscriptCutStatus::NoLines);
  const TimeRange everything[] = {{0, 10 * S}};
  EXPECT_EQ(PlanDeleteTranscriptLines(s, everything).resultingDuration, 0);

  const TimeRange middle[] = {{3 * S, 5 * S}};
  EXPECT_EQ(PlanMoveTranscriptLines(s, middle, 4 * S).status, TranscriptCutStatus::BadDestination);
  EXPECT_EQ(PlanMoveTranscriptLines(s, middle, 3 * S).status, TranscriptCutStatus::NothingToRemove);
  EXPECT_EQ(PlanMoveTranscriptLines(s, middle, 5 * S).status, TranscriptCutStatus::Ready);
  EXPECT_EQ(PlanMoveTranscriptLines(s, middle, 0).resultingDuration, 10 * S);

  const Cut locked = AudioLocked();
  plan = PlanDeleteTranscriptLines(Seq(locked.project, locked), middle);
  EXPECT_EQ(plan.lockedTracksKept, 1u);
  EXPECT_EQ(plan.resultingDuration, 10 * S);  // the locked sound keeps its length

  Cut allLocked = Unlocked();
  for (Track* track : allLocked.project.FindSequence(allLocked.sequence)->AllTracks()) track->Write().locked = true;
  EXPECT_EQ(PlanDeleteTranscriptLines(Seq(allLocked.project, allLocked), middle).status, TranscriptCutStatus::Locked);
}

TEST(TranscriptCutCommands, CommandLaw) {
  const std::vector<TimeRange> middle = {{3 * S, 5 * S}};
  const std::vector<FixtureCommandCase<Cut>> cases = {
      {"delete closes the gap on every track and drops the group inside",
       [&](const Cut& f) { return DeleteTranscriptLines(f.sequence, middle); }, LawOutcome::Changes,
       [](const Cut& f, const Project& p) {
         EXPECT_EQ(Seq(p, f).Duration(), 8 * S);
         EXPECT_EQ(TrackOf(p, f, f.transcriptTrack).ClipCount(), 2u);
         const Clip& tail = *TrackOf(p, f, f.transcriptTrack).Clips().back();
         EXPECT_EQ(tail.timelineStart, 3 * S);
         EXPECT_EQ(tail.Extras().transcript.words.front().text, L"three.");
         EXPECT_TRUE(Seq(p, f).TranscriptGroups().empty());
       }},
      {"delete with the sound locked keeps the sound where it was",
       [&](const Cut& f) { return DeleteTranscriptLines(f.sequence, middle); }, LawOutcome::Changes,
       [](const Cut& f, const Project& p) {
         EXPECT_EQ(TrackOf(p, f, f.audioTrack).ClipCount(), 1u);
         EXPECT_EQ(ClipTimelineEnd(*TrackOf(p, f, f.audioTrack).Clips().front()), 10 * S);
         EXPECT_EQ(ClipTimelineEnd(*TrackOf(p, f, f.videoTrack).Clips().back()), 8 * S);
       }},
      {"delete of everything leaves an empty timeline",
       [](const Cut& f) {
         return DeleteTranscriptLines(f.sequence, {{0, 10 * S}});
       },
       LawOutcome::Changes,
       [](const Cut& f, const Project& p) {
         EXPECT_EQ(Seq(p, f).Duration(), 0);
         for (const Track* track : Seq(p, f).AllTracks()) EXPECT_EQ(track->ClipCount(), 0u);
       }},
      {"delete of nothing but a frame fragment fails",
       [](const Cut& f) {
         return DeleteTranscriptLines(f.sequence, {{S + 1, S + 2}});
       },
       LawOutcome::Fails},
      {"no ranges make no command", [](const Cut& f) { return DeleteTranscriptLines(f.sequence, {}); },
       LawOutcome::Fails},
      {"move the last line first",
       [](const Cut& f) {
         return MoveTranscriptLines(f.sequence, {{6 * S, 8 * S}}, 0);
       },
       LawOutcome::Changes,
       [](const Cut& f, const Project& p) {
         EXPECT_EQ(Seq(p, f).Duration(), 10 * S);
         const Clip& first = *TrackOf(p, f, f.transcriptTrack).Clips().front();
         EXPECT_EQ(first.timelineStart, 0);
         EXPECT_EQ(first.Extras().transcript.words.front().text, L"three.");
         EXPECT_EQ(Seq(p, f).TranscriptGroups().front().start, 5 * S);  // the group moved right
       }},
      {"move two ranges keeps their order",
       [](const Cut& f) {
         return MoveTranscriptLines(f.sequence, {{3 * S, 5 * S}, {6 * S, 8 * S}}, 0);
       },
       LawOutcome::Changes,
       [](const Cut& f, const Project& p) {
         const auto& clips = TrackOf(p, f, f.transcriptTrack).Clips();
         ASSERT_GE(clips.size(), 3u);
         EXPECT_EQ(clips[0]->Extras().transcript.words.front().text, L"two.");
         EXPECT_EQ(clips[1]->Extras().transcript.words.front().text, L"three.");
         EXPECT_EQ(clips[1]->timelineStart, 2 * S);
       }},
      {"move into itself fails",
       [](const Cut& f) {
         return MoveTranscriptLines(f.sequence, {{3 * S, 5 * S}}, 4 * S);
       },
       LawOutcome::Fails},
      {"move to its own start is nothing to do",
       [](const Cut& f) {
         return MoveTranscriptLines(f.sequence, {{3 * S, 5 * S}}, 3 * S);
       },
       LawOutcome::NothingToDo},
      {"move to its own end still cuts at the edges",
       [](const Cut& f) {
         return MoveTranscriptLines(f.sequence, {{3 * S, 5 * S}}, 5 * S);
       },
       LawOutcome::Changes,
       [](const Cut& f, const Project& p) { EXPECT_EQ(TrackOf(p, f, f.videoTrack).ClipCount(), 3u); }},
  };
  std::vector<FixtureCommandCase<Cut>> unlocked;
  std::vector<FixtureCommandCase<Cut>> locked;
  for (const auto& c : cases)
    (std::string(c.name).find("locked") != std::string::npos ? locked : unlocked).push_back(c);
  testing::ExpectCommandLawForEach(unlocked, &Unlocked);
  testing::ExpectCommandLawForEach(locked, &AudioLocked);
}

TEST(TranscriptCutCommands, GroupCommands) {
  auto created = std::make_shared<uint64_t>(0);
  const std::vector<FixtureCommandCase<Cut>> cases = {
      {"group two selections covers what lies between",
       [&](const Cut& f) {
         return GroupTranscriptLines(f.sequence, {{6 * S, 7 * S}, {S, 2 * S}}, L"", created);
       },
       LawOutcome::Changes,
       [&](const Cut& f, const Project& p) {
         const TranscriptGroup& group = Seq(p, f).TranscriptGroups().back();
         EXPECT_EQ(group.name, L"Group");
         EXPECT_EQ(group.start, S);
         EXPECT_EQ(group.end, 7 * S);
         EXPECT_EQ(group.id, *created);
         EXPECT_NE(group.id, 0u);
       }},
      {"ranges out of order merge into one group, appended last",
       [&](const Cut& f) {
         return GroupTranscriptLines(f.sequence, {{2 * S, 3 * S}, {S, 2 * S}}, L"Both", created);
       },
       LawOutcome::Changes,
       [&](const Cut& f, const Project& p) {
         const auto& groups = Seq(p, f).TranscriptGroups();
         ASSERT_EQ(groups.size(), 2u);
         EXPECT_EQ(groups.back().id, *created);
         EXPECT_EQ(groups.back().name, L"Both");
         EXPECT_EQ(groups.back().start, S);
         EXPECT_EQ(groups.back().end, 3 * S);
         EXPECT_EQ(groups.back().color, 0);
         EXPECT_FALSE(groups.back().collapsed);
       }},
      {"group of ranges inside one frame fails",
       [](const Cut& f) {
         return GroupTranscriptLines(f.sequence, {{S + 1, S + 2}}, L"x");
       },
       LawOutcome::Fails},
      {"group of nothing makes no command", [](const Cut& f) { return GroupTranscriptLines(f.sequence, {}, L"x"); },
       LawOutcome::Fails},
      {"ungroup", [](const Cut& f) { return UngroupTranscriptGroup(f.sequence, f.groupId); }, LawOutcome::Changes},
      {"ungroup a missing group fails", [](const Cut& f) { return UngroupTranscriptGroup(f.sequence, 999999); },
       LawOutcome::Fails},
      {"rename", [](const Cut& f) { return SetTranscriptGroupName(f.sequence, f.groupId, L""); }, LawOutcome::Changes,
       [](const Cut& f, const Project& p) { EXPECT_EQ(Seq(p, f).TranscriptGroups()[0].name, L""); }},
      {"rename to the same name", [](const Cut& f) { return SetTranscriptGroupName(f.sequence, f.groupId, L"Middle"); },
       LawOutcome::NothingToDo},
      {"same colour", [](const Cut& f) { return SetTranscriptGroupColor(f.sequence, f.groupId, 2); },
       LawOutcome::NothingToDo},
      {"colour", [](const Cut& f) { return SetTranscriptGroupColor(f.sequence, f.groupId, 5); }, LawOutcome::Changes},
      {"collapse", [](const Cut& f) { return SetTranscriptGroupCollapsed(f.sequence, f.groupId, true); },
       LawOutcome::Changes},
      {"expand an expanded group",
       [](const Cut& f) { return SetTranscriptGroupCollapsed(f.sequence, f.groupId, false); }, LawOutcome::NothingToDo},
      {"group id 0 makes no command", [](const Cut& f) { return SetTranscriptGroupName(f.sequence, 0, L"x"); },
       LawOutcome::Fails},
      {"ungroup id 0", [](const Cut& f) { return UngroupTranscriptGroup(f.sequence, 0); }, LawOutcome::Fails},
      {"colour of group id 0", [](const Cut& f) { return SetTranscriptGroupColor(f.sequence, 0, 3); },
       LawOutcome::Fails},
      {"collapse group id 0", [](const Cut& f) { return SetTranscriptGroupCollapsed(f.sequence, 0, true); },
       LawOutcome::Fails},
      {"rename a missing group fails", [](const Cut& f) { return SetTranscriptGroupName(f.sequence, 999999, L"x"); },
       LawOutcome::Fails},
      {"colour a missing group fails", [](const Cut& f) { return SetTranscriptGroupColor(f.sequence, 999999, 3); },
       LawOutcome::Fails},
      {"collapse a missing group fails",
       [](const Cut& f) { return SetTranscriptGroupCollapsed(f.sequence, 999999, true); }, LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &Unlocked);

  const Cut f = Unlocked();
  const struct {
    ProjectCommandPtr command;
    const wchar_t* label;
    bool derived;
  } labels[] = {
      {GroupTranscriptLines(f.sequence, {{0, S}}, L""), L"Group Lines", true},
      {UngroupTranscriptGroup(f.sequence, 1), L"Ungroup Lines", true},
      {SetTranscriptGroupName(f.sequence, 1, L""), L"Rename Group", true},
      {SetTranscriptGroupColor(f.sequence, 1, 1), L"Set Group Color", true},
      {SetTranscriptGroupCollapsed(f.sequence, 1, true), L"Collapse Group", false},
      {DeleteTranscriptLines(f.sequence, {{0, S}}), L"Delete Lines", true},
      {MoveTranscriptLines(f.sequence, {{0, S}}, 0), L"Move Lines", true},
      {CreateTranscriptCutSequence(10, 0, L""), L"Create Transcript-Cut Sequence", true},
      {SplitTranscriptLine(f.sequence, 1, 0), L"Split Line", true},
      {MergeTranscriptLineUp(f.sequence, 1, 0), L"Merge Line", true},
      {SetTranscriptLineTimes(f.sequence, 1, 0, 0, 1), L"Retime Line", true},
      {InsertTranscriptLine(f.sequence, 1, 0, 1, L"x"), L"Add Line", true},
      {SetTranscriptLineText(f.sequence, 1, 0, L"x"), L"Edit Line", true},
  };
  for (const auto& row : labels) {
    ASSERT_NE(row.command, nullptr);
    EXPECT_EQ(row.command->Label(), row.label);
    EXPECT_EQ(row.command->AffectsDerivedOutput(), row.derived);
  }
}

}  // namespace
}  // namespace mt::project::commands
