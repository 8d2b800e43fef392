// Resolving a particle system at a time: rounding, clamping (NaN and huge values
// included), option indexes, the colour ramp, and the two small rules.

#include "project/presets/ParticleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Effect WithValue(const wchar_t* name, double value) {
  Effect effect = MakeEffect(EffectType::ParticleSystem, 1);
  effect.Find(name)->value = zk::ConstantCurve(value);
  return effect;
}

TEST(ParticleSystemParams, IsTheParticleSystemsList) {
  const std::vector<EffectParam> params = ParticleSystemParams();
  ASSERT_EQ(params.size(), 42u);
  EXPECT_EQ(params.front().Name(), L"Particles");
  EXPECT_EQ(params.back().Name(), L"Color");
  EXPECT_EQ(params.back().Kind(), EffectParamKind::Gradient);
  EXPECT_EQ(params, MakeEffect(EffectType::ParticleSystem, 0).params);
}

TEST(ResolveParticleSettings, EmptyListGivesDefaultsAndAWhiteRamp) {
  const ParticleSettings s = ResolveParticleSettings(std::vector<EffectParam>{}, 0);
  EXPECT_EQ(s.particles, 220);
  EXPECT_EQ(s.emitter, ParticleEmitter::Rectangle);
  EXPECT_EQ(s.lifeVariation, 0.3);
  EXPECT_EQ(s.softness, 70.0);
  ASSERT_EQ(s.color.colorStops.size(), 2u);
  EXPECT_EQ(s.color.colorStops[0].red, 1.0);
  EXPECT_EQ(s.color.opacityStops[1].alpha, 100.0);
  EXPECT_EQ(s.color.space, zk::look::GradientSpace::Oklab);
}

TEST(ResolveParticleSettings, DefaultEffectResolvesToTheRecordDefaults) {
  const ParticleSettings fromEffect = ResolveParticleSettings(MakeEffect(EffectType::ParticleSystem, 1), 0);
  const ParticleSettings fromNothing = ResolveParticleSettings(std::vector<EffectParam>{}, 0);
  EXPECT_EQ(fromEffect.particles, fromNothing.particles);
  EXPECT_EQ(fromEffect.life, fromNothing.life);
  EXPECT_EQ(fromEffect.speedVariation, fromNothing.speedVariation);
  EXPECT_EQ(fromEffect.turbulenceScale, fromNothing.turbulenceScale);
  EXPECT_EQ(fromEffect.blendMode, fromNothing.blendMode);
  EXPECT_EQ(fromEffect.color.colorStops.size(), fromNothing.color.colorStops.size());
}

TEST(ResolveParticleSettings, RoundsAndClampsInDoubleBeforeConverting) {
  struct Row {
    const wchar_t* name;
    double value;
    double expected;
  };
  auto field = [](const ParticleSettings& s, const std::wstring& name) -> double {
    if (name == L"Particles") return s.particles;
    if (name == L"Emit") return s.emit;
    if (name == L"Emitter") return static_cast<double>(s.emitter);
    if (name == L"Shape") return s.shape;
    if (name == L"Blend Mode") return static_cast<double>(s.blendMode);
    if (name == L"Life") return s.life;
    if (name == L"Turbulence Scale") return s.turbulenceScale;
    if (name == L"Aspect") return s.aspect;
    if (name == L"Life Variation") return s.lifeVariation;
    if (name == L"Softness") return s.softness;
    if (name == L"Drag") return s.drag;
    if (name == L"Opacity") return s.opacity;
    return kNaN;
  };
  const Row rows[] = {
      {L"Particles", 4000.6, 4000},
      {L"Particles", -3, 0},
      {L"Particles", 2.5, 3},
      {L"Particles", 1e300, 4000},
      {L"Particles", -1e300, 0},
      {L"Particles", kInf, 4000},
      {L"Particles", kNaN, 0},
      {L"Emit", 1.5, 2},
      {L"Emit", 7, 2},
      {L"Emit", -1, 0},
      {L"Emit", 1e300, 2},
      {L"Emit", kNaN, 0},
      {L"Emitter", kNaN, 2},
      {L"Emitter", -1e300, 0},
      {L"Emitter", 0.49, 0},
      {L"Shape", 5.5, 5},
      {L"Blend Mode", 13.4, 13},
      {L"Blend Mode", 1e300, 13},
      {L"Life", 0, 0.01},
      {L"Life", kNaN, 0.01},
      {L"Turbulence Scale", 0, 0.01},
      {L"Aspect", 0.2, 1},
      {L"Life Variation", 150, 1},
      {L"Life Variation", -20, 0},
      {L"Softness", 150, 100},
      {L"Drag", -4, 0},
      {L"Opacity", -1e300, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + std::wcslen(row.name)) << " " << row.value);
    const ParticleSettings s = ResolveParticleSettings(WithValue(row.name, row.value), 0);
    EXPECT_EQ(field(s, row.name), row.expected);
  }
}

