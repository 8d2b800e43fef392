#include "project/commands/clip/EffectValueCommands.h"

#include <gtest/gtest.h>

#include "project/Project.h"
#include "project/TitleAnimationModel.h"
#include "project/Track.h"
#include "project/effects/MakeEffect.h"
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

struct Effects {
  Project project;
  uint64_t sequence = 0;
  uint64_t otherSequence = 0;
  uint64_t clip = 0;
  uint64_t captions = 0;  // a Captions effect of `clip`
  uint64_t blur = 0;      // a Gaussian blur of `clip`
  uint64_t lockedClip = 0;
  uint64_t lockedCaptions = 0;
  uint64_t transcriptTrack = 0;
  uint64_t videoTrack = 0;
  uint64_t audioTrack = 0;
  uint64_t foreignTranscriptTrack = 0;  // of the other sequence
  uint64_t font = 0;                    // a font media item
  uint64_t video = 1;                   // a video media item
};

Effects MakeEffects() {
  Effects f;
  AddTestMedia(f.project, f.video, "/media/a.mov");
  MediaItem font = testing::TestMedia(2, "/fonts/Inter.ttf");
  font.fontFamilies = {L"Inter"};
  f.project.AddMedia(font, 0);
  f.font = 2;

  SequenceBuilder other({25, 1}, 3000);
  other.Transcript(L"Elsewhere");
  f.foreignTranscriptTrack = other.LastTrackId();
  f.otherSequence = AddTestSequence(f.project, other.Build());

  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S);
  f.videoTrack = b.LastTrackId();
  f.clip = b.LastClipId();
  f.captions = b.NextId();
  f.blur = b.NextId();
  b.With([&](Clip& c) {
    c.effects = {MakeEffect(EffectType::GaussianBlur, f.blur), MakeEffect(EffectType::Captions, f.captions)};
  });
  b.Video(L"V2").Clip(0, 10 * S);
  f.lockedClip = b.LastClipId();
  f.lockedCaptions = b.NextId();
  b.With([&](Clip& c) { c.effects = {MakeEffect(EffectType::Captions, f.lockedCaptions)}; });
  b.TrackSettings().locked = true;
  b.Audio(L"A1");
  f.audioTrack = b.LastTrackId();
  b.Transcript(L"Words");
  f.transcriptTrack = b.LastTrackId();
  f.sequence = AddTestSequence(f.project, b.Build());
  return f;
}

const Effect& EffectIn(const Project& p, const Effects& f, uint64_t clip, uint64_t effect) {
  return *p.FindSequence(f.sequence)->FindClip(clip)->FindEffect(effect);
}

Effects WithSource() {
  Effects f = MakeEffects();
  EXPECT_TRUE(SetCaptionEffectSource(f.sequence, f.clip, f.captions, f.transcriptTrack)->Apply(f.project));
  return f;
}

