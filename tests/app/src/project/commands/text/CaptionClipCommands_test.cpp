#include "project/commands/text/CaptionClipCommands.h"

#include <gtest/gtest.h>

#include "project/Track.h"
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

struct Captions {
  Project project;
  uint64_t sequence = 0;
  uint64_t transcript = 0;  // from 1.5 frames to 10.5 frames, no link group, on the live caption track
  uint64_t second = 0;      // another transcript clip at 20 s
  uint64_t transcriptTrack = 0;
  uint64_t video = 0;    // V1, a clip over [0, 30 s)
  uint64_t empty = 0;    // V2, empty
  uint64_t locked = 0;   // V3, locked
  uint64_t audio = 0;    // an audio track
  uint64_t caption = 0;  // a caption clip on V2 reading `transcript` over [0, 20 frames)
  uint64_t style = 0;    // a project caption style
};

Captions MakeCaptions() {
  Captions f;
  // Media id 10: the whole project is checked, and a media id must not be the root bin's.
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 30 * S, 0, 10);
  f.video = b.LastTrackId();
  b.Video(L"V2");
  f.empty = b.LastTrackId();
  b.Video(L"V3");
  f.locked = b.LastTrackId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1");
  f.audio = b.LastTrackId();
  b.Transcript(L"T1").Clip(F + F / 2, 9 * F).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.sourceId = 0;
    c.MutableExtras().transcript.words = {{0, 5 * F, L"Hello there.", 1.0f, false}};
  });
  f.transcript = b.LastClipId();
  f.transcriptTrack = b.LastTrackId();
  b.Clip(20 * S, S).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.sourceId = 0;
  });
  f.second = b.LastClipId();
  Sequence sequence = b.Build();
  sequence.Write().captions = {true, f.transcriptTrack, 0};
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  CaptionStyle style = MakeCaptionStyle(CaptionStylePreset{});
  style.builtIn = false;
  style.name = L"Mine";
  f.style = f.project.AddCaptionStyle(style)->id;
  return f;
}

const Clip& Added(const Project& p, const Captions& f, uint64_t track) {
  const Track& t = *p.FindSequence(f.sequence)->FindTrack(track);
  EXPECT_EQ(t.ClipCount(), 1u);
  return *t.Clips().front();
}

TEST(CaptionClipCommands, AddKeepsTheCommandLaw) {
  auto id = std::make_shared<uint64_t>(0);
  const std::vector<FixtureCommandCase<Captions>> cases = {
      {"over the transcript, on frame edges",
       [&](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.empty, false, 0, {}}, id);
       },
       LawOutcome::Changes,
       [&](const Captions& f, const Project& p) {
         const Clip& c = Added(p, f, f.empty);
         EXPECT_EQ(c.id, *id);
         EXPECT_EQ(c.kind, ClipKind::Caption);
         EXPECT_EQ(c.name, L"Captions");
         EXPECT_EQ(c.timelineStart, F);
         EXPECT_EQ(c.timelineDuration, 10 * F) << "frame 1 to frame 11";
         EXPECT_EQ(c.Extras().caption.transcriptClip, f.transcript);
         const Clip& t = *p.FindSequence(f.sequence)->FindClip(f.transcript);
         EXPECT_NE(t.linkGroupId, 0u) << "a new link group for both";
         EXPECT_EQ(c.linkGroupId, t.linkGroupId);
         EXPECT_FALSE(p.FindSequence(f.sequence)->Read().captions.enabled) << "live captions switched off";
         EXPECT_EQ(p.FindSequence(f.sequence)->Read().captions.sourceTrack, f.transcriptTrack);
       }},
      {"a style added with the clip",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript,
                               {f.empty, false, 0, MakeCaptionStyle(static_cast<CaptionStylePreset>(2))});
       },
       LawOutcome::Changes,
       [](const Captions& f, const Project& p) {
         EXPECT_EQ(p.CaptionStyles().size(), 2u);
         EXPECT_EQ(Added(p, f, f.empty).Extras().caption.style, p.CaptionStyles().back().id);
       }},
      {"a new track",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.video, true, 0, {}});
       },
       LawOutcome::Changes,
       [](const Captions& f, const Project& p) {
         const auto& video = p.FindSequence(f.sequence)->TracksOfKind(TrackKind::Vuzer);
         ASSERT_EQ(video.size(), 4u);
         EXPECT_EQ(video.back().Read().name, L"V4");
         EXPECT_EQ(video.back().ClipCount(), 1u);
       }},
      {"a used range",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.video, false, 0, {}});
       },
       LawOutcome::Fails},
      {"an audio track",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.audio, false, 0, {}});
       },
       LawOutcome::Fails},
      {"a transcript track",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.transcriptTrack, false, 0, {}});
       },
       LawOutcome::Fails},
      {"a locked track",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.locked, false, 0, {}});
       },
       LawOutcome::Fails},
      {"a missing style",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {f.empty, false, 999, {}});
       },
       LawOutcome::Fails},
      {"id 0 makes no command",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, 0, {f.empty, false, 0, {}});
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeCaptions);
}

