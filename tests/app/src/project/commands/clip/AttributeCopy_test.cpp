#include "project/commands/clip/AttributeCopy.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ClipParameterTesting.h"
#include "support/RefusalTesting.h"

namespace mt::project::commands {
namespace {

using testing::ClipParameterFixture;
using testing::F;
using testing::FixtureClip;
using testing::LawOutcome;
using Case = testing::FixtureCommandCase<ClipParameterFixture>;

constexpr ClipAttributeSet kAll{true, true, true, true, true, true};

ClipAttributeSet Only(bool ClipAttributeSet::*flag) {
  ClipAttributeSet set;
  set.*flag = true;
  return set;
}

Effect MakeEffect(uint64_t id, EffectType type) {
  Effect effect;
  effect.id = id;
  effect.type = type;
  return effect;
}

// The video clip as the copied source: moved, faded 2 s in and 3 s out, with one
// picture effect.
Clip Source(const ClipParameterFixture& f) {
  Clip source = FixtureClip(f.project, f, f.video);
  source.motion.rotation = zk::ConstantCurve(30);
  source.opacity = zk::ConstantCurve(50);
  source.fadeIn = F(50);
  source.fadeOut = F(75);
  source.effects = {MakeEffect(900, EffectType::Transform)};
  return source;
}

EffectType FirstSoundEffectType() {
  for (int32_t i = 0; i <= 176; ++i) {
    if (DomainOf(static_cast<EffectType>(i)) == EffectDomain::Audio) return static_cast<EffectType>(i);
  }
  return EffectType::Transform;
}

Clip MixedEffectsSource(const ClipParameterFixture& f) {
  Clip source = Source(f);
  source.effects = {MakeEffect(900, EffectType::Transform), MakeEffect(901, FirstSoundEffectType())};
  return source;
}

// The video clip moved, faded, at opacity 100 in Multiply, with an effect; the audio clip
// at -6 dB with a channel level.
ClipParameterFixture DressedFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Sequence* s = f.project.FindSequence(f.sequenceId);
  Clip* video = s->FindClip(f.video);
  video->motion.scale.SetKey(0, 50, zk::Interpolation::Linear);
  video->blendMode = BlendMode::Multiply;
  video->effects = {MakeEffect(800, EffectType::Transform)};
  video->fadeIn = F(2);
  Clip* audio = s->FindClip(f.audio);
  audio->audio.gainDb = zk::ConstantCurve(-6);
  audio->audio.channelLevels = {0.5};
  audio->audio.pan.SetKey(0, 0.2, zk::Interpolation::Linear);
  f.project.NoteId(900);
  return f;
}

TEST(PasteClipAttributes, CopiesTheChosenGroupsOntoClipsOfTheirKind) {
  const std::vector<Case> cases = {
      {"every group onto the source itself",
       [](const auto& f) { return PasteClipAttributes(f.sequenceId, Source(f), {f.video}, kAll); },
       LawOutcome::NothingToDo, nullptr},
      {"motion onto an audio and a title clip changes the title only",
       [](const auto& f) {
         return PasteClipAttributes(f.sequenceId, Source(f), {f.audio, f.title}, Only(&ClipAttributeSet::motion));
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(FixtureClip(p, f, f.title).motion.rotation.constant, 30.0);
         EXPECT_EQ(FixtureClip(p, f, f.audio).motion, FixtureClip(f.project, f, f.audio).motion);
       }},
      {"effects go by domain with new ids",
       [](const auto& f) {
         return PasteClipAttributes(f.sequenceId, MixedEffectsSource(f), {f.title, f.audio},
                                    Only(&ClipAttributeSet::effects));
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Clip& title = FixtureClip(p, f, f.title);
         ASSERT_EQ(title.effects.size(), 1u);
         EXPECT_EQ(title.effects[0].type, EffectType::Transform);
         EXPECT_GT(title.effects[0].id, 901u) << "a fresh id";
         const Clip& audio = FixtureClip(p, f, f.audio);
         ASSERT_EQ(audio.effects.size(), 1u);
         EXPECT_EQ(audio.effects[0].type, FirstSoundEffectType());
         EXPECT_NE(audio.effects[0].id, title.effects[0].id);
       }},
      {"fades are clamped to the target's length",
       [](const auto& f) {
         return PasteClipAttributes(f.sequenceId, Source(f), {f.audio, f.title}, Only(&ClipAttributeSet::fades));
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(FixtureClip(p, f, f.audio).fadeIn, F(50));
         EXPECT_EQ(FixtureClip(p, f, f.audio).fadeOut, F(50)) << "4 s clip: 2 s in leaves 2 s";
         EXPECT_EQ(FixtureClip(p, f, f.title).fadeIn, F(10)) << "a 10-frame clip";
         EXPECT_EQ(FixtureClip(p, f, f.title).fadeOut, 0);
       }},
      {"five captions or visualization effects refuse picture targets",
       [](const auto& f) {
         Clip source = Source(f);
         source.effects.assign(5, MakeEffect(0, EffectType::MusicVisualization));
         return PasteClipAttributes(f.sequenceId, source, {f.audio, f.title}, Only(&ClipAttributeSet::effects));
       },
       LawOutcome::Fails, nullptr, RefusalCode::EffectsRefused, [](const auto& f) { return ClipRef(f.video); }},
      {"five of them are fine for sound targets only",
       [](const auto& f) {
         Clip source = Source(f);
         source.effects.assign(5, MakeEffect(0, EffectType::MusicVisualization));
         source.effects.push_back(MakeEffect(0, FirstSoundEffectType()));
         return PasteClipAttributes(f.sequenceId, source, {f.audio}, Only(&ClipAttributeSet::effects));
       },
       LawOutcome::Changes, nullptr},
      {"an empty list gives no command",
       [](const auto& f) { return PasteClipAttributes(f.sequenceId, Source(f), {}, kAll); }, LawOutcome::Fails,
       nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
  testing::ExpectCommandLawForEach(
      std::vector<Case>{
          {"effects from a clip without effects remove them",
           [](const auto& f) {
             return PasteClipAttributes(f.sequenceId, FixtureClip(f.project, f, f.title), {f.video},
                                        Only(&ClipAttributeSet::effects));
           },
           LawOutcome::Changes,
           [](const auto& f, const Project& p) { EXPECT_TRUE(FixtureClip(p, f, f.video).effects.empty()); }},
      },
      &DressedFixture);
}

TEST(RemoveClipAttributes, ReturnsGroupsToTheirDefaults) {
  const std::vector<Case> cases = {
      {"opacity resets the blend mode",
       [](const auto& f) { return RemoveClipAttributes(f.sequenceId, {f.video}, Only(&ClipAttributeSet::opacity)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(FixtureClip(p, f, f.video).blendMode, BlendMode::Normal); }},
      {"audio levels of a video clip",
       [](const auto& f) { return RemoveClipAttributes(f.sequenceId, {f.video}, Only(&ClipAttributeSet::audio)); },
       LawOutcome::NothingToDo, nullptr},
      {"audio levels of a sound clip",
       [](const auto& f) { return RemoveClipAttributes(f.sequenceId, {f.audio}, Only(&ClipAttributeSet::audio)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(FixtureClip(p, f, f.audio).audio, AudioLevels{}); }},
      {"everything",
       [](const auto& f) {
         return RemoveClipAttributes(f.sequenceId, {f.video, f.lockedVideo}, kAll);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Clip& clip = FixtureClip(p, f, f.video);
         EXPECT_EQ(clip.motion, DefaultMotionFor(1920, 1080));
         EXPECT_TRUE(clip.effects.empty());
         EXPECT_EQ(clip.fadeIn, 0);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &DressedFixture);
}

TEST(ResetParameter, RestoresTheDefaultCurve) {
  const std::vector<Case> cases = {
      {"scale with keys", [](const auto& f) { return ResetParameter(f.sequenceId, {f.video}, ParamId::Scale); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(FixtureClip(p, f, f.video).motion.scale, zk::ConstantCurve(100));
       }},
      {"pivot X of a big source is half the frame",
       [](const auto& f) { return ResetParameter(f.sequenceId, {f.bigVideo}, ParamId::PivotX); },
       LawOutcome::NothingToDo, nullptr},
      // Volume and Pan have a default on sound clips: 0 dB and centre.
      {"volume of a sound clip", [](const auto& f) { return ResetParameter(f.sequenceId, {f.audio}, ParamId::Volume); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(FixtureClip(p, f, f.audio).audio.gainDb, zk::ConstantCurve(0));
       }},
      {"pan of a sound clip", [](const auto& f) { return ResetParameter(f.sequenceId, {f.audio}, ParamId::Pan); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(FixtureClip(p, f, f.audio).audio.pan, zk::ConstantCurve(0)); }},
      {"volume of picture clips only is an error",
       [](const auto& f) {
         return ResetParameter(f.sequenceId, {f.video, f.title}, ParamId::Volume);
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.video); }},
      {"a locked clip is passed over",
       [](const auto& f) { return ResetParameter(f.sequenceId, {f.lockedAudio}, ParamId::Volume); },
       LawOutcome::NothingToDo, nullptr},
      {"an empty list gives no command", [](const auto& f) { return ResetParameter(f.sequenceId, {}, ParamId::Scale); },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &DressedFixture);
  EXPECT_EQ(ResetParameter(1, {2}, ParamId::Opacity)->Label(), L"Reset Opacity");
}

}  // namespace
}  // namespace mt::project::commands