TEST(EffectValueCommands, CaptionSourceAndFont) {
  const std::vector<FixtureCommandCase<Effects>> cases = {
      {"a transcript track of the sequence",
       [](const Effects& f) { return SetCaptionEffectSource(f.sequence, f.clip, f.captions, f.transcriptTrack); },
       LawOutcome::Changes,
       [](const Effects& f, const Project& p) {
         const EffectParam& source = *EffectIn(p, f, f.clip, f.captions).Find(L"Source Track");
         EXPECT_EQ(source.reference, f.transcriptTrack);
         EXPECT_EQ(source.referenceScope, f.sequence);
         EXPECT_EQ(source.text, L"Words");
       }},
      {"a video track",
       [](const Effects& f) { return SetCaptionEffectSource(f.sequence, f.clip, f.captions, f.videoTrack); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip,
       [](const Effects& f) { return TrackRef(f.videoTrack); }},
      {"an audio track",
       [](const Effects& f) { return SetCaptionEffectSource(f.sequence, f.clip, f.captions, f.audioTrack); },
       LawOutcome::Fails},
      {"a track of another sequence",
       [](const Effects& f) {
         return SetCaptionEffectSource(f.sequence, f.clip, f.captions, f.foreignTranscriptTrack);
       },
       LawOutcome::Fails},
      {"an effect of another type",
       [](const Effects& f) { return SetCaptionEffectSource(f.sequence, f.clip, f.blur, f.transcriptTrack); },
       LawOutcome::Fails},
      {"a locked track",
       [](const Effects& f) {
         return SetCaptionEffectSource(f.sequence, f.lockedClip, f.lockedCaptions, f.transcriptTrack);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const Effects& f) {
         return TrackRef(f.project.FindSequence(f.sequence)->FindTrackOfClip(f.lockedClip)->Id());
       }},
      {"a font media item",
       [](const Effects& f) { return SetCaptionEffectFontMedia(f.sequence, f.clip, f.captions, f.font); },
       LawOutcome::Changes,
       [](const Effects& f, const Project& p) {
         EXPECT_EQ(EffectIn(p, f, f.clip, f.captions).Find(L"Font Media")->reference, f.font);
       }},
      {"a video media item",
       [](const Effects& f) { return SetCaptionEffectFontMedia(f.sequence, f.clip, f.captions, f.video); },
       LawOutcome::Fails},
      {"no font when there is none",
       [](const Effects& f) { return SetCaptionEffectFontMedia(f.sequence, f.clip, f.captions, 0); },
       LawOutcome::NothingToDo},
      {"a locked font edit",
       [](const Effects& f) { return SetCaptionEffectFontMedia(f.sequence, f.lockedClip, f.lockedCaptions, f.font); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeEffects);

  const std::vector<FixtureCommandCase<Effects>> set = {
      {"the same track again",
       [](const Effects& f) { return SetCaptionEffectSource(f.sequence, f.clip, f.captions, f.transcriptTrack); },
       LawOutcome::NothingToDo},
      {"track 0 clears the source",
       [](const Effects& f) { return SetCaptionEffectSource(f.sequence, f.clip, f.captions, 0); }, LawOutcome::Changes,
       [](const Effects& f, const Project& p) {
         const EffectParam& source = *EffectIn(p, f, f.clip, f.captions).Find(L"Source Track");
         EXPECT_EQ(source.reference, 0u);
         EXPECT_EQ(source.referenceScope, 0u);
         EXPECT_EQ(source.text, L"");
       }},
  };
  testing::ExpectCommandLawForEach(set, &WithSource);
}

TEST(EffectValueCommands, TextAndAnimation) {
  TitleAnimation marquee;
  marquee.enabled = true;
  marquee.preset = TitleAnimationPreset::None;
  for (int32_t p = 0; p < 200; ++p) {
    if (TitleAnimationUsesMarquee(static_cast<TitleAnimationPreset>(p))) {
      marquee.preset = static_cast<TitleAnimationPreset>(p);
      break;
    }
  }
  ASSERT_NE(marquee.preset, TitleAnimationPreset::None) << "a scrolling preset exists";
  TitleAnimation fade = marquee;
  fade.preset = TitleAnimationPreset::None;
  fade.begin = S;
  const std::vector<FixtureCommandCase<Effects>> cases = {
      {"1024 characters are kept",
       [](const Effects& f) {
         return SetEffectText(f.sequence, f.clip, f.captions, L"Font", std::wstring(1024, L'x'));
       },
       LawOutcome::Changes,
       [](const Effects& f, const Project& p) {
         EXPECT_EQ(EffectIn(p, f, f.clip, f.captions).Find(L"Font")->text.size(), 1024u);
       }},
      {"1025 characters make no command",
       [](const Effects& f) {
         return SetEffectText(f.sequence, f.clip, f.captions, L"Font", std::wstring(1025, L'x'));
       },
       LawOutcome::Fails},
      {"the same font",
       [](const Effects& f) { return SetEffectText(f.sequence, f.clip, f.captions, L"Font", L"Urbanist"); },
       LawOutcome::NothingToDo},
      {"an empty font", [](const Effects& f) { return SetEffectText(f.sequence, f.clip, f.captions, L"Font", L""); },
       LawOutcome::Fails, nullptr, RefusalCode::InvalidValue, [](const Effects& f) { return ClipRef(f.clip); }},
      {"a curve parameter",
       [](const Effects& f) { return SetEffectText(f.sequence, f.clip, f.captions, L"Opacity", L"1"); },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, [](const Effects& f) { return ClipRef(f.clip); }},
      {"a locked track",
       [](const Effects& f) { return SetEffectText(f.sequence, f.lockedClip, f.lockedCaptions, L"Font", L"Inter"); },
       LawOutcome::Fails},
      {"a scrolling animation is stored switched off",
       [&](const Effects& f) { return SetEffectAnimationValue(f.sequence, f.clip, f.captions, marquee); },
       LawOutcome::Changes,
       [](const Effects& f, const Project& p) {
         const TitleAnimation* stored = EffectIn(p, f, f.clip, f.captions).Find(L"Animation")->animation.get();
         ASSERT_NE(stored, nullptr);
         EXPECT_FALSE(stored->enabled);
         EXPECT_EQ(stored->preset, TitleAnimationPreset::None);
       }},
      {"an animation on an effect without one",
       [&](const Effects& f) { return SetEffectAnimationValue(f.sequence, f.clip, f.blur, fade); }, LawOutcome::Fails},
      {"a locked animation edit",
       [&](const Effects& f) { return SetEffectAnimationValue(f.sequence, f.lockedClip, f.lockedCaptions, fade); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeEffects);
  EXPECT_EQ(SetEffectText(1, 2, 3, L"Font", L"Inter")->Label(), L"Set Font");
}

}  // namespace
}  // namespace mt::project::commands