Captions WithCaption() {
  Captions f = MakeCaptions();
  auto id = std::make_shared<uint64_t>(0);
  EXPECT_TRUE(AddCaptionClip(f.sequence, f.transcript, {f.empty, false, 0, {}}, id)->Apply(f.project));
  f.caption = *id;
  return f;
}

TEST(CaptionClipCommands, EditsKeepTheCommandLaw) {
  const std::vector<FixtureCommandCase<Captions>> cases = {
      {"a second caption clip reuses the link group",
       [](const Captions& f) {
         return AddCaptionClip(f.sequence, f.transcript, {0, true, 0, {}});
       },
       LawOutcome::Changes,
       [](const Captions& f, const Project& p) {
         const Sequence& s = *p.FindSequence(f.sequence);
         EXPECT_EQ(s.TracksOfKind(TrackKind::Vuzer).back().Clips().front()->linkGroupId,
                   s.FindClip(f.caption)->linkGroupId);
         EXPECT_EQ(CaptionClipsReading(s, f.transcript).size(), 2u);
       }},
      {"a project style", [](const Captions& f) { return SetCaptionClipStyle(f.sequence, f.caption, f.style); },
       LawOutcome::Changes},
      {"the sequence's style again", [](const Captions& f) { return SetCaptionClipStyle(f.sequence, f.caption, 0); },
       LawOutcome::NothingToDo},
      {"a missing style", [](const Captions& f) { return SetCaptionClipStyle(f.sequence, f.caption, 999); },
       LawOutcome::Fails},
      {"another transcript clip",
       [](const Captions& f) { return SetCaptionClipSource(f.sequence, f.caption, f.second); }, LawOutcome::Changes},
      {"the same transcript clip",
       [](const Captions& f) { return SetCaptionClipSource(f.sequence, f.caption, f.transcript); },
       LawOutcome::NothingToDo},
      {"a video clip as source",
       [](const Captions& f) {
         return SetCaptionClipSource(f.sequence, f.caption,
                                     f.project.FindSequence(f.sequence)->FindTrack(f.video)->Clips()[0]->id);
       },
       LawOutcome::Fails},
      {"to titles over the overlap",
       [](const Captions& f) { return ConvertCaptionClipToTitles(f.sequence, f.caption); }, LawOutcome::Changes,
       [](const Captions& f, const Project& p) {
         const Track& track = *p.FindSequence(f.sequence)->FindTrack(f.empty);
         ASSERT_EQ(track.ClipCount(), 1u);
         const Clip& title = *track.Clips()[0];
         EXPECT_EQ(title.kind, ClipKind::Title);
         EXPECT_EQ(title.Extras().title.text, L"Hello there.");
         EXPECT_GE(title.timelineStart, F + F / 2);
         EXPECT_LE(title.timelineStart + title.timelineDuration, 11 * F);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &WithCaption);
}

TEST(CaptionClipCommands, DisabledCaptionGivesDisabledTitles) {
  Captions f = WithCaption();
  f.project.FindSequence(f.sequence)->FindClip(f.caption)->enabled = false;
  ASSERT_TRUE(ConvertCaptionClipToTitles(f.sequence, f.caption)->Apply(f.project));
  const Track& track = *f.project.FindSequence(f.sequence)->FindTrack(f.empty);
  ASSERT_EQ(track.ClipCount(), 1u);
  EXPECT_FALSE(track.Clips()[0]->enabled);
}

TEST(CaptionClipCommands, Queries) {
  const Captions f = WithCaption();
  const Sequence& s = *f.project.FindSequence(f.sequence);
  EXPECT_TRUE(CaptionClipsReading(s, 0).empty());
  EXPECT_EQ(CaptionClipsReading(s, f.transcript), (std::vector<uint64_t>{f.caption}));
  ASSERT_NE(CaptionTranscriptOf(s, *s.FindClip(f.caption)), nullptr);
  EXPECT_EQ(CaptionTranscriptOf(s, *s.FindClip(f.caption))->id, f.transcript);
  EXPECT_EQ(CaptionTranscriptOf(s, *s.FindClip(f.transcript)), nullptr);
}

}  // namespace
}  // namespace mt::project::commands
