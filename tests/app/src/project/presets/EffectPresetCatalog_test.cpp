// The built-in effect presets: exact key lookup, every recipe aimed at real
// parameters of its effect type, and the effects the catalog rows build.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/effects/MakeEffect.h"
#include "project/presets/EffectPreset.h"

namespace mt::project {
namespace {

std::string Narrow(const std::wstring& text) {
  return std::string(text.begin(), text.end());
}

TEST(EffectPresetCatalog, FiftyUniqueKeysFoundExactly) {
  const std::vector<EffectPreset>& catalog = EffectPresetCatalog();
  ASSERT_EQ(catalog.size(), 50u);
  std::set<std::string> keys;
  for (const EffectPreset& p : catalog) EXPECT_TRUE(keys.insert(p.key).second) << p.key;
  EXPECT_EQ(FindEffectPreset("dv_field_memory"), 0);
  EXPECT_EQ(FindEffectPreset("two_tone"), 46);
  EXPECT_EQ(FindEffectPreset("leaf_shadow"), 49);
  for (const char* key : {"two", "Two_Tone", "two_tone ", "", "two_tone_"}) EXPECT_EQ(FindEffectPreset(key), -1) << key;
  EXPECT_EQ(FindEffectPreset(std::string_view("two_tone\0", 9)), -1);
  EXPECT_EQ(&EffectPresetCatalog(), &catalog);
}

// A value aimed at a parameter its type lacks would be dropped without a word,
// so every recipe is checked against the effect type it builds.
TEST(EffectPresetCatalog, EveryValueAndStrengthNamesAParameterOfItsType) {
  for (const EffectPreset& preset : EffectPresetCatalog()) {
    SCOPED_TRACE(preset.key);
    const Effect effect = MakeEffect(preset.type, 1);
    EXPECT_TRUE(preset.revision == 1 || preset.revision == 2);
    EXPECT_FALSE(preset.description.empty());
    const EffectParam* strength = effect.Find(preset.strength);
    EXPECT_NE(strength, nullptr) << Narrow(preset.strength);
    for (const EffectPresetValue& value : preset.values) {
      const EffectParam* param = effect.Find(value.name);
      ASSERT_NE(param, nullptr) << Narrow(value.name);
      EXPECT_NE(param->Kind(), EffectParamKind::Gradient);
      EXPECT_GE(value.value, param->Descriptor().minimum) << Narrow(value.name);
      EXPECT_LE(value.value, param->Descriptor().maximum) << Narrow(value.name);
    }
    if (preset.gradient) {
      const EffectParam* gradient = effect.Find(L"Gradient");
      ASSERT_NE(gradient, nullptr);
      EXPECT_EQ(gradient->Kind(), EffectParamKind::Gradient);
    }
  }
}

TEST(EffectPresetCatalog, CinematicFrameSetsItsTwoValuesOnly) {
  const EffectPreset& preset = EffectPresetCatalog()[FindEffectPreset("cinematic_frame")];
  EXPECT_EQ(preset.type, EffectType::Letterbox);
  const Effect effect = MakeEffectPresetEffect(preset, 9);
  Effect expected = MakeEffect(EffectType::Letterbox, 9);
  expected.Find(L"Aspect")->value = zk::ConstantCurve(2.39);
  expected.Find(L"Offset")->value = zk::ConstantCurve(0);
  EXPECT_EQ(effect, expected);
}

TEST(EffectPresetCatalog, GradientsGoToTheGradientParameter) {
  const Effect twoTone = MakeEffectPresetEffect(EffectPresetCatalog()[46], 1);
  const Gradient& g = twoTone.Find(L"Gradient")->gradient;
  ASSERT_EQ(g.colorStops.size(), 2u);
  EXPECT_EQ(g.colorStops[0].red, zk::ConstantCurve(0.06));
  EXPECT_EQ(g.colorStops[0].blue, zk::ConstantCurve(0.32));
  EXPECT_EQ(g.colorStops[1].green, zk::ConstantCurve(0.92));
  EXPECT_EQ(g.space, MakeValueGradient().space);
  EXPECT_EQ(g.opacityStops, MakeValueGradient().opacityStops);

  const Effect warm = MakeEffectPresetEffect(EffectPresetCatalog()[FindEffectPreset("warm_light_leak")], 1);
  EXPECT_EQ(warm.Find(L"Gradient")->gradient, MakeFadeGradient(1.0, 0.55, 0.2));

  const Effect polygon = MakeEffectPresetEffect(EffectPresetCatalog()[FindEffectPreset("polygon_bokeh")], 1);
  EXPECT_EQ(polygon.Find(L"Gradient")->gradient, MakeEffect(EffectType::Bokeh, 1).Find(L"Gradient")->gradient);
}

TEST(EffectPresetCatalog, EffectsOfOnePresetDifferOnlyInTheirIds) {
  for (const EffectPreset& preset : EffectPresetCatalog()) {
    Effect a = MakeEffectPresetEffect(preset, 1);
    const Effect b = MakeEffectPresetEffect(preset, 2);
    EXPECT_NE(a, b);
    a.id = 2;
    EXPECT_EQ(a, b) << preset.key;
  }
}

TEST(MakeEffectPresetEffect, ValuesAimedAtGradientParametersAreSkipped) {
  EffectPreset wash;
  wash.type = EffectType::GradientWash;
  wash.values = {{L"Gradient", 5}};
  EXPECT_EQ(MakeEffectPresetEffect(wash, 1), MakeEffect(EffectType::GradientWash, 1));
}

}  // namespace
}  // namespace mt::project
