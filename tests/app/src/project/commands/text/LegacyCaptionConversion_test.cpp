#include "project/commands/text/LegacyCaptionConversion.h"

#include <gtest/gtest.h>

#include <functional>

#include "project/CaptionEffect.h"
#include "project/Track.h"
#include "project/commands/text/CaptionClipCommands.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

struct Legacy {
  Project project;
  uint64_t sequence = 0;
  uint64_t caption = 0;     // a caption clip over [2 s, 6 s) reading `transcript`
  uint64_t transcript = 0;  // over [2 s, 6 s)
  uint64_t transcriptTrack = 0;
  uint64_t captionTrack = 0;
};

Legacy MakeLegacy() {
  Legacy f;
  SequenceBuilder b;
  b.Video(L"V1");
  f.captionTrack = b.LastTrackId();
  b.Transcript(L"Words").Clip(2 * S, 4 * S).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.sourceId = 0;
    c.MutableExtras().transcript.words = {{0, S, L"Hello.", 1.0f, false}};
  });
  f.transcript = b.LastClipId();
  f.transcriptTrack = b.LastTrackId();
  f.sequence = AddTestSequence(f.project, b.Build());
  auto id = std::make_shared<uint64_t>(0);
  EXPECT_TRUE(AddCaptionClip(f.sequence, f.transcript, {f.captionTrack, false, 0, {}}, id)->Apply(f.project));
  f.caption = *id;
  return f;
}

Clip& CaptionOf(Legacy& f) {
  return *f.project.FindSequence(f.sequence)->FindClip(f.caption);
}

void AddTranscriptClip(Legacy& f, int64_t start, int64_t duration) {
  Clip other;
  other.id = f.project.AllocateId();
  other.kind = ClipKind::Transcript;
  other.timelineStart = start;
  other.timelineDuration = duration;
  other.sourceOut = duration;
  Track& track = *f.project.FindSequence(f.sequence)->FindTrack(f.transcriptTrack);
  ASSERT_TRUE(track.Insert(other));
}

TEST(LegacyCaptionConversion, IssuesInTableOrder) {
  struct Case {
    const char* name;
    std::function<void(Legacy&)> change;
    const wchar_t* issue;
  };
  const Case cases[] = {
      {"convertible", [](Legacy&) {}, L""},
      {"locked and animated: locked first",
       [](Legacy& f) {
         f.project.FindSequence(f.sequence)->FindTrack(f.captionTrack)->Write().locked = true;
         CaptionOf(f).motion.rotation.keys.push_back({0, 0.0});
         CaptionOf(f).motion.rotation.keys.push_back({S, 10.0});
       },
       L"Unlock the caption track before converting."},
      {"a keyed rotation is animated Motion",
       [](Legacy& f) {
         CaptionOf(f).motion.rotation.keys.push_back({0, 90.0});
         CaptionOf(f).motion.rotation.keys.push_back({S, 90.0});
       },
       L"This Caption clip has animated Motion. Keep it as a legacy clip to preserve its per-cue timing."},
      {"a static 90 degree rotation", [](Legacy& f) { CaptionOf(f).motion.rotation = zk::ConstantCurve(90.0); },
       L"This Caption clip is rotated. Keep it as a legacy clip to preserve its exact rendered edges."},
      {"a static half opacity passes", [](Legacy& f) { CaptionOf(f).opacity = zk::ConstantCurve(50.0); }, L""},
      {"a keyed opacity",
       [](Legacy& f) {
         CaptionOf(f).opacity.keys.push_back({0, 50.0});
         CaptionOf(f).opacity.keys.push_back({S, 60.0});
       },
       L"This Caption clip has animated opacity or crop. Keep it as a legacy clip to preserve its per-cue timing."},
      {"an override setting bold to false",
       [](Legacy& f) {
         f.project.FindSequence(f.sequence)->FindClip(f.transcript)->MutableExtras().transcript.cueStyleOverrides = {
             {0, std::nullopt, false, std::nullopt, std::nullopt}};
       },
       L"This transcript has per-cue formatting. Keep the legacy Caption clip to preserve it."},
      {"an override setting nothing",
       [](Legacy& f) {
         f.project.FindSequence(f.sequence)->FindClip(f.transcript)->MutableExtras().transcript.cueStyleOverrides = {
             {0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
       },
       L""},
      {"another transcript clip ending where the caption starts", [](Legacy& f) { AddTranscriptClip(f, 0, 2 * S); },
       L""},
      {"another transcript clip overlapping by one tick",
       [](Legacy& f) {
         AddTranscriptClip(f, S, S);
         CaptionOf(f).timelineStart -= 1;
         CaptionOf(f).timelineDuration += 1;
       },
       L"Other transcript clips overlap this Caption clip's range. A track-bound effect would change its words."},
      {"a deleted transcript clip",
       [](Legacy& f) {
         ASSERT_TRUE(f.project.FindSequence(f.sequence)->FindTrack(f.transcriptTrack)->Remove(f.transcript));
       },
       L"Restore the Caption clip's transcript before converting."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Legacy f = MakeLegacy();
    c.change(f);
    EXPECT_EQ(LegacyCaptionConversionIssue(f.project, *f.project.FindSequence(f.sequence), f.caption), c.issue);
  }
}

TEST(LegacyCaptionConversion, BecomesABlankClipWithCaptions) {
  const Legacy f = MakeLegacy();
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return ConvertLegacyCaptionToEffect(f.sequence, f.caption); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Sequence& s = *p.FindSequence(f.sequence);
        const Clip& clip = *s.FindClip(f.caption);
        EXPECT_EQ(clip.kind, ClipKind::Blank);
        EXPECT_EQ(clip.timelineStart, 2 * S);
        EXPECT_EQ(clip.Extras().blankColor, (zk::Color{0.0f, 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(clip.Extras().caption, ClipCaption{});
        ASSERT_EQ(clip.effects.size(), 1u);
        EXPECT_EQ(clip.effects[0].type, EffectType::Captions);
        EXPECT_EQ(CaptionEffectSourceTrack(clip.effects[0]), f.transcriptTrack);
        EXPECT_EQ(s.FindTrackOfClip(f.caption)->Id(), f.captionTrack);
      });
  Legacy locked = MakeLegacy();
  locked.project.FindSequence(locked.sequence)->FindTrack(locked.captionTrack)->Write().locked = true;
  testing::ExpectCommandLaw(
      locked.project, [&](const Project&) { return ConvertLegacyCaptionToEffect(locked.sequence, locked.caption); },
      LawOutcome::Fails);
  EXPECT_EQ(ConvertLegacyCaptionToEffect(f.sequence, 0), nullptr);
}

}  // namespace
}  // namespace mt::project::commands
