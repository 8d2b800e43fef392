#include "engine/frames/LayerEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/frames/AnalysisPathStores.h"
#include "engine/frames/EffectTime.h"
#include "framework/look/LookParams.h"
#include "project/effects/FilmParams.h"
#include "project/effects/MakeEffect.h"
#include "project/effects/TimeEffects.h"

namespace mt::engine {
namespace {

using project::Effect;
using project::EffectType;
constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t kMs = kSecond / 1000;

Effect Make(EffectType type, uint64_t id) {
  return project::MakeEffect(type, id);
}

void Set(Effect& effect, const wchar_t* name, double value) {
  project::EffectParam* p = effect.Find(name);
  ASSERT_NE(p, nullptr) << "no parameter";
  p->value = zk::ConstantCurve(value);
}

std::vector<gfx::CompositeEffect> Build(const project::Clip& clip, const Effect* preview = nullptr,
                                        EffectPreviewFlags flags = {}, const project::MediaItem& media = {}) {
  return BuildLayerEffects(clip, media, 0, 1920, 1080, 0, 0, preview, flags);
}

TEST(EffectTime, PhaseSecondsWrapEvery4096MillisecondsWithTheTimesSign) {
  EXPECT_FLOAT_EQ(PhaseSeconds(5 * kSecond), 0.904f);
  EXPECT_FLOAT_EQ(PhaseSeconds(-kMs), -0.001f);
  EXPECT_FLOAT_EQ(PhaseSeconds(kMs - 1), 0.0f);  // truncated toward zero
  EXPECT_FLOAT_EQ(PhaseSeconds(4096 * kMs), 0.0f);
  EXPECT_FLOAT_EQ(Seconds(90 * kSecond), 90.0f);
  EXPECT_NE(PairSeed(1, 2), PairSeed(2, 1));
  EXPECT_GE(PairSeed(123, 456), 0.0f);
  EXPECT_LT(PairSeed(123, 456), 1.0f);
}

TEST(BuildLayerEffects, LeavesOutWhatIsNoPictureEffect) {
  project::Clip clip;
  const EffectType skipped[] = {EffectType::Border,        EffectType::Follow,         EffectType::Gain,
                                EffectType::Denoise,       EffectType::SlowShutter,    EffectType::StepRate,
                                EffectType::FrameHold,     EffectType::ParticleSystem, EffectType::Cutout,
                                EffectType::BackdropAurora};
  uint64_t id = 1;
  for (EffectType type : skipped) clip.effects.push_back(Make(type, id++));
  clip.effects.push_back(Make(EffectType::Sharpen, id++));
  clip.effects.back().enabled = false;
  EXPECT_TRUE(Build(clip).empty());
  clip.effects.push_back(Make(EffectType::Aperture, id++));  // shares the placement unit, but draws
  const auto effects = Build(clip);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, gfx::kEffectAperture);
}

TEST(BuildLayerEffects, HidesThePreviewedEffectButNeverId0) {
  project::Clip clip;
  clip.effects = {Make(EffectType::Sharpen, 0), Make(EffectType::GaussianBlur, 7), Make(EffectType::Sharpen, 8)};
  EffectPreviewFlags flags;
  flags.hiddenEffectId = 7;
  auto effects = Build(clip, nullptr, flags);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].kind, gfx::kEffectSharpen);
  EXPECT_EQ(effects[1].kind, gfx::kEffectSharpen);
  flags.hiddenEffectId = 0;
  EXPECT_EQ(Build(clip, nullptr, flags).size(), 3u);
}

TEST(BuildLayerEffects, FourGeneratedPlatesAtMostInListOrder) {
  project::Clip clip;
  clip.effects.push_back(Make(EffectType::Captions, 1));
  clip.effects.push_back(Make(EffectType::MusicVisualization, 2));
  clip.effects.push_back(Make(EffectType::Captions, 3));
  clip.effects.back().enabled = false;  // a disabled one takes no plate
  for (uint64_t id = 4; id <= 6; ++id) clip.effects.push_back(Make(EffectType::Captions, id));
  const auto effects = Build(clip);
  ASSERT_EQ(effects.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(effects[i].kind, gfx::kEffectParticlePlate);
    EXPECT_EQ(effects[i].parameters[0], static_cast<float>(i));
    EXPECT_EQ(effects[i].parameters[1], 0.0f);
  }
  EXPECT_EQ(GeneratedPlateIndex(clip.effects, clip.effects[0]), 0);
  EXPECT_EQ(GeneratedPlateIndex(clip.effects, clip.effects[5]), -1);
  EXPECT_EQ(GeneratedPlateIndex({}, clip.effects[0]), 0);
}

