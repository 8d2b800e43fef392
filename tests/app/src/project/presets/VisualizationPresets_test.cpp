// Visualization presets: exact keys, the reset of every parameter but the
// style, the palette and values written, and the style tunings they combine with.

#include "project/presets/VisualizationPresets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/effects/MakeEffect.h"
#include "project/effects/VisualizationStyle.h"
#include "project/presets/VisualizationSettings.h"

namespace mt::project {
namespace {

Effect InStyle(double style) {
  Effect effect = MakeEffect(EffectType::MusicVisualization, 3);
  effect.Find(L"Style")->value = zk::ConstantCurve(style);
  return effect;
}

TEST(VisualizationPresets, NineUniqueKeys) {
  const std::vector<VisualizationPreset>& presets = VisualizationPresets();
  ASSERT_EQ(presets.size(), 9u);
  EXPECT_STREQ(presets[0].key, "prism");
  EXPECT_STREQ(presets[8].name, L"Ultraviolet");
  std::set<std::string> keys;
  const Effect visualization = MakeEffect(EffectType::MusicVisualization, 1);
  for (const VisualizationPreset& p : presets) {
    EXPECT_TRUE(keys.insert(p.key).second);
    // A value aimed at no parameter would be dropped without a word.
    for (const VisualizationPresetValue& v : p.values) EXPECT_NE(visualization.Find(v.parameter), nullptr) << p.key;
  }
  EXPECT_TRUE(presets[0].values.empty());
  EXPECT_EQ(presets[6].values.size(), 8u);
}

TEST(ApplyVisualizationPreset, EmberOnBarsKeepsTheStyleAndSetsThePunchySet) {
  Effect effect = InStyle(0);
  effect.Find(L"Smoothing")->value.SetKey(0, 90, zk::Interpolation::Linear);  // an earlier look
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "ember"));
  EXPECT_EQ(effect.Find(L"Style")->value, zk::ConstantCurve(0));
  EXPECT_EQ(effect.Find(L"Attack")->value, zk::ConstantCurve(8));
  EXPECT_EQ(effect.Find(L"Speed")->value, zk::ConstantCurve(120));
  EXPECT_EQ(effect.Find(L"Onset Amount")->value, zk::ConstantCurve(35));
  EXPECT_EQ(effect.Find(L"Smoothing")->value, zk::ConstantCurve(25)) << "reset to its default, keys gone";
  const Gradient& color = effect.Find(L"Color")->gradient;
  ASSERT_EQ(color.colorStops.size(), 4u);
  const double offsets[] = {0, 45, 80, 100};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(color.colorStops[i].offset, zk::ConstantCurve(offsets[i]));
  EXPECT_EQ(color.colorStops[0].red, zk::ConstantCurve(0.25));
  EXPECT_EQ(color.colorStops[3].blue, zk::ConstantCurve(0.57));
  EXPECT_EQ(color.opacityStops, DefaultVisualizationGradient().opacityStops);
}

TEST(ApplyVisualizationPreset, KeysAreExactAndRefusalsChangeNothing) {
  Effect effect = InStyle(2);
  const Effect before = effect;
  for (const char* key : {"Ember", "", "ember ", "embe"}) {
    EXPECT_FALSE(ApplyVisualizationPreset(effect, key)) << key;
    EXPECT_EQ(effect, before);
  }
  Effect other = MakeEffect(EffectType::Bokeh, 1);
  const Effect otherBefore = other;
  EXPECT_FALSE(ApplyVisualizationPreset(other, "ember"));
  EXPECT_EQ(other, otherBefore);
}

TEST(ApplyVisualizationPreset, RestoresMissingParameters) {
  Effect effect = InStyle(1);
  effect.params.erase(effect.params.begin() + 5);  // "Beat Falloff"
  ASSERT_EQ(effect.Find(L"Beat Falloff"), nullptr);
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "tidal"));
  ASSERT_NE(effect.Find(L"Beat Falloff"), nullptr);
  EXPECT_EQ(effect.Find(L"Beat Falloff")->value, zk::ConstantCurve(420));
  EXPECT_EQ(effect.params.size(), 47u);
}

TEST(ApplyVisualizationPreset, PrismKeepsABackdropStylesOwnPalette) {
  Effect effect = InStyle(60);
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "prism"));
  Effect tuned = InStyle(60);
  ASSERT_TRUE(ApplyVisualizationStyleTuning(tuned, static_cast<VisualizationStyle>(60)));
  EXPECT_EQ(effect.Find(L"Color")->gradient, tuned.Find(L"Color")->gradient);
  Gradient porcelain = MakeEffect(EffectType::BackdropPorcelainHearts, 0).Find(L"Gradient")->gradient;
  ASSERT_GE(porcelain.colorStops.size(), 2u);
  EXPECT_EQ(effect.Find(L"Color")->gradient->colorStops[0], porcelain.colorStops[0]);
  EXPECT_EQ(effect.Find(L"Color")->gradient->colorStops[1].id, 6u);
  EXPECT_EQ(effect.Find(L"Color")->gradient->colorStops[1].offset, zk::ConstantCurve(35));
  EXPECT_EQ(effect.Find(L"Speed")->value, zk::ConstantCurve(65));
  EXPECT_EQ(effect.Find(L"Glow")->value, zk::ConstantCurve(0));
}

TEST(ApplyVisualizationPreset, EdgeStyleTakesItsTuningThenThePalette) {
  Effect effect = InStyle(32);
  ASSERT_TRUE(ApplyVisualizationPreset(effect, "blue_hour"));
  EXPECT_EQ(effect.Find(L"Time Smoothing")->value, zk::ConstantCurve(120)) << "from the Edge tuning";
  EXPECT_EQ(effect.Find(L"Attack")->value, zk::ConstantCurve(65)) << "the calm set wins over the tuning";
  const Gradient& color = effect.Find(L"Color")->gradient;
  EXPECT_EQ(color.colorStops[0].red, zk::ConstantCurve(0.04));
  EXPECT_EQ(color.opacityStops[1].alpha, zk::ConstantCurve(35)) << "the Edge gradient's lowered end stays";
}

TEST(ApplyVisualizationStyleTuning, EdgeGradientAndStylesWithoutTuning) {
  Effect edge = InStyle(32);
  ASSERT_TRUE(ApplyVisualizationStyleTuning(edge, VisualizationStyle::Edge));
  EXPECT_EQ(edge.Find(L"Color")->gradient, EdgeVisualizationGradient());
  Effect burst = InStyle(7);
  const Effect before = burst;
  EXPECT_FALSE(ApplyVisualizationStyleTuning(burst, static_cast<VisualizationStyle>(7)));
  EXPECT_EQ(burst, before);
}

}  // namespace
}  // namespace mt::project
