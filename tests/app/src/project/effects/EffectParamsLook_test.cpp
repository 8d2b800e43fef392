#include <gtest/gtest.h>

#include <iterator>

#include "ExpectedParamRow.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

// The order is part of the contract: inspector rows and preset matching follow it.
// clang-format off
const wchar_t* const kLookOrder[] = {
    L"Basic", L"Exposure", L"Temperature", L"Tint", L"Saturation", L"Vibrance", L"Tone",
    L"Contrast", L"Pivot", L"Fade", L"Shadows", L"Highlights", L"Shoulder Start", L"Shoulder",
    L"Wheels", L"Shadow Hue", L"Shadow Strength", L"Shadow Luma", L"Midtone Hue",
    L"Midtone Strength", L"Midtone Luma", L"Highlight Hue", L"Highlight Strength",
    L"Highlight Luma", L"Color", L"Hue Shift", L"Skin Protect", L"Split Shadow Hue",
    L"Split Shadow", L"Split Highlight Hue", L"Split Highlight", L"Split Balance", L"Gradient",
    L"Gradient Top Hue", L"Gradient Top", L"Gradient Bottom Hue", L"Gradient Bottom",
    L"Gradient Center", L"Gradient Softness", L"Mono", L"Monochrome", L"Red Weight",
    L"Green Weight", L"Blue Weight", L"Film", L"Film Curve", L"Cross Process", L"Bleach Bypass",
    L"Lens", L"Aberration Red", L"Aberration Blue", L"Diffusion", L"Diffusion Size",
    L"Diffusion Threshold", L"Clarity", L"Halation", L"Halation Amount", L"Halation Size",
    L"Halation Threshold", L"Vignette", L"Vignette Amount", L"Vignette Size",
    L"Vignette Softness", L"Vignette Roundness", L"Vignette Highlights", L"Grain",
    L"Grain Amount", L"Grain Size", L"Grain Shadows", L"Grain Midtones", L"Grain Highlights",
    L"Grain Chroma", L"Age", L"Flicker", L"Gate Weave", L"Intensity", L"Creative",
    L"Pixel Size", L"Posterize", L"Dither", L"Halftone", L"Ink", L"Scan Lines", L"Solarize",
    L"Thermal", L"Palette Hue", L"Palette Spread", L"Plastic", L"Soften", L"Soften Radius",
    L"Soften Detail", L"Soften Skin", L"Squeeze", L"Distortion", L"Dust", L"Scratches",
    L"Age Seed", L"Bloom", L"Bloom Size", L"Bloom Threshold", L"Bloom Tint", L"Bloom Color",
    L"Streaks", L"Streak Amount", L"Streak Length", L"Streak Angle", L"Streak Threshold",
    L"Streak Tint", L"Streak Arms", L"Focus", L"Focus Amount", L"Focus Position",
    L"Focus Width", L"Focus Angle", L"Isolate Hue", L"Isolate Range", L"Print Grain",
    L"Print Contrast", L"Color Density", L"Print Tone", L"Soften Falloff",
};
// clang-format on

TEST(LookParams, HasTheHundredTwentyOneRowsInOrder) {
  const Effect e = MakeEffect(EffectType::Look, 1);
  ASSERT_EQ(e.params.size(), std::size(kLookOrder));
  for (std::size_t i = 0; i < e.params.size(); ++i) EXPECT_EQ(e.params[i].name, kLookOrder[i]) << i;
}

// One row of each shape, with the rows at the list's ends and the unusual steps.
TEST(LookParams, RowsOfEveryShape) {
  const std::vector<ExpectedRow> kRows = {
      {L"Basic", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
      {L"Exposure", kNumber, 0, -5, 5, 0.01},
      {L"Temperature", kNumber, 0, -100, 100, 0.3},
      {L"Saturation", kNumber, 100, 0, 300, 0.4, L"%"},
      {L"Pivot", kNumber, 43.5, 5, 95, 0.2, L"%"},
      {L"Shoulder Start", kNumber, 45, 10, 100, 0.3, L"%"},
      {L"Shadow Hue", kNumber, 210, 0, 360, 0.5, L"deg"},
      {L"Highlight Hue", kNumber, 40, 0, 360, 0.5, L"deg"},
      {L"Hue Shift", kNumber, 0, -180, 180, 0.4, L"deg"},
      {L"Split Highlight Hue", kNumber, 45, 0, 360, 0.5, L"deg", kHue},
      {L"Gradient Bottom Hue", kNumber, 30, 0, 360, 0.5, L"deg", kHue},
      {L"Red Weight", kNumber, 30, 0, 200, 0.3, L"%"},
      {L"Green Weight", kNumber, 59, 0, 200, 0.3, L"%"},
      {L"Vignette Amount", kNumber, 0, -100, 100, 0.3},
      {L"Grain Midtones", kNumber, 100, 0, 100, 0.3, L"%"},
      {L"Intensity", kNumber, 100, 0, 100, 0.4, L"%"},
      {L"Pixel Size", kNumber, 0, 0, 128, 0.25},
      {L"Palette Hue", kNumber, 0, 0, 360, 0.5, L"deg", kHue},
      {L"Squeeze", kNumber, 0, -100, 100, 0.3, L"%"},
      {L"Age Seed", kNumber, 0, 0, 999, 1},
      {L"Bloom Threshold", kNumber, 32, 0, 100, 0.3, L"%"},
      {L"Streak Tint", kNumber, 205, 0, 360, 0.5, L"deg", kHue},
      {L"Streak Arms", kNumber, 1, 1, 4, 0.02},
      {L"Focus Angle", kNumber, 0, -180, 180, 0.4, L"deg"},
      {L"Print Tone", kNumber, 0, -100, 100, 0.3},
      {L"Soften Falloff", kNumber, 0, 0, 100, 0.3, L"%"},
  };
  const Effect e = MakeEffect(EffectType::Look, 1);
  for (const ExpectedRow& row : kRows) {
    const EffectParam* p = e.Find(row.name);
    ASSERT_NE(p, nullptr) << Narrow(row.name);
    ExpectRow(*p, row, "look");
  }
  EXPECT_EQ(e.params.back().name, L"Soften Falloff");
}

TEST(LookParams, FlagsBelongToExactlyTheirRows) {
  const std::vector<std::wstring> kSwitches = {
      L"Basic",    L"Tone",     L"Wheels", L"Color", L"Gradient", L"Mono",    L"Film", L"Lens",
      L"Halation", L"Vignette", L"Grain",  L"Age",   L"Creative", L"Streaks", L"Focus"};
  const std::vector<std::wstring> kHues = {
      L"Split Shadow Hue", L"Split Highlight Hue", L"Gradient Top Hue", L"Gradient Bottom Hue",
      L"Palette Hue",      L"Bloom Tint",          L"Streak Tint",      L"Isolate Hue"};
  std::vector<std::wstring> switches, hues;
  for (const EffectParam& p : MakeEffect(EffectType::Look, 1).params) {
    EXPECT_EQ(p.kind, kNumber);
    EXPECT_EQ(p.appliesToChoiceMask, 0u);
    EXPECT_TRUE(p.unit.empty());
    if (p.boolean) {
      switches.push_back(p.name);
      EXPECT_EQ(p.defaultValue, 1) << Narrow(p.name);
    }
    if (p.hue) {
      hues.push_back(p.name);
      EXPECT_TRUE(p.angle) << Narrow(p.name);
    }
  }
  EXPECT_EQ(switches, kSwitches);
  EXPECT_EQ(hues, kHues);
}

}  // namespace
}  // namespace mt::project