TEST(BuildLayerEffects, OnlyTheFirstEnabledTimecodeCounts) {
  project::Clip clip;
  clip.effects = {Make(EffectType::Timecode, 1), Make(EffectType::Timecode, 2), Make(EffectType::Timecode, 3)};
  clip.effects[0].enabled = false;
  Set(clip.effects[1], L"Opacity", 40);
  Set(clip.effects[2], L"Opacity", 90);
  const auto effects = Build(clip);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, gfx::kEffectTimecodeStamp);
  EXPECT_EQ(effects[0].parameters[4], 40.0f);
  float x = 0, y = 0, w = 0, h = 0;
  project::TimecodeOverlayLayout(1920, 1080, static_cast<int32_t>(std::round(clip.effects[1].Evaluate(L"Position", 0))),
                                 clip.effects[1].Evaluate(L"Size", 0), &x, &y, &w, &h, nullptr, nullptr);
  EXPECT_EQ(effects[0].parameters[0], x);
  EXPECT_EQ(effects[0].parameters[3], h);
  EXPECT_GT(effects[0].parameters[2], 0.0f);
  EffectPreviewFlags flags;
  flags.hiddenEffectId = 2;  // hiding the first hides every stamp
  EXPECT_TRUE(Build(clip, nullptr, flags).empty());
}

TEST(BuildLayerEffects, MixIsClampedAndDefaultsTo100) {
  project::Clip clip;
  clip.effects = {Make(EffectType::Bloom, 1), Make(EffectType::Transform, 2), Make(EffectType::Bloom, 3)};
  project::EffectParam* mix = clip.effects[0].Find(L"Mix");
  ASSERT_NE(mix, nullptr);
  mix->value.SetKey(0, 60, zk::Interpolation::Linear);
  mix->value.SetKey(kSecond, 140, zk::Interpolation::Linear);
  Set(clip.effects[2], L"Mix", -20);
  const auto at = [&](int64_t t) { return BuildLayerEffects(clip, {}, 0, 1920, 1080, t, t, nullptr, {}); };
  EXPECT_EQ(at(kSecond)[0].parameters[94], 100.0f);
  EXPECT_EQ(at(kSecond / 2)[0].parameters[94], 100.0f);  // 100 on the way
  EXPECT_EQ(at(kSecond / 4)[0].parameters[94], 80.0f);
  EXPECT_EQ(at(0)[1].parameters[94], 100.0f);  // no Mix parameter
  EXPECT_EQ(at(0)[2].parameters[94], 0.0f);
}

TEST(BuildLayerEffects, ThePreviewLookReplacesTheClipsLookAndOthersAreAppended) {
  project::Clip clip;
  clip.effects = {Make(EffectType::Look, 1), Make(EffectType::Sharpen, 2)};
  Effect look = Make(EffectType::Look, 9);
  auto effects = Build(clip, &look);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].kind, gfx::kEffectSharpen);  // the look goes to the end of its unit
  EXPECT_EQ(effects[1].kind, gfx::kEffectLook);
  Effect blur = Make(EffectType::GaussianBlur, 10);
  effects = Build(clip, &blur);
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(effects[2].kind, gfx::kEffectGaussianBlur);
  EXPECT_EQ(clip.effects.size(), 2u);  // the clip is not changed
}

TEST(BuildLayerEffects, DirectTypesPutTheirParametersInOrder) {
  struct Case {
    EffectType type;
    uint32_t kind;
    std::vector<const wchar_t*> names;
  };
  const Case cases[] = {
      {EffectType::Transform, 0, {L"Position X", L"Position Y", L"Scale", L"Rotation", L"Opacity"}},
      {EffectType::GaussianBlur, 1, {L"Radius", L"Extend Edges"}},
      {EffectType::BrightnessContrast, 2, {L"Brightness", L"Contrast"}},
      {EffectType::ColorBalance, 3, {L"Exposure", L"Contrast", L"Saturation", L"Temperature", L"Tint"}},
      {EffectType::LumaKey, 4, {L"Threshold", L"Softness"}},
      {EffectType::ChromaKey, 5, {L"Hue", L"Tolerance", L"Softness", L"Despill"}},
      {EffectType::DropShadow, 6, {L"Distance", L"Direction", L"Softness", L"Opacity"}},
      {EffectType::Sharpen, 7, {L"Amount"}},
  };
  for (const Case& c : cases) {
    project::Clip clip;
    clip.effects.push_back(Make(c.type, 1));
    for (size_t i = 0; i < c.names.size(); ++i) Set(clip.effects[0], c.names[i], 0.25 + static_cast<double>(i));
    const auto effects = Build(clip);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].kind, c.kind);
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(effects[0].parameters[i], 0.25f + static_cast<float>(i)) << c.kind << " slot " << i;
  }
}

