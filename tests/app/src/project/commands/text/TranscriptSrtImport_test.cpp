#include "project/commands/text/TranscriptSrtImport.h"

#include <gtest/gtest.h>

#include "project/Project.h"
#include "project/Track.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t MS = S / 1000;
constexpr int64_t F = S / 25;

struct Import {
  Project project;
  uint64_t sequence = 0;
  uint64_t track = 0;   // an empty transcript track
  uint64_t locked = 0;  // a locked transcript track
  uint64_t video = 0;   // a video track
};

Import MakeImport() {
  Import f;
  SequenceBuilder b;  // 25 frames a second
  b.Video(L"V1");
  f.video = b.LastTrackId();
  b.Transcript(L"T1");
  f.track = b.LastTrackId();
  b.Transcript(L"T2");
  f.locked = b.LastTrackId();
  b.TrackSettings().locked = true;
  f.sequence = AddTestSequence(f.project, b.Build());
  return f;
}

const CaptionTrack kTwoCues = {{1000 * MS, 2000 * MS, L"Hello there"}, {2500 * MS, 3500 * MS, L"second\nline"}};

const Clip& OnlyClip(const Project& p, uint64_t sequence, uint64_t track) {
  const Track& t = *p.FindSequence(sequence)->FindTrack(track);
  EXPECT_EQ(t.ClipCount(), 1u);
  return *t.Clips().front();
}

