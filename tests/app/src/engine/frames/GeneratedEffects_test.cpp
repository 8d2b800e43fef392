#include "engine/frames/GeneratedEffects.h"

#include <gtest/gtest.h>

#include "engine/frames/EffectTime.h"
#include "project/effects/BackdropCatalog.h"
#include "project/effects/Gradient.h"
#include "project/effects/MakeEffect.h"
#include "project/presets/ParticleSettings.h"

namespace mt::engine {
namespace {

using project::Effect;
using project::EffectType;
constexpr int64_t kSecond = zk::kTicksPerSecond;

void Set(Effect& effect, const wchar_t* name, double value) {
  project::EffectParam* p = effect.Find(name);
  ASSERT_NE(p, nullptr);
  p->value = zk::ConstantCurve(value);
}

TEST(BuildOverlayEffect, GradientWashFillsTheCommonSlotsAndItsRampOnly) {
  Effect wash = project::MakeEffect(EffectType::GradientWash, 1);
  const auto out = BuildOverlayEffect(wash, 0, 2 * kSecond, 5);
  EXPECT_EQ(out.kind, gfx::kEffectOverlay);
  EXPECT_EQ(out.parameters[0], 6.0f);
  EXPECT_EQ(out.parameters[2], static_cast<float>(wash.Evaluate(L"Opacity", 0)));
  EXPECT_EQ(out.parameters[4], PairSeed(2 * kSecond, 5));
  EXPECT_FLOAT_EQ(out.parameters[5], PhaseSeconds(2 * kSecond));
  for (size_t i = 6; i < 94; ++i) EXPECT_EQ(out.parameters[i], 0.0f) << i;
  EXPECT_EQ(out.parameters[94], 100.0f);
  EXPECT_GT(out.gradient.colorStopCount, 0);
}

TEST(BuildOverlayEffect, PacksTheSixteenLowestStopsStablySorted) {
  Effect wash = project::MakeEffect(EffectType::GradientWash, 1);
  project::Gradient gradient;
  gradient.space = zk::look::GradientSpace::SRgb;
  for (uint64_t i = 0; i < 20; ++i) {
    // Offsets 95, 90, ... 0, the twelfth moved from 40 to 50 behind the tenth.
    const double offset = i == 11 ? 50.0 : 95.0 - 5.0 * static_cast<double>(i);
    gradient.colorStops.push_back(project::MakeGradientColorStop(i + 1, offset, i / 20.0, 0.5, 0.25));
  }
  gradient.opacityStops.push_back(project::MakeGradientOpacityStop(30, 40, 50));
  wash.Find(L"Gradient")->gradient = gradient;
  const auto out = BuildOverlayEffect(wash, 0, 0, 0);
  ASSERT_EQ(out.gradient.colorStopCount, 16);
  EXPECT_EQ(out.gradient.interpolationSpace, 0);
  EXPECT_FLOAT_EQ(out.gradient.colorStops[0].offset, 0.0f);
  for (int i = 1; i < 16; ++i) EXPECT_LE(out.gradient.colorStops[i - 1].offset, out.gradient.colorStops[i].offset);
  // The two stops at 50 percent: the tenth (red 9/20) before the eleventh (red 11/20) as authored.
  int at = 0;
  while (out.gradient.colorStops[at].offset < 0.5f) ++at;
  EXPECT_FLOAT_EQ(out.gradient.colorStops[at].c0, 9.0f / 20.0f);
  EXPECT_FLOAT_EQ(out.gradient.colorStops[at + 1].c0, 11.0f / 20.0f);
  EXPECT_FLOAT_EQ(out.gradient.colorStops[15].offset, 0.75f);  // 40 is gone, so 75 is the sixteenth
  ASSERT_EQ(out.gradient.opacityStopCount, 1);
  EXPECT_FLOAT_EQ(out.gradient.opacityStops[0].offset, 0.4f);
  EXPECT_FLOAT_EQ(out.gradient.opacityStops[0].alpha, 0.5f);
}

TEST(BuildOverlayEffect, BokehDriftsWithTheClipAndGrainWithTheProgram) {
  const Effect bokeh = project::MakeEffect(EffectType::Bokeh, 1);
  const Effect grain = project::MakeEffect(EffectType::FilmGrain, 2);
  // The same clip placed twice: the same local time, different program times.
  const auto b1 = BuildOverlayEffect(bokeh, kSecond, 10 * kSecond, 3);
  const auto b2 = BuildOverlayEffect(bokeh, kSecond, 20 * kSecond, 3);
  EXPECT_EQ(b1.parameters[5], b2.parameters[5]);
  EXPECT_EQ(b1.parameters[5], 1.0f);
  const auto g1 = BuildOverlayEffect(grain, kSecond, 10 * kSecond, 3);
  const auto g2 = BuildOverlayEffect(grain, kSecond, 11 * kSecond, 3);
  EXPECT_NE(g1.parameters[5], g2.parameters[5]);
  EXPECT_NE(g1.parameters[4], g2.parameters[4]);  // an overlay's seed changes over time
  EXPECT_EQ(g1.parameters[6], static_cast<float>(grain.Evaluate(L"Amount", 0)));
  EXPECT_EQ(g1.parameters[13], static_cast<float>(grain.Evaluate(L"Seed", 0)));
}

TEST(BuildOverlayEffect, LightLeakDriftsAndBreathes) {
  Effect leak = project::MakeEffect(EffectType::LightLeak, 1);
  Set(leak, L"Motion Amount", 0);
  Set(leak, L"Light Breathing", 0);
  Set(leak, L"Angle", 30);
  Set(leak, L"Origin X", 20);
  const auto still = BuildOverlayEffect(leak, 3 * kSecond, 0, 1);
  EXPECT_EQ(still.parameters[6], 30.0f);
  EXPECT_EQ(still.parameters[13], 20.0f);
  EXPECT_EQ(still.parameters[2], static_cast<float>(leak.Evaluate(L"Opacity", 0)));

  Set(leak, L"Light Breathing", 100);
  Set(leak, L"Motion Phase", 90);  // sin = 1 at time 0: the deepest dip
  const auto dipped = BuildOverlayEffect(leak, 0, 0, 1);
  EXPECT_FLOAT_EQ(dipped.parameters[2], static_cast<float>(leak.Evaluate(L"Opacity", 0) * 0.85));
  Set(leak, L"Motion Amount", 100);
  const auto moved = BuildOverlayEffect(leak, 0, 0, 1);
  EXPECT_FLOAT_EQ(moved.parameters[6], 30.0f + 12.0f);
}

TEST(BuildBackdropEffect, SeedsByClipAndIndexAndRunsAtItsSpeed) {
  Effect aurora = project::MakeEffect(EffectType::BackdropAurora, 1);
  Set(aurora, L"Speed", 50);
  const auto a = BuildBackdropEffect(aurora, 0, 4 * kSecond, 9);
  EXPECT_EQ(a.kind, gfx::kEffectBackdrop);
  const int32_t index = project::BackdropEffectIndex(EffectType::BackdropAurora);
  EXPECT_EQ(a.parameters[0], static_cast<float>(index));
  EXPECT_EQ(a.parameters[4], PairSeed(9, static_cast<uint64_t>(index)));
  EXPECT_EQ(BuildBackdropEffect(aurora, kSecond, 9 * kSecond, 9).parameters[4], a.parameters[4]);
  EXPECT_NE(BuildBackdropEffect(aurora, 0, 4 * kSecond, 10).parameters[4], a.parameters[4]);
  EXPECT_FLOAT_EQ(a.parameters[5], 2.0f);  // half speed
  EXPECT_EQ(a.parameters[95], 0.0f);
  Set(aurora, L"Speed", 0);
  const auto held = BuildBackdropEffect(aurora, 0, 4 * kSecond, 9);
  EXPECT_EQ(held.parameters[5], 0.0f);
  EXPECT_EQ(held.parameters[95], 1.0f);
}

TEST(BuildBackdropEffect, AnInstanceReadsLikeAnEffect) {
  Effect effect = project::MakeEffect(EffectType::BackdropNeonCircuit, 1);
  Set(effect, L"Trail", 0.625);
  Set(effect, L"Ramp Source", 1);
  project::BackdropInstance instance{effect.type, effect.params};
  const auto fromEffect = BuildBackdropEffect(effect, 0, kSecond, 4);
  const auto fromInstance = BuildBackdropEffect(instance, 0, kSecond, 4);
  EXPECT_EQ(fromEffect, fromInstance);
  EXPECT_EQ(fromInstance.parameters[17], 0.625f);
  EXPECT_EQ(fromInstance.parameters[3], 0.0f);
  EXPECT_EQ(fromInstance.parameters[6], static_cast<float>(effect.Evaluate(L"Scale", 0)));
  instance.params.clear();  // every parameter missing reads 0
  EXPECT_EQ(BuildBackdropEffect(instance, 0, kSecond, 4).parameters[3], 2.0f);
}

TEST(BuildParticleEffect, PacksTheResolvedSettings) {
  std::vector<project::EffectParam> params = project::ParticleSystemParams();
  const auto out = BuildParticleEffect(params, kSecond, 3 * kSecond);
  const project::ParticleSettings s = project::ResolveParticleSettings(params, kSecond);
  EXPECT_EQ(out.kind, gfx::kEffectParticleSystem);
  EXPECT_EQ(out.parameters[94], 100.0f);
  EXPECT_EQ(out.particle.count, s.particles);
  EXPECT_EQ(out.particle.time, 3.0f);
  EXPECT_EQ(out.particle.launch[1], static_cast<float>(s.speed));
  EXPECT_EQ(out.particle.appearance3[1], static_cast<float>(s.fadeOut));
  EXPECT_EQ(BuildParticleEffect(params, kSecond).particle.time, 1.0f);

  // A single-stop colour ramp gives sixteen identical colours.
  for (project::EffectParam& p : params) {
    if (p.Name() != L"Color") continue;
    project::Gradient g;
    g.colorStops.push_back(project::MakeGradientColorStop(1, 30, 0.2, 0.4, 0.6));
    p.gradient = g;
  }
  const auto single = BuildParticleEffect(params, 0);
  for (const auto& c : single.particle.colorRamp) EXPECT_EQ(c, single.particle.colorRamp[0]);
  EXPECT_FLOAT_EQ(single.particle.colorRamp[0][2], 0.6f);
}

}  // namespace
}  // namespace mt::engine