TEST(BuildLayerEffects, KeyersShowTheirMatteOnlyInPreview) {
  project::Clip clip;
  clip.effects.push_back(Make(EffectType::ChromaKey, 1));
  Set(clip.effects[0], L"Choke", 12);
  Set(clip.effects[0], L"View", 2);
  EXPECT_EQ(Build(clip)[0].parameters[4], 12.0f);
  EXPECT_EQ(Build(clip)[0].parameters[5], 0.0f);
  EffectPreviewFlags flags;
  flags.keyerView = true;
  EXPECT_EQ(Build(clip, nullptr, flags)[0].parameters[5], 2.0f);
}

project::MediaItem StabilizedMedia(bool stale) {
  project::MediaItem media;
  media.id = 77;
  media.identityHigh = 5;
  media.identityLow = 6;
  project::MediaStabilization s;
  s.analyzedWidth = 100;
  s.analyzedHeight = 100;
  s.frameRate = {25, 1};
  s.identityHigh = 5;
  s.identityLow = stale ? 7 : 6;
  std::vector<project::StabilizationSample> samples(40, project::StabilizationSample{0, 0, 0, 0, 1});
  samples[20].motionX = 50;  // a jolt: frame 20 lies far from the average
  s.samples = std::make_shared<const std::vector<project::StabilizationSample>>(std::move(samples));
  media.stabilization = s;
  return media;
}

TEST(BuildLayerEffects, StabilizeShiftsByTheCorrectionUnlessTheAnalysisIsStale) {
  project::Clip clip;
  clip.effects.push_back(Make(EffectType::Stabilize, 1));
  Set(clip.effects[0], L"Zoom", 110);
  const int64_t frame20 = 20 * (kSecond / 25);
  const auto stale = BuildLayerEffects(clip, StabilizedMedia(true), frame20, 1920, 1080, 0, 0, nullptr, {});
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].kind, gfx::kEffectTransform);
  EXPECT_EQ(stale[0].parameters[0], 0.0f);
  EXPECT_EQ(stale[0].parameters[1], 0.0f);
  EXPECT_EQ(stale[0].parameters[2], 110.0f);
  EXPECT_EQ(stale[0].parameters[3], 0.0f);
  EXPECT_EQ(stale[0].parameters[4], 100.0f);

  const auto fresh = BuildLayerEffects(clip, StabilizedMedia(false), frame20, 1920, 1080, 0, 0, nullptr, {});
  const project::MediaItem media = StabilizedMedia(false);
  const auto path = StabilizationPathStore::Instance().Resolve(
      77, *media.stabilization, static_cast<float>(clip.effects[0].Evaluate(L"Smoothness", 0) / 100.0));
  ASSERT_NE(path, nullptr);
  const auto c =
      media::SampleStabilizationCorrection(*path, {25, 1}, frame20, clip.effects[0].Evaluate(L"Strength", 0) / 100.0);
  EXPECT_NE(c.x, 0.0f);
  EXPECT_EQ(fresh[0].parameters[0], c.x * 1920.0f);
  EXPECT_EQ(fresh[0].parameters[1], c.y * 1080.0f);
}

TEST(BuildFilmEmulationEffect, FallsBackClampsAndRoundsChoices) {
  Effect film = Make(EffectType::AnalogFinish, 1);
  Set(film, L"Process", 1.5);
  Set(film, L"Exposure", std::nan(""));
  Set(film, L"Warmth", 400);
  Set(film, L"Texture", 1.49);
  const auto out = BuildFilmEmulationEffect(film, 0, 25 * (kSecond / 24) + 65536 * (kSecond / 24));
  EXPECT_EQ(out.kind, gfx::kEffectAnalogFinish);
  EXPECT_EQ(out.parameters[0], 2.0f);
  EXPECT_EQ(out.parameters[4], 0.0f);  // the default
  EXPECT_EQ(out.parameters[5], 100.0f);
  EXPECT_EQ(out.parameters[12], 1.0f);
  EXPECT_EQ(out.parameters[23], 25.0f);  // the 24 fps frame number modulo 65536
  for (const project::FilmParamSpec& spec : project::kFilmParams)
    if (std::wstring_view(spec.name) == L"Mix") {
      EXPECT_EQ(out.parameters[94], 100.0f);
    }
}

