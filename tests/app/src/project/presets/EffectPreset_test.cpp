// Stamping an effect from a preset: values clamped into their parameters' ranges, the
// gradient given to the gradient parameter, everything else at the type's defaults.

#include "project/presets/EffectPreset.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A preset of the type with the values; the other fields as a new preset has them.
EffectPreset MakePreset(EffectType type, std::vector<EffectPresetValue> values = {}, std::wstring name = L"Test") {
  EffectPreset preset;
  preset.name = std::move(name);
  preset.type = type;
  preset.values = std::move(values);
  return preset;
}

// Gaussian Blur: Radius 0..500 from 0; Extend Edges 0..1 from 1.
TEST(MakeEffectPresetEffect, ClampsEachValueIntoItsParameterRange) {
  struct Row {
    const char* name;
    double value;
    double stored;
  };
  const std::vector<Row> rows = {
      {"inside the range", 12.5, 12.5},
      {"beyond the maximum", 900, 500},
      {"1e300", 1e300, 500},
      {"below the minimum", -3, 0},
      {"-1e300", -1e300, 0},
      {"infinity", kInf, 500},
      {"NaN keeps the default", kNaN, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const EffectPreset preset = MakePreset(EffectType::GaussianBlur, {{L"Radius", row.value}});
    const Effect effect = MakeEffectPresetEffect(preset, 7);
    EXPECT_EQ(effect.id, 7u);
    EXPECT_EQ(effect.Find(L"Radius")->value, zk::ConstantCurve(row.stored));
  }
}

TEST(MakeEffectPresetEffect, LeavesTheRestAtTheTypesDefaults) {
  const EffectPreset preset = MakePreset(
      EffectType::GaussianBlur, {{L"No Such Parameter", 4}, {L"Extend Edges", 0}, {L"Radius", 5}, {L"Radius", 6}});
  Effect expected = MakeEffect(EffectType::GaussianBlur, 3);
  expected.Find(L"Extend Edges")->value = zk::ConstantCurve(0);
  expected.Find(L"Radius")->value = zk::ConstantCurve(6);  // the later value of one name wins
  EXPECT_EQ(MakeEffectPresetEffect(preset, 3), expected);
  EXPECT_EQ(MakeEffectPresetEffect(MakePreset(EffectType::Sharpen), 3), MakeEffect(EffectType::Sharpen, 3));
}

TEST(MakeEffectPresetEffect, GivesItsGradientToTheGradientParameter) {
  const Gradient flat = MakeFlatGradient(0.25, 0.5, 0.75);
  EffectPreset preset = MakePreset(EffectType::GradientWash);
  preset.gradient = flat;
  const Effect effect = MakeEffectPresetEffect(preset, 1);
  const Effect plain = MakeEffect(EffectType::GradientWash, 1);
  ASSERT_NE(plain, effect);
  size_t gradients = 0;
  for (size_t i = 0; i < effect.params.size(); ++i) {
    if (effect.params[i].Kind() != EffectParamKind::Gradient) {
      EXPECT_EQ(effect.params[i], plain.params[i]);
      continue;
    }
    ++gradients;
    EXPECT_EQ(effect.params[i].gradient, flat);
  }
  EXPECT_EQ(gradients, 1u);
  preset.gradient.reset();
  EXPECT_EQ(MakeEffectPresetEffect(preset, 1), plain) << "no gradient keeps the type's own";
}

}  // namespace
}  // namespace mt::project