TEST(ResolveParticleSettings, FractionsPassNaNThroughLikeTheirClamps) {
  const ParticleSettings s = ResolveParticleSettings(WithValue(L"Speed Variation", kNaN), 0);
  EXPECT_TRUE(std::isnan(s.speedVariation));
}

TEST(ResolveParticleSettings, AlignToMotionFromHalfUp) {
  EXPECT_TRUE(ResolveParticleSettings(WithValue(L"Align to Motion", 0.5), 0).alignToMotion);
  EXPECT_FALSE(ResolveParticleSettings(WithValue(L"Align to Motion", 0.49), 0).alignToMotion);
}

TEST(ResolveParticleSettings, EvaluatesCurvesAtTheTime) {
  Effect effect = MakeEffect(EffectType::ParticleSystem, 1);
  zk::Curve& speed = effect.Find(L"Speed")->value;
  speed.SetKey(0, 10, zk::Interpolation::Linear);
  speed.SetKey(1000, 30, zk::Interpolation::Linear);
  Gradient& color = effect.Find(L"Color")->gradient.Write();
  color.colorStops[0].red.SetKey(0, 1, zk::Interpolation::Linear);
  color.colorStops[0].red.SetKey(1000, 0, zk::Interpolation::Linear);
  const ParticleSettings s = ResolveParticleSettings(effect, 500);
  EXPECT_DOUBLE_EQ(s.speed, 20);
  EXPECT_DOUBLE_EQ(s.color.colorStops[0].red, 0.5);
}

TEST(ResolveParticleSettings, ColorOfAnotherKindGivesWhite) {
  std::vector<EffectParam> params;
  EffectParamDescriptor descriptor;
  descriptor.name = L"Color";
  params.emplace_back(descriptor);  // a number named "Color"
  const ParticleSettings s = ResolveParticleSettings(params, 0);
  ASSERT_EQ(s.color.colorStops.size(), 2u);
  EXPECT_EQ(s.color.colorStops[1].green, 1.0);
}

TEST(ParticleInspectorShowsParam, EmitterRowsFollowTheShape) {
  using E = ParticleEmitter;
  EXPECT_FALSE(ParticleInspectorShowsParam(L"Emitter Height", E::Line));
  EXPECT_TRUE(ParticleInspectorShowsParam(L"Emitter Width", E::Line));
  EXPECT_FALSE(ParticleInspectorShowsParam(L"Emitter Angle", E::Point));
  EXPECT_FALSE(ParticleInspectorShowsParam(L"Emitter Width", E::Point));
  EXPECT_TRUE(ParticleInspectorShowsParam(L"Emitter Height", E::Ring));
  EXPECT_TRUE(ParticleInspectorShowsParam(L"Emitter Height", E::Ellipse));
  for (E e : {E::Point, E::Line, E::Rectangle, E::Ellipse, E::Ring}) {
    EXPECT_TRUE(ParticleInspectorShowsParam(L"Speed", e));
  }
  EXPECT_TRUE(ParticleInspectorShowsParam(L"emitter height", E::Line)) << "names are exact";
}

TEST(ParticlePlateIsAdditive, ScreenColorDodgeAndAddOnly) {
  for (int mode = -1; mode <= 14; ++mode) {
    const bool expected = mode == 2 || mode == 6 || mode == 12;
    EXPECT_EQ(ParticlePlateIsAdditive(static_cast<BlendMode>(mode)), expected) << mode;
  }
}

}  // namespace
}  // namespace mt::project