TEST(BuildLookEffect, SeedsTheGrainPerFrameAndPerClip) {
  Effect look = Make(EffectType::Look, 1);
  const auto a = BuildLookEffect(look, 0, 11, 5 * kSecond);
  const auto b = BuildLookEffect(look, 0, 12, 5 * kSecond);
  const auto c = BuildLookEffect(look, 0, 11, 5 * kSecond + kSecond / 24);
  EXPECT_EQ(a.kind, gfx::kEffectLook);
  EXPECT_NE(a.parameters[88], b.parameters[88]);
  EXPECT_NE(a.parameters[88], c.parameters[88]);
  EXPECT_EQ(a.parameters[88], PairSeed(5 * kSecond, 11));
  EXPECT_EQ(a.parameters[89], 904.0f);  // milliseconds, not seconds
  EXPECT_EQ(a.parameters[90], 0.0f);    // the defaults need no pyramid
  for (const zk::look::LookParam& row : zk::look::kLookParams)
    if (row.slot < 88) {
      EXPECT_EQ(a.parameters[row.slot], static_cast<float>(row.defaultValue)) << row.slot;
    }
}

TEST(BuildLookEffect, ReadsParametersByNameWhateverTheirOrder) {
  Effect look = Make(EffectType::Look, 1);
  ASSERT_GE(look.params.size(), 3u);
  for (size_t i = 0; i < look.params.size(); ++i)
    if (look.params[i].Kind() == project::EffectParamKind::Number)
      look.params[i].value = zk::ConstantCurve(0.001 * static_cast<double>(i + 1));
  Effect shuffled = look;
  std::reverse(shuffled.params.begin(), shuffled.params.end());
  const auto inOrder = BuildLookEffect(look, 0, 3, kSecond);
  EXPECT_EQ(BuildLookEffect(shuffled, 0, 3, kSecond).parameters, inOrder.parameters);
  shuffled.params.erase(shuffled.params.begin());  // a missing parameter reads 0
  const auto missing = BuildLookEffect(shuffled, 0, 3, kSecond);
  int differing = 0;
  for (size_t slot = 0; slot < 128; ++slot) differing += missing.parameters[slot] != inOrder.parameters[slot];
  EXPECT_LE(differing, 2);  // its own slot, and perhaps the pyramid switch
}

TEST(FamilyBuilders, SlotsOfEachFamily) {
  Effect vhs = Make(EffectType::Vhs, 1);
  Set(vhs, L"Speed", 50);
  Set(vhs, L"Tracking", 3);
  auto tape = BuildTapeEffect(vhs, 0, 5 * kSecond);
  EXPECT_EQ(tape.kind, gfx::kEffectTape);
  EXPECT_EQ(tape.parameters[0], 0.0f);
  EXPECT_EQ(tape.parameters[2], 3.0f);
  EXPECT_EQ(tape.parameters[5], 50.0f);
  EXPECT_FLOAT_EQ(tape.parameters[6], 0.452f);
  Set(vhs, L"Speed", -10);
  EXPECT_EQ(BuildTapeEffect(vhs, 0, 5 * kSecond).parameters[6], 0.0f);

  Effect toy = Make(EffectType::ToyCamera, 1);
  Set(toy, L"Punch", 33);
  EXPECT_EQ(BuildTapeEffect(toy, 0, 0).parameters[0], 4.0f);
  EXPECT_EQ(BuildTapeEffect(toy, 0, 0).parameters[4], 33.0f);

  Effect creative = Make(EffectType::XRayPulse, 1);
  Set(creative, L"Hue", 40);
  const auto cr = BuildCreativeEffect(creative, 0, 5 * kSecond);
  EXPECT_EQ(cr.kind, gfx::kEffectCreative);
  EXPECT_EQ(cr.parameters[0], 11.0f);
  EXPECT_EQ(cr.parameters[5], 40.0f);
  EXPECT_FLOAT_EQ(cr.parameters[6], 0.904f);

  Effect tilt = Make(EffectType::LensTiltShift, 1);
  Set(tilt, L"Falloff", 21);
  const auto lens = BuildLensEffect(tilt, 0);
  EXPECT_EQ(lens.kind, gfx::kEffectLens);
  EXPECT_EQ(lens.parameters[0], 4.0f);
  EXPECT_EQ(lens.parameters[5], 21.0f);
}

