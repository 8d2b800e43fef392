#include "project/commands/text/TranscriptTitles.h"

#include <gtest/gtest.h>

#include "project/CaptionStyle.h"
#include "project/Track.h"
#include "project/edit/SequenceEdit.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::Spans;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t F = S / 25;

struct Titles {
  Project project;
  uint64_t sequence = 0;
  uint64_t transcript =
      0;  // three cues: [0, 1 s) [2 s, 3 s) [4 s, 5 s) + a 1/3-frame cue at 6 s, at 10 s on the timeline
  uint64_t transcriptTrack = 0;
  uint64_t otherTranscriptTrack = 0;
  uint64_t videoTrack = 0;   // a video clip under the second cue
  uint64_t titleTrack = 0;   // a title clip under the first cue
  uint64_t lockedTrack = 0;  // an empty locked video track
  uint64_t audioTrack = 0;
};

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

Titles MakeTitles() {
  Titles f;
  AddTestMedia(f.project, 1, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(12 * S, S);
  f.videoTrack = b.LastTrackId();
  b.Video(L"V2").Clip(10 * S, 10 * F).With([](Clip& c) {
    c.kind = ClipKind::Title;
    c.sourceId = 0;
  });
  f.titleTrack = b.LastTrackId();
  b.Video(L"V3");
  f.lockedTrack = b.LastTrackId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1");
  f.audioTrack = b.LastTrackId();
  b.Transcript(L"T1").Clip(10 * S, 10 * S).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.sourceId = 0;
    Transcript& t = c.MutableExtras().transcript;
    t.words = {W(0, S, L"one."), W(2 * S, 3 * S, L"two."), W(4 * S, 5 * S, L"three."), W(6 * S, 6 * S + F / 3, L"")};
    t.breakTicks = {2 * S, 4 * S, 6 * S};
    t.cueStyleOverrides = {{2 * S, 3, std::nullopt, std::nullopt, std::nullopt},
                           {4 * S, std::nullopt, true, std::nullopt, std::nullopt}};
  });
  f.transcript = b.LastClipId();
  f.transcriptTrack = b.LastTrackId();
  b.Transcript(L"T2");
  f.otherTranscriptTrack = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.Write().captions = {true, f.transcriptTrack, 0};
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  return f;
}

TitleText Style() {
  TitleText style;
  style.fontFamily = L"Inter";
  style.bold = false;
  return style;
}

const Track& NewestVideo(const Project& p, const Titles& f) {
  return p.FindSequence(f.sequence)->TracksOfKind(TrackKind::Vuzer).back();
}