TEST(TranscriptSrtImport, KeepsTheCommandLawAndTellsWhy) {
  const std::vector<FixtureCommandCase<Import>> cases = {
      {"two cues at 25 fps",
       [](const Import& f) { return ImportTranscriptSrt(f.sequence, f.track, "/subs/talk.srt", kTwoCues, nullptr); },
       LawOutcome::Changes,
       [](const Import& f, const Project& p) {
         const Clip& clip = OnlyClip(p, f.sequence, f.track);
         EXPECT_EQ(clip.name, L"talk");
         EXPECT_EQ(clip.timelineStart, S);
         EXPECT_EQ(clip.timelineDuration, 2520 * MS) << "the end raised to the next frame: 3.52 s";
         EXPECT_EQ(clip.sourceIn, 0);
         EXPECT_EQ(clip.sourceOut, 2520 * MS);
         const Transcript& t = clip.Extras().transcript;
         EXPECT_EQ(t.origin, TranscriptOrigin::Imported);
         EXPECT_TRUE(t.userEdited);
         EXPECT_EQ(t.breakTicks, (std::vector<int64_t>{0, 1500 * MS, 2520 * MS}));
         ASSERT_EQ(t.words.size(), 4u) << "every token of both lines is a word";
         EXPECT_EQ(t.words[2].text, L"second");
         EXPECT_EQ(t.words[3].text, L"line");
         EXPECT_EQ(t.words[3].sourceEnd, 2500 * MS);
         for (const TranscriptWord& w : t.words) EXPECT_TRUE(w.timeInterpolated);
       }},
      {"cues out of order enter in time order",
       [](const Import& f) {
         return ImportTranscriptSrt(f.sequence, f.track, "late.srt",
                                    {{5 * S, 6 * S, L"later"}, {S, 2 * S, L"first"}, {S, 3 * S, L"same start"}},
                                    nullptr);
       },
       LawOutcome::Changes,
       [](const Import& f, const Project& p) {
         const Clip& clip = OnlyClip(p, f.sequence, f.track);
         EXPECT_EQ(clip.timelineStart, S);
         EXPECT_EQ(clip.timelineDuration, 5 * S);
         const Transcript& t = clip.Extras().transcript;
         EXPECT_EQ(t.breakTicks, (std::vector<int64_t>{0, 4 * S, 5 * S})) << "sorted, the repeated start kept once";
         ASSERT_EQ(t.words.size(), 4u);
         EXPECT_EQ(t.words[0].text, L"first");
         EXPECT_EQ(t.words[3].text, L"later");
         for (size_t k = 1; k < t.words.size(); ++k) EXPECT_GE(t.words[k].sourceStart, t.words[k - 1].sourceStart);
       }},
      {"an unknown track gets a new transcript track",
       [](const Import& f) { return ImportTranscriptSrt(f.sequence, 999999, "a.srt", kTwoCues, nullptr); },
       LawOutcome::Changes,
       [](const Import& f, const Project& p) {
         const auto& tracks = p.FindSequence(f.sequence)->TracksOfKind(TrackKind::Transcript);
         ASSERT_EQ(tracks.size(), 3u);
         EXPECT_EQ(tracks.back().ClipCount(), 1u);
       }},
      {"a video track",
       [](const Import& f) { return ImportTranscriptSrt(f.sequence, f.video, "a.srt", kTwoCues, nullptr); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip, [](const Import& f) { return TrackRef(f.video); }},
      {"a locked track",
       [](const Import& f) { return ImportTranscriptSrt(f.sequence, f.locked, "a.srt", kTwoCues, nullptr); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Import& f) { return TrackRef(f.locked); }},
      {"one cue inside one frame boundary",
       [](const Import& f) {
         return ImportTranscriptSrt(f.sequence, f.track, "a.srt", {{2 * F, 2 * F, L"x"}}, nullptr);
       },
       LawOutcome::Fails, nullptr, RefusalCode::EmptyRange, [](const Import& f) { return TrackRef(f.track); }},
      {"times past the tick range",
       [](const Import& f) {
         return ImportTranscriptSrt(f.sequence, f.track, "a.srt", {{0, INT64_MAX, L"x"}}, nullptr);
       },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, [](const Import& f) { return TrackRef(f.track); }},
  };
  testing::ExpectCommandLawForEach(cases, &MakeImport);
}

TEST(TranscriptSrtImport, RefusalSentencesComeFromTheCommand) {
  struct Case {
    const char* name;
    uint64_t Import::*track;
    const wchar_t* sentence;
  };
  const Case cases[] = {
      {"video", &Import::video, L"Import SRT needs a transcript track."},
      {"locked", &Import::locked, L"Unlock the transcript track first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Import f = MakeImport();
    ProjectCommandPtr command = ImportTranscriptSrt(f.sequence, f.*c.track, "a.srt", kTwoCues, nullptr);
    ASSERT_NE(command, nullptr);
    ASSERT_FALSE(command->Apply(f.project));
    ASSERT_NE(LastRefusalOf(*command), nullptr);
    EXPECT_EQ(LastRefusalOf(*command)->sentence, c.sentence);
  }
}

TEST(TranscriptSrtImport, TheSameFileTwiceIsRefusedTheSecondTime) {
  Import f = MakeImport();
  ASSERT_TRUE(ImportTranscriptSrt(f.sequence, f.track, "a.srt", kTwoCues, nullptr)->Apply(f.project));
  ProjectCommandPtr again = ImportTranscriptSrt(f.sequence, f.track, "a.srt", kTwoCues, nullptr);
  ASSERT_FALSE(again->Apply(f.project));
  EXPECT_EQ(LastRefusalOf(*again)->sentence,
            L"That time range already has a transcript. Choose another track or a different file.");
}

TEST(TranscriptSrtImport, FileErrorsMakeNoCommand) {
  zk::test::TempDir dir{"srt-import"};
  zk::test::WriteText(dir / "talk.vtt", "WEBVTT\n");
  zk::test::WriteText(dir / "blank.srt", "\n\nnothing here\n");
  zk::test::WriteText(dir / "talk.srt", "1\r\n00:00:01,000 --> 00:00:03,500\r\nHi\r\n");
  const Import f = MakeImport();
  std::string error;
  EXPECT_EQ(ImportTranscriptSrt(f.sequence, f.track, dir / "talk.vtt", &error), nullptr);
  EXPECT_EQ(error, "WebVTT is not supported. Use SRT.");
  EXPECT_EQ(ImportTranscriptSrt(f.sequence, f.track, dir / "blank.srt", &error), nullptr);
  EXPECT_EQ(error, "The SubRip file contains no caption cues.");
  error.clear();
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return ImportTranscriptSrt(f.sequence, f.track, dir / "talk.srt", &error); },
      LawOutcome::Changes,
      [&](const Project& p) {
        EXPECT_EQ(OnlyClip(p, f.sequence, f.track).timelineDuration, 2520 * MS);
        EXPECT_EQ(OnlyClip(p, f.sequence, f.track).name, L"talk");
      });
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace mt::project::commands