TEST(BuildPostFxEffect, KnobsInListOrderAndTimeOnlyForMovingTypes) {
  Effect bloom = Make(EffectType::Bloom, 1);
  Set(bloom, L"Radius", 11);
  Set(bloom, L"Warmth", 44);
  auto out = BuildPostFxEffect(bloom, 0, 3 * kSecond);
  EXPECT_EQ(out.kind, 17u);
  EXPECT_EQ(out.parameters[1], 11.0f);
  EXPECT_EQ(out.parameters[4], 44.0f);
  EXPECT_EQ(out.parameters[6], 0.0f);

  Effect shake = Make(EffectType::ScreenShake, 1);
  Set(shake, L"Zoom", 120);
  out = BuildPostFxEffect(shake, 0, 3 * kSecond);
  EXPECT_EQ(out.kind, 39u);
  EXPECT_EQ(out.parameters[4], 120.0f);
  EXPECT_EQ(out.parameters[6], 3.0f);

  Effect pixelate = Make(EffectType::Pixelate, 1);
  out = BuildPostFxEffect(pixelate, 0, 0);
  EXPECT_EQ(out.kind, 25u);
  EXPECT_EQ(out.parameters[2], 0.0f);  // a missing knob leaves its slot 0
  EXPECT_EQ(BuildPostFxEffect(Make(EffectType::ColorIsolation, 1), 0, 0).kind, 46u);
}

TEST(BuildApertureEffect, ShapeBarsAndBarColour) {
  Effect aperture = Make(EffectType::Aperture, 1);
  Set(aperture, L"Shape", 7.8);
  Set(aperture, L"Bars", 1);
  const auto out = BuildApertureEffect(aperture, 0);
  EXPECT_EQ(out.kind, gfx::kEffectAperture);
  EXPECT_EQ(out.parameters[0], 7.0f);  // 3 + 4
  Set(aperture, L"Shape", 1.9);
  Set(aperture, L"Bars", 0.2);
  EXPECT_EQ(BuildApertureEffect(aperture, 0).parameters[0], 1.0f);
  const project::EffectParam* color = aperture.Find(L"Bar Color");
  ASSERT_NE(color, nullptr);
  const zk::Color middle = project::GradientColorAt(color->gradient.get(), 0, 0.5);
  EXPECT_EQ(out.parameters[5], middle.r);
  EXPECT_EQ(out.parameters[7], middle.b);
}

TEST(PassBuilders, SecondsOfTheProgramTimeFollowTheParameters) {
  struct Case {
    EffectType type;
    uint32_t kind;
    size_t timeSlot;
    const wchar_t* lastName;
  };
  const Case cases[] = {
      {EffectType::AnalogTv, gfx::kEffectAnalogTv, 15, L"Vignette"},
      {EffectType::Receiver, gfx::kEffectReceiver, 17, L"Dropout Fix"},
      {EffectType::ChromaticZoom, gfx::kEffectChromaticZoom, 8, L"Vibrance"},
      {EffectType::PictureTube, gfx::kEffectPictureTube, 8, L"Vignette"},
  };
  for (const Case& c : cases) {
    project::Clip clip;
    clip.effects.push_back(Make(c.type, 1));
    Set(clip.effects[0], c.lastName, 0.5);
    const auto out = BuildLayerEffects(clip, {}, 0, 1920, 1080, 0, 7 * kSecond, nullptr, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, c.kind);
    EXPECT_EQ(out[0].parameters[c.timeSlot - 1], 0.5f) << c.kind;
    EXPECT_EQ(out[0].parameters[c.timeSlot], 7.0f) << c.kind;
  }
  Effect swirl = Make(EffectType::SwirlBokeh, 1);
  Set(swirl, L"Fringe", 0.75);
  const auto out = BuildSwirlBokehEffect(swirl, 0);
  EXPECT_EQ(out.kind, gfx::kEffectSwirlBokeh);
  EXPECT_EQ(out.parameters[9], 0.75f);
}

}  // namespace
}  // namespace mt::engine
