// A look preset's values land clamped in the Look's ranges, and a stack keeps one Look
// at the end of its picture effects.

#include "project/effects/LookEffect.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Contrast runs -100..100 from 0; Exposure -5..5 from 0; Saturation 0..300 from 100.
TEST(MakeLookPresetEffect, ClampsEachValueIntoItsParameterRange) {
  struct Row {
    const char* name;
    const wchar_t* parameter;
    double value;
    double stored;
  };
  const std::vector<Row> rows = {
      {"inside the range", L"Contrast", 35, 35},
      {"beyond the maximum stores the maximum", L"Contrast", 140, 100},
      {"1e300 stores the maximum", L"Exposure", 1e300, 5},
      {"-1e300 stores the minimum", L"Saturation", -1e300, 0},
      {"infinity stores the maximum", L"Saturation", std::numeric_limits<double>::infinity(), 300},
      {"NaN keeps the default", L"Saturation", kNaN, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const zk::look::LookPreset preset{L"Test", L"Test", L"A test look.", {{row.parameter, row.value}}};
    const Effect look = MakeLookPresetEffect(preset, 42);
    EXPECT_EQ(look.id, 42u);
    EXPECT_EQ(look.type, EffectType::Look);
    EXPECT_EQ(look.Find(row.parameter)->value, zk::ConstantCurve(row.stored));
  }
}

TEST(MakeLookPresetEffect, LeavesUnnamedParametersAtTheirDefaultsAndIgnoresUnknownNames) {
  const zk::look::LookPreset preset{
      L"Test", L"Test", L"A test look.", {{L"No Such Parameter", 7}, {L"Contrast", 20}, {L"Contrast", 30}}};
  const Effect look = MakeLookPresetEffect(preset, 1);
  Effect expected = MakeEffect(EffectType::Look, 1);
  expected.Find(L"Contrast")->value = zk::ConstantCurve(30);  // the later value wins
  EXPECT_EQ(look, expected);
}

std::vector<EffectType> Types(const std::vector<Effect>& stack) {
  std::vector<EffectType> types;
  for (const Effect& e : stack) types.push_back(e.type);
  return types;
}

TEST(ReplaceClipLook, LeavesOneLookAtTheEndOfThePictureEffects) {
  using T = EffectType;
  Effect first = MakeEffect(T::Look, 10);
  first.enabled = false;
  first.maskId = 4;
  first.maskInverted = true;
  std::vector<Effect> stack = {MakeEffect(T::StepRate, 1),      first,
                               MakeEffect(T::GaussianBlur, 11), MakeEffect(T::Look, 12),
                               MakeEffect(T::Aperture, 13),     MakeEffect(T::Gain, 14)};
  Effect incoming = MakeEffect(T::Sharpen, 99);  // made a Look by the replacement
  incoming.enabled = false;
  EXPECT_EQ(ReplaceClipLook(stack, incoming), 2u);
  EXPECT_EQ(Types(stack), (std::vector<EffectType>{T::StepRate, T::GaussianBlur, T::Look, T::Aperture, T::Gain}));
  EXPECT_EQ(stack[2].id, 10u);
  EXPECT_EQ(stack[2].maskId, 4u);
  EXPECT_TRUE(stack[2].maskInverted);
  EXPECT_TRUE(stack[2].enabled);

  std::vector<Effect> empty;
  EXPECT_EQ(ReplaceClipLook(empty, MakeEffect(T::Look, 5)), 0u);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].id, 5u) << "without a Look to replace the new one keeps its id";
}

}  // namespace
}  // namespace mt::project
