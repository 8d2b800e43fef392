// A look preset's values land clamped in the Look's ranges, and a stack keeps one Look
// at the end of its picture effects.

#include "project/effects/LookEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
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

TEST(ReplaceClipLook, TheStackOfTheExample) {
  using T = EffectType;
  Effect l1 = MakeEffect(T::Look, 7);
  l1.maskId = 3;
  l1.maskInverted = true;
  std::vector<Effect> stack = {MakeEffect(T::StepRate, 1), l1, MakeEffect(T::GaussianBlur, 2), MakeEffect(T::Look, 8),
                               MakeEffect(T::Gain, 4)};
  ReplaceClipLook(stack, *MakeLookPresetEffect(L"Teal and Orange", 99));
  ASSERT_EQ(Types(stack), (std::vector<EffectType>{T::StepRate, T::GaussianBlur, T::Look, T::Gain}));
  EXPECT_EQ(stack[2].id, 7u);
  EXPECT_EQ(stack[2].maskId, 3u);
  EXPECT_TRUE(stack[2].maskInverted);
  EXPECT_TRUE(stack[2].enabled);
  EXPECT_EQ(MatchLookPreset(stack[2]), 0);

  // A first Look of id 0 hands on its mask but not its id.
  Effect unnamed = MakeEffect(T::Look, 0);
  unnamed.maskId = 5;
  std::vector<Effect> other = {unnamed};
  ReplaceClipLook(other, MakeEffect(T::Look, 31));
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].id, 31u);
  EXPECT_EQ(other[0].maskId, 5u);
}

TEST(LookPresetKey, KeysRoundTrip) {
  EXPECT_EQ(LookPresetKey(0), "teal_and_orange");
  EXPECT_EQ(LookPresetKey(170), "home_computer_color");
  EXPECT_EQ(LookPresetKey(-1), "");
  EXPECT_EQ(LookPresetKey(171), "");
  EXPECT_EQ(LookPresetIndexFromKey("teal_and_orange"), 0);
  EXPECT_EQ(LookPresetIndexFromKey(""), -1);
  EXPECT_EQ(LookPresetIndexFromKey("Teal_and_orange"), -1);
  EXPECT_EQ(LookPresetIndexFromKey("teal and orange"), -1);
  const int count = static_cast<int>(zk::look::LookPresetCatalog().size());
  for (int i = 0; i < count; ++i) EXPECT_EQ(LookPresetIndexFromKey(LookPresetKey(i)), i) << i;
}

TEST(MakeLookPresetEffect, ByNameAndMatchedBack) {
  const std::optional<Effect> look = MakeLookPresetEffect(L"Teal and Orange", 3);
  ASSERT_TRUE(look.has_value());
  EXPECT_EQ(look->Find(L"Contrast")->value.constant, 6.0);
  EXPECT_EQ(look->Find(L"Shadow Hue")->value.constant, 190.0);
  EXPECT_EQ(look->Find(L"Exposure")->value.constant, 0.0);
  EXPECT_EQ(look->Find(L"Basic")->value.constant, 1.0);
  for (const EffectParam& p : look->params) EXPECT_TRUE(p.value.keys.empty());
  EXPECT_FALSE(MakeLookPresetEffect(L"teal and orange", 3).has_value());
  EXPECT_FALSE(MakeLookPresetEffect(L"No Such Look", 3).has_value());

  // Every preset round-trips, and nothing matches the plain defaults.
  const int count = static_cast<int>(zk::look::LookPresetCatalog().size());
  for (int i = 0; i < count; ++i) {
    const Effect effect = MakeLookPresetEffect(zk::look::LookPresetCatalog()[static_cast<std::size_t>(i)], 1);
    EXPECT_EQ(MatchLookPreset(effect), i) << i;
  }
  EXPECT_EQ(MatchLookPreset(MakeEffect(EffectType::Look, 1)), -1);
}

TEST(MatchLookPreset, AnyChangeOfValueOrKeysBreaksTheMatch) {
  const Effect look = *MakeLookPresetEffect(L"Teal and Orange", 3);
  struct Case {
    const char* what;
    void (*change)(Effect&);
    int expected;
  };
  const Case cases[] = {
      {"a key on a preset value", [](Effect& e) { e.Find(L"Contrast")->value.SetKey(0, 6, zk::Interpolation::Linear); },
       -1},
      {"a key on a default value", [](Effect& e) { e.Find(L"Exposure")->value.SetKey(10, 0, zk::Interpolation::Hold); },
       -1},
      {"the smallest change of a constant",
       [](Effect& e) {
         double& c = e.Find(L"Contrast")->value.constant;
         c = std::nextafter(c, 10.0);
       },
       -1},
      {"a switch turned off", [](Effect& e) { e.Find(L"Grain")->value.constant = 0; }, -1},
      {"a missing parameter", [](Effect& e) { e.params.pop_back(); }, -1},
      {"another type", [](Effect& e) { e.type = EffectType::Sharpen; }, -1},
      {"disabled", [](Effect& e) { e.enabled = false; }, 0},
      {"masked",
       [](Effect& e) {
         e.maskId = 9;
         e.maskInverted = true;
       },
       0},
  };
  for (const Case& c : cases) {
    Effect changed = look;
    c.change(changed);
    EXPECT_EQ(MatchLookPreset(changed), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace mt::project
