#include "project/commands/text/TranscriptLineCommands.h"

#include <gtest/gtest.h>

#include "project/Project.h"
#include "project/Track.h"
#include "project/TranscriptCutView.h"
#include "project/commands/text/TranscriptCutCommands.h"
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

struct Lines {
  Project project;
  uint64_t sequence = 0;
  uint64_t clip = 0;     // on an unlocked transcript track
  uint64_t locked = 0;   // on a locked transcript track
  uint64_t onVideo = 0;  // a transcript clip with the same words on a video track
};

Lines MakeLines() {
  Lines f;
  const std::vector<TranscriptWord> words = {W(0, S, L"one."), W(3 * S, 4 * S, L"two.")};
  SequenceBuilder b;
  b.Transcript(L"T1").Clip(0, 10 * S).With([&](Clip& c) { c.MutableExtras().transcript.words = words; });
  f.clip = b.LastClipId();
  b.Transcript(L"T2").Clip(0, 10 * S).With([&](Clip& c) {
    c.MutableExtras().transcript.words = words;
    c.MutableExtras().transcript.breakTicks = {3 * S};
  });
  f.locked = b.LastClipId();
  b.TrackSettings().locked = true;
  f.sequence = AddTestSequence(f.project, b.Build());
  return f;
}

const Transcript& TranscriptOf(const Project& p, const Lines& f, uint64_t clip) {
  return p.FindSequence(f.sequence)->FindClip(clip)->Extras().transcript;
}

