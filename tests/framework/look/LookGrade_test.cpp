#include "framework/look/LookGrade.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/look/LookDocument.h"

namespace zk::look {
namespace {

LookPayload With(std::initializer_list<std::pair<const wchar_t*, double>> settings) {
  LookDocument document;
  for (const auto& [name, value] : settings) document.settings.push_back({name, value});
  return ResolveLookDocument(document);
}

TEST(LookColor, ReferenceValues) {
  EXPECT_EQ(HueColor(0), (LookRgb{1, 0, 0}));
  EXPECT_EQ(HueColor(120), (LookRgb{0, 1, 0}));
  EXPECT_EQ(HueColor(240), (LookRgb{0, 0, 1}));
  const LookRgb wrapped = HueColor(-120);
  EXPECT_NEAR(wrapped.g, 0.0f, 1e-6f);
  EXPECT_EQ(wrapped.b, 1.0f);
  const LookHsv hsv = RgbToHsv({0.2f, 0.4f, 0.8f});
  EXPECT_FLOAT_EQ(hsv.hue, ((0.2f - 0.4f) / 0.6f + 4.0f) / 6.0f);
  EXPECT_FLOAT_EQ(hsv.saturation, 0.75f);
  const LookRgb back = HsvToRgb(hsv);
  EXPECT_NEAR(back.r, 0.2f, 1e-6f);
  EXPECT_NEAR(back.g, 0.4f, 1e-6f);
  EXPECT_NEAR(back.b, 0.8f, 1e-6f);
  EXPECT_EQ(RgbToHsv({0.5f, 0.5f, 0.5f}).hue, 0.0f);
  // LogC round trip on both sides of the linear toe.
  for (float x : {0.0f, 0.005f, 0.18f, 1.0f, 8.0f}) EXPECT_NEAR(LogCToLinear(LinearToLogC(x)), x, 1e-4f * (1 + x));
  EXPECT_NEAR(LinearToLogC(0.18f), 0.391f, 0.001f);
  EXPECT_EQ(LinearToLogC(-1.0f), LinearToLogC(0.0f));
  // Soft light with a mid blend changes nothing.
  EXPECT_EQ(SoftLight({0.3f, 0.6f, 0.1f}, Gray(0.5f)), (LookRgb{0.3f, 0.6f, 0.1f}));
}

TEST(LookGrade, DefaultsActivateNothing) {
  const LookGrade grade(LookPayload::Defaults());
  EXPECT_FALSE(grade.NeedsLogSpace());
  EXPECT_FALSE(grade.BasicLinearActive());
  EXPECT_FALSE(grade.PrintActive());
  EXPECT_FALSE(grade.VignetteActive());
  const LookRgb c{0.3f, -0.2f, 4.0f};
  EXPECT_EQ(grade.LogGrade(c, c), c);
  EXPECT_EQ(grade.Print(c), c);
  EXPECT_EQ(grade.Vignette(c, {0.0f, 0.0f}, 16, 9), c);
  EXPECT_EQ(grade.Creative(c, {}, {0.1f, 0.1f}, 16, 9), c);
  // Pivot and Shoulder Start alone never activate the tone section.
  EXPECT_FALSE(LookGrade(With({{L"Pivot", 20}, {L"Shoulder Start", 80}})).ToneActive());
}

TEST(LookGrade, ContrastIsCappedAtNinetyNine) {
  const LookRgb g{0.6f, 0.3f, 0.435f};
  const LookRgb at100 = LookGrade(With({{L"Contrast", 100}})).ToneLogC(g);
  const LookRgb at99 = LookGrade(With({{L"Contrast", 99}})).ToneLogC(g);
  EXPECT_EQ(at100, at99);
  EXPECT_FLOAT_EQ(at99.r, (0.6f - 0.435f) * 199.0f + 0.435f);
  const LookRgb low = LookGrade(With({{L"Contrast", -100}})).ToneLogC(g);
  EXPECT_FLOAT_EQ(low.r, (0.6f - 0.435f) * (1.0f / 199.0f) + 0.435f);
}

TEST(LookGrade, SaturationAndBlackAndWhite) {
  const LookRgb g{0.7f, 0.2f, 0.4f};
  const float luma = Luma(g);
  const LookRgb none = LookGrade(With({{L"Saturation", 0}})).SaturationLogC(g);
  EXPECT_FLOAT_EQ(none.r, luma);
  EXPECT_FLOAT_EQ(none.b, luma);
  const LookRgb triple = LookGrade(With({{L"Saturation", 300}})).SaturationLogC(g);
  EXPECT_NEAR(triple.r - luma, 3.0f * (g.r - luma), 1e-6f);
  const LookRgb black =
      LookGrade(With({{L"Monochrome", 100}, {L"Red Weight", 0}, {L"Green Weight", 0}, {L"Blue Weight", 0}}))
          .MonoLogC(g);
  EXPECT_EQ(black, Gray(0.0f));
  // Isolate keeps a red pixel only while the Color section is on, never a grey one.
  const LookRgb red{0.8f, 0.1f, 0.1f};
  const LookPayload isolate = With({{L"Monochrome", 100}, {L"Isolate Hue", 0}, {L"Isolate Range", 50}});
  EXPECT_EQ(LookGrade(isolate).MonoLogC(red), red);
  LookPayload colorOff = isolate;
  colorOff.slots[LK_COLOR] = 0.0f;
  EXPECT_NE(LookGrade(colorOff).MonoLogC(red), red);
  const LookRgb grey{0.4f, 0.4f, 0.4f};
  EXPECT_EQ(LookGrade(isolate).MonoLogC(grey), Gray(0.4f * 0.3f + 0.4f * 0.59f + 0.4f * 0.11f));
}

TEST(LookGrade, PrintToneOnAQuarterGrey) {
  const LookGrade grade(With({{L"Print Tone", 100}}));
  ASSERT_TRUE(grade.PrintActive());
  const LookRgb out = grade.Print(Gray(0.25f));
  EXPECT_NEAR(std::sqrt(out.r), 0.56f, 1e-6f);
  EXPECT_NEAR(std::sqrt(out.g), 0.505f, 1e-6f);
  EXPECT_NEAR(std::sqrt(out.b), 0.43f, 1e-6f);
  // Overrange passes with its excess unchanged.
  const LookRgb hot = grade.Print({3.0f, 1.5f, 1.0f});
  EXPECT_FLOAT_EQ(hot.r, 3.0f);
  EXPECT_FLOAT_EQ(hot.g, 1.5f);
  EXPECT_FALSE(LookGrade(With({{L"Film", 0}, {L"Print Tone", 100}})).PrintActive());
}

TEST(LookGrade, VignetteEdges) {
  const LookRgb c{0.5f, 0.5f, 0.5f};
  const LookGrade dark(With({{L"Vignette Amount", -100}, {L"Vignette Size", 0}, {L"Vignette Softness", 0}}));
  EXPECT_EQ(dark.Vignette(c, {0.0f, 0.0f}, 16, 9), Gray(0.0f));
  // Size 100 and softness 0 reach only radii above 1.2: the corner is 1.41.
  const LookGrade wide(With({{L"Vignette Amount", -100}, {L"Vignette Size", 100}, {L"Vignette Softness", 0}}));
  EXPECT_EQ(wide.Vignette(c, {0.9f, 0.5f}, 16, 16), c);
  EXPECT_EQ(wide.Vignette(c, {0.0f, 0.0f}, 16, 16), Gray(0.0f));
}

TEST(LookGrade, CreativeLevelsAndPatterns) {
  const float W = 32;
  const float H = 32;
  auto uvOf = [&](int x, int y) { return LookUv{(x + 0.5f) / W, (y + 0.5f) / H}; };
  const LookGrade scan(With({{L"Scan Lines", 100}}));
  EXPECT_FLOAT_EQ(scan.Creative(Gray(1), {}, uvOf(3, 0), W, H).g, 0.58f);
  EXPECT_FLOAT_EQ(scan.Creative(Gray(1), {}, uvOf(3, 1), W, H).g, 1.0f);
  EXPECT_FLOAT_EQ(scan.Creative(Gray(1), {}, uvOf(3, 4), W, H).g, 0.58f);
  // Posterize 100: three levels, 0, 0.5 and 1.
  const LookGrade poster(With({{L"Posterize", 100}}));
  EXPECT_FLOAT_EQ(poster.Creative(Gray(0.1f), {}, uvOf(0, 0), W, H).r, 0.0f);
  EXPECT_FLOAT_EQ(poster.Creative(Gray(0.45f), {}, uvOf(0, 0), W, H).r, 0.5f);
  EXPECT_FLOAT_EQ(poster.Creative(Gray(0.95f), {}, uvOf(0, 0), W, H).r, 1.0f);
  // Dither 100: three levels; 0.4 lands on 0.5 or 1 by the (column + 3 row)
  // mod 4 pattern.
  const LookGrade dither(With({{L"Dither", 100}}));
  const float a = dither.Creative(Gray(0.4f), {}, uvOf(0, 0), W, H).r;
  const float b = dither.Creative(Gray(0.4f), {}, uvOf(3, 0), W, H).r;
  const float c = dither.Creative(Gray(0.4f), {}, uvOf(2, 1), W, H).r;  // (2 + 3) mod 4 = 1
  const float d = dither.Creative(Gray(0.4f), {}, uvOf(1, 0), W, H).r;
  EXPECT_EQ(a, 0.5f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(c, d);
}

}  // namespace
}  // namespace zk::look