TEST(TranscriptTitles, KeepsTheCommandLaw) {
  const std::vector<FixtureCommandCase<Titles>> cases = {
      {"a title per cue on a new track",
       [](const Titles& f) { return MakeTitlesFromTranscript(f.sequence, f.transcript, 424242, Style()); },
       LawOutcome::Changes,
       [](const Titles& f, const Project& p) {
         const Track& track = NewestVideo(p, f);
         const Spans spans = testing::SpansOf(track);
         ASSERT_EQ(spans.size(), 4u);
         EXPECT_EQ(Spans(spans.begin(), spans.begin() + 3), (Spans{{10 * S, S}, {12 * S, S}, {14 * S, S}}));
         EXPECT_EQ(spans[3].first, 16 * S) << "a cue shorter than a frame still gives a title";
         EXPECT_GE(spans[3].second, F);
         EXPECT_EQ(spans[3].second % F, 0);
         const Clip& plain = *track.Clips()[0];
         EXPECT_EQ(plain.Extras().title.text, L"one.");
         EXPECT_EQ(plain.Extras().title.fontFamily, L"Inter");
         EXPECT_EQ(plain.name, L"one.");
         const Clip& preset = *track.Clips()[1];
         EXPECT_NE(preset.Extras().title.fontFamily, L"Inter") << "a preset override takes the preset's look";
         EXPECT_TRUE(track.Clips()[2]->Extras().title.bold) << "a bold override keeps the style, bold";
         EXPECT_EQ(track.Clips()[2]->Extras().title.fontFamily, L"Inter");
         EXPECT_EQ(track.Clips()[3]->name, L"Title") << "an empty caption text";
         EXPECT_FALSE(p.FindSequence(f.sequence)->Read().captions.enabled) << "live captions switched off";
       }},
      {"a video clip under a cue",
       [](const Titles& f) { return MakeTitlesFromTranscript(f.sequence, f.transcript, f.videoTrack, Style()); },
       LawOutcome::Fails},
      {"titles under a cue are overwritten",
       [](const Titles& f) { return MakeTitlesFromTranscript(f.sequence, f.transcript, f.titleTrack, Style()); },
       LawOutcome::Changes,
       [](const Titles& f, const Project& p) {
         const Track& track = *p.FindSequence(f.sequence)->FindTrack(f.titleTrack);
         EXPECT_EQ(track.ClipCount(), 4u);
         EXPECT_EQ(track.Clips()[0]->Extras().title.text, L"one.");
       }},
      {"an audio track",
       [](const Titles& f) { return MakeTitlesFromTranscript(f.sequence, f.transcript, f.audioTrack, Style()); },
       LawOutcome::Fails},
      {"a locked track",
       [](const Titles& f) { return MakeTitlesFromTranscript(f.sequence, f.transcript, f.lockedTrack, Style()); },
       LawOutcome::Fails},
      {"a clip that is no transcript",
       [](const Titles& f) {
         const uint64_t video = f.project.FindSequence(f.sequence)->FindTrack(f.videoTrack)->Clips()[0]->id;
         return MakeTitlesFromTranscript(f.sequence, video, 0, Style());
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeTitles);
}

// The ranged form, as an edit inside another: half a cue, disabled titles, captions kept.
TEST(TranscriptTitles, RangedForm) {
  struct Case {
    const char* name;
    int64_t start;
    int64_t end;
    bool enabled;
    bool made;
    Spans spans;
  };
  const Case cases[] = {
      {"half of the first cue, from the next frame start, disabled",
       10 * S + S / 2 + 1,
       11 * S + S / 2,
       false,
       true,
       {{10 * S + 13 * F, 12 * F}}},
      {"no cue inside", 11 * S + S / 2, 11 * S + S * 3 / 4, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Titles f = MakeTitles();
    SequenceEdit edit(L"Ranged", f.sequence, [&](Project& project, Sequence& sequence) {
      return MakeTitlesInto(project, sequence, f.transcript, 424242, Style(), c.start, c.end, c.enabled)
                 ? EditResult::Changed
                 : EditResult::Failed;
    });
    ASSERT_EQ(edit.Apply(f.project), c.made);
    if (!c.made) continue;
    const Track& track = NewestVideo(f.project, f);
    EXPECT_EQ(testing::SpansOf(track), c.spans);
    EXPECT_EQ(track.Clips()[0]->enabled, c.enabled);
    EXPECT_TRUE(f.project.FindSequence(f.sequence)->Read().captions.enabled) << "disabled titles keep captions";
  }
}

TEST(TranscriptTitles, CaptionsReadingAnotherTrackStayOn) {
  Titles f = MakeTitles();
  f.project.FindSequence(f.sequence)->Write().captions.sourceTrack = f.otherTranscriptTrack;
  f.project.FindSequence(f.sequence)->FindTrack(f.otherTranscriptTrack)->Write().enabled = true;
  ProjectCommandPtr make = MakeTitlesFromTranscript(f.sequence, f.transcript, 0, Style());
  ASSERT_TRUE(make->Apply(f.project));
  EXPECT_TRUE(f.project.FindSequence(f.sequence)->Read().captions.enabled);
}

}  // namespace
}  // namespace mt::project::commands