TEST(TranscriptLineCommands, CommandLaw) {
  const std::vector<FixtureCommandCase<Lines>> cases = {
      {"split", [](const Lines& f) { return SplitTranscriptLine(f.sequence, f.clip, 3 * S); }, LawOutcome::Changes,
       [](const Lines& f, const Project& p) {
         EXPECT_EQ(TranscriptOf(p, f, f.clip).breakTicks, (std::vector<int64_t>{3 * S}));
         EXPECT_TRUE(TranscriptOf(p, f, f.clip).userEdited);
       }},
      {"split where a break is", [](const Lines& f) { return SplitTranscriptLine(f.sequence, f.locked, 3 * S); },
       LawOutcome::Fails},
      {"merge before every break fails",
       [](const Lines& f) { return MergeTranscriptLineUp(f.sequence, f.clip, 2 * S); }, LawOutcome::Fails},
      {"retime the line starting nearest the tick",
       [](const Lines& f) { return SetTranscriptLineTimes(f.sequence, f.clip, S, S, 2 * S); }, LawOutcome::Changes,
       [](const Lines& f, const Project& p) { EXPECT_EQ(TranscriptOf(p, f, f.clip).words.front().sourceStart, S); }},
      {"retime of an empty range makes no command",
       [](const Lines& f) { return SetTranscriptLineTimes(f.sequence, f.clip, 0, S, S); }, LawOutcome::Fails},
      {"add a line", [](const Lines& f) { return InsertTranscriptLine(f.sequence, f.clip, 5 * S, 6 * S, L"three"); },
       LawOutcome::Changes,
       [](const Lines& f, const Project& p) { EXPECT_EQ(TranscriptOf(p, f, f.clip).words.size(), 3u); }},
      {"same text is nothing to do",
       [](const Lines& f) { return SetTranscriptLineText(f.sequence, f.clip, 0, L"one."); }, LawOutcome::NothingToDo},
      {"new text", [](const Lines& f) { return SetTranscriptLineText(f.sequence, f.clip, 5 * S, L"too."); },
       LawOutcome::Changes,
       [](const Lines& f, const Project& p) { EXPECT_EQ(TranscriptOf(p, f, f.clip).words[1].text, L"too."); }},
      {"clip id 0 makes no command", [](const Lines& f) { return SplitTranscriptLine(f.sequence, 0, 0); },
       LawOutcome::Fails},
      {"a missing clip fails", [](const Lines& f) { return SplitTranscriptLine(f.sequence, 999999, 0); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeLines);
}

// A locked track is never edited: none of the line edits may change its transcript.
TEST(TranscriptLineCommands, LockedTracksAreRefused) {
  const std::vector<FixtureCommandCase<Lines>> cases = {
      {"split", [](const Lines& f) { return SplitTranscriptLine(f.sequence, f.locked, S / 2); }, LawOutcome::Fails},
      {"merge", [](const Lines& f) { return MergeTranscriptLineUp(f.sequence, f.locked, 3 * S); }, LawOutcome::Fails},
      {"retime", [](const Lines& f) { return SetTranscriptLineTimes(f.sequence, f.locked, 0, S, 2 * S); },
       LawOutcome::Fails},
      {"add", [](const Lines& f) { return InsertTranscriptLine(f.sequence, f.locked, 5 * S, 6 * S, L"x"); },
       LawOutcome::Fails},
      {"edit text", [](const Lines& f) { return SetTranscriptLineText(f.sequence, f.locked, 0, L"changed"); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeLines);
}

TEST(TranscriptLineCommands, MergeRemovesEveryCopyOfTheBreak) {
  Lines f = MakeLines();
  f.project.FindSequence(f.sequence)->FindTrackOfClip(f.locked)->Write().locked = false;
  f.project.FindSequence(f.sequence)->FindClip(f.locked)->MutableExtras().transcript.breakTicks = {S, 3 * S, 3 * S};
  ProjectCommandPtr merge = MergeTranscriptLineUp(f.sequence, f.locked, 3 * S);
  ASSERT_TRUE(merge->Apply(f.project));
  EXPECT_EQ(TranscriptOf(f.project, f, f.locked).breakTicks, (std::vector<int64_t>{S}));
}

TEST(TranscriptCutSequence, CreatesThreeLinkedClips) {
  struct Media {
    Project project;
  };
  const auto make = [] {
    Media m;
    AddTestMedia(m.project, 10, "/media/talk.mov");
    MediaItem audioOnly = testing::TestMedia(11, "/media/voice.wav");
    audioOnly.videoStreams = 0;
    m.project.AddMedia(audioOnly, 0);
    MediaItem pictureOnly = testing::TestMedia(13, "/media/silent.mov");
    pictureOnly.audioStreams = 0;
    m.project.AddMedia(pictureOnly, 0);
    MediaItem bare = testing::TestMedia(12, "/media/bare.mov");
    bare.frameRate = {0, 1};
    bare.width = 0;
    bare.height = 0;
    bare.sampleRate = 0;
    bare.name = L"Bare";
    m.project.AddMedia(bare, 0);
    return m;
  };
  auto created = std::make_shared<uint64_t>(0);
  const std::vector<FixtureCommandCase<Media>> cases = {
      {"from a video with sound",
       [&](const Media&) { return CreateTranscriptCutSequence(10, 0, L"Interview", created); }, LawOutcome::Changes,
       [&](const Media&, const Project& p) {
         const Sequence* s = p.FindSequence(*created);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->Read().kind, SequenceKind::TranscriptCut);
         EXPECT_EQ(s->Read().settings.name, L"Interview");
         ASSERT_EQ(s->TracksOfKind(TrackKind::Vuzer).size(), 1u);
         ASSERT_EQ(s->TracksOfKind(TrackKind::Audio).size(), 1u);
         ASSERT_EQ(s->TracksOfKind(TrackKind::Transcript).size(), 1u);
         EXPECT_EQ(s->TracksOfKind(TrackKind::Vuzer)[0].Read().name, L"V1");
         EXPECT_EQ(s->TracksOfKind(TrackKind::Audio)[0].Read().name, L"A1");
         EXPECT_EQ(s->TracksOfKind(TrackKind::Transcript)[0].Read().name, L"Transcript");
         uint64_t link = 0;
         for (const Track* track : s->AllTracks()) {
           ASSERT_EQ(track->ClipCount(), 1u);
           const Clip& clip = *track->Clips()[0];
           EXPECT_EQ(clip.timelineStart, 0);
           EXPECT_EQ(clip.sourceOut, 60 * S);
           EXPECT_NE(clip.linkGroupId, 0u);
           if (link == 0) link = clip.linkGroupId;
           EXPECT_EQ(clip.linkGroupId, link);
         }
         const Clip& transcript = *s->TracksOfKind(TrackKind::Transcript)[0].Clips()[0];
         EXPECT_EQ(transcript.kind, ClipKind::Transcript);
         EXPECT_EQ(transcript.sourceId, 0u);
         EXPECT_EQ(transcript.Extras().transcript, Transcript{});
         EXPECT_TRUE(IsPureTranscriptCut(*s));
       }},
      {"empty name and no format", [&](const Media&) { return CreateTranscriptCutSequence(12, 0, L"", created); },
       LawOutcome::Changes,
       [&](const Media&, const Project& p) {
         const Sequence* s = p.FindSequence(*created);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->Read().settings.name, L"Bare");
         EXPECT_EQ(s->FrameRate(), (zk::Rational{30, 1}));
         EXPECT_EQ(s->Read().settings.width, 1920);
         EXPECT_EQ(s->Read().settings.height, 1080);
         EXPECT_EQ(s->Read().settings.sampleRate, 48000);
       }},
      {"audio only fails", [](const Media&) { return CreateTranscriptCutSequence(11, 0, L""); }, LawOutcome::Fails},
      {"picture only fails", [](const Media&) { return CreateTranscriptCutSequence(13, 0, L""); }, LawOutcome::Fails},
      {"missing media fails", [](const Media&) { return CreateTranscriptCutSequence(99, 0, L""); }, LawOutcome::Fails},
      {"media id 0 makes no command", [](const Media&) { return CreateTranscriptCutSequence(0, 0, L""); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, +make);
}

}  // namespace
}  // namespace mt::project::commands
