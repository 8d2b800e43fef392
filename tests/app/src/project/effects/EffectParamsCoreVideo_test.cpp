#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(CoreVideoParams, RowCountsOfEveryType) {
  const struct {
    EffectType type;
    std::size_t count;
  } kCounts[] = {
      {EffectType::Transform, 5},
      {EffectType::GaussianBlur, 3},
      {EffectType::BrightnessContrast, 3},
      {EffectType::ColorBalance, 6},
      {EffectType::LumaKey, 5},
      {EffectType::ChromaKey, 7},
      {EffectType::DropShadow, 4},
      {EffectType::Sharpen, 2},
      {EffectType::Stabilize, 3},
      {EffectType::Border, 14},
      {EffectType::Cutout, 8},
      {EffectType::Follow, 6},
      {EffectType::Aperture, 7},
  };
  for (const auto& c : kCounts)
    EXPECT_EQ(MakeEffect(c.type, 1).params.size(), c.count) << Where(c.type);
}

TEST(CoreVideoParams, TransformHasNoMixAndWideGeometry) {
  ExpectRows(MakeEffect(EffectType::Transform, 1).params,
             {
                 {L"Position X", kNumber, 0, -10000, 10000, 1},
                 {L"Position Y", kNumber, 0, -10000, 10000, 1},
                 {L"Scale", kNumber, 100, 0, 1000, 0.4, L"%"},
                 {L"Rotation", kNumber, 0, -3600, 3600, 0.4, L"deg"},
                 {L"Opacity", kNumber, 100, 0, 100, 0.4, L"%"},
             },
             "transform");
}

TEST(CoreVideoParams, KeysHaveAViewChoiceAndChromaKeyAHueAngle) {
  ExpectRows(MakeEffect(EffectType::ChromaKey, 1).params,
             {
                 {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"View", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Result", L"Matte"}},
                 {L"Hue", kNumber, 120, 0, 360, 0.5, L"deg", kHue},
                 {L"Tolerance", kNumber, 25, 0, 100, 0.3, L"%"},
                 {L"Softness", kNumber, 5, 0, 100, 0.3, L"%"},
                 {L"Choke", kNumber, 0, -100, 100, 0.3, L"%"},
                 {L"Despill", kNumber, 0, 0, 100, 0.3, L"%"},
             },
             "chromaKey");
  ExpectRows(MakeEffect(EffectType::GaussianBlur, 1).params,
             {
                 {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"Radius", kNumber, 0, 0, 500, 0.3, L"px"},
                 {L"Extend Edges", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
             },
             "gaussianBlur");
}

TEST(CoreVideoParams, BorderHasAFlatWhiteColourAndAShadow) {
  const Effect e = MakeEffect(EffectType::Border, 1);
  ExpectRows(e.params,
             {
                 {L"Mode", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Over", L"Inset"}},
                 {L"Thickness", kNumber, 6, 0, 200, 1, L"px"},
                 {L"Corner Radius", kNumber, 0, 0, 200, 1, L"px"},
                 {L"Feather", kNumber, 1, 0, 20, 0.5, L"px"},
                 {L"Offset", kNumber, 0, -100, 100, 0.5, L"%"},
                 {L"Opacity", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"Color", kGradient, 0, 0, 1, 0.01},
                 {L"Shadow", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
                 {L"Shadow Distance", kNumber, 10, 0, 500, 2, L"px"},
                 {L"Shadow Angle", kNumber, 135, 0, 360, 0.5, L"deg"},
                 {L"Shadow Blur", kNumber, 24, 0, 400, 2, L"px"},
                 {L"Shadow Spread", kNumber, 0, -100, 100, 1, L"px"},
                 {L"Shadow Opacity", kNumber, 45, 0, 100, 0.4, L"%"},
                 {L"Shadow Inside", kNumber, 0, 0, 1, 0.01, L"", kBoolean},
             },
             "border");
  EXPECT_EQ(e.params[6].gradient, MakeFlatGradient(1, 1, 1));
}

TEST(CoreVideoParams, CutoutFillControlsTheBlackFillColour) {
  Effect e = MakeEffect(EffectType::Cutout, 1);
  ExpectRows(e.params,
             {
                 {L"View", kChoice, 0, 0, 2, 1, L"", kNoFlags, {L"Result", L"Matte", L"Outline"}},
                 {L"Threshold", kNumber, 42, 0, 100, 0.3, L"%"},
                 {L"Feather", kNumber, 8, 0, 100, 0.3, L"%"},
                 {L"Choke", kNumber, 0, -100, 100, 0.3, L"%"},
                 {L"Invert", kNumber, 0, 0, 1, 0.01, L"", kBoolean},
                 {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"Fill", kChoice, 0, 0, 1, 1, L"", kControls, {L"Transparent", L"Color"}},
                 {L"Fill Color", kGradient, 0, 0, 1, 0.01, L"", kNoFlags, {}, {1}},
             },
             "cutout");
  EXPECT_EQ(e.params[7].gradient, MakeFlatGradient(0, 0, 0));
  // "View" comes first but "Fill" is the controlling choice.
  EXPECT_EQ(ControllingChoice(e.params), &e.params[6]);
  EXPECT_FALSE(EffectParamApplies(e, *e.Find(L"Fill Color"), 0));
  e.Find(L"Fill")->value.constant = 1;
  EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Fill Color"), 0));
}

TEST(CoreVideoParams, ApertureShapeSwitchesBetweenAspectAndCenter) {
  Effect e = MakeEffect(EffectType::Aperture, 1);
  ExpectRows(e.params,
             {
                 {L"Shape",
                  kChoice,
                  0,
                  0,
                  3,
                  1,
                  L"",
                  kControls,
                  {L"Letterbox", L"Pillarbox", L"Slit Wide", L"Slit Tall"}},
                 {L"Aspect", kNumber, 2.39, 1, 4, 0.004, L"", kNoFlags, {}, {0, 1}},
                 {L"Amount", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"Softness", kNumber, 0, 0, 100, 0.3, L"%"},
                 {L"Center", kNumber, 50, 0, 100, 0.3, L"%", kNoFlags, {}, {2, 3}},
                 {L"Bars", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Matte", L"Cut"}},
                 {L"Bar Color", kGradient, 0, 0, 1, 0.01},
             },
             "aperture");
  EXPECT_EQ(e.params[6].gradient, MakeFlatGradient(0, 0, 0));
  EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Aspect"), 0));
  EXPECT_FALSE(EffectParamApplies(e, *e.Find(L"Center"), 0));
  e.Find(L"Shape")->value.constant = 3;
  EXPECT_FALSE(EffectParamApplies(e, *e.Find(L"Aspect"), 0));
  EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Center"), 0));
}

TEST(CoreVideoParams, StabilizeAndFollowNeverZoomBelowFullSize) {
  ExpectRows(MakeEffect(EffectType::Follow, 1).params,
             {
                 {L"Zoom", kNumber, 200, 100, 1000, 0.3, L"%"},
                 {L"Smoothness", kNumber, 50, 0, 100, 0.4, L"%"},
                 {L"Deadzone", kNumber, 10, 0, 50, 0.4, L"%"},
                 {L"Offset X", kNumber, 0, -50, 50, 0.4, L"%"},
                 {L"Offset Y", kNumber, 0, -50, 50, 0.4, L"%"},
                 {L"Target", kNumber, 0, 0, 1000000000, 1},
             },
             "follow");
  ExpectRows(MakeEffect(EffectType::Stabilize, 1).params,
             {
                 {L"Smoothness", kNumber, 50, 0, 100, 0.4, L"%"},
                 {L"Zoom", kNumber, 115, 100, 200, 0.3, L"%"},
                 {L"Strength", kNumber, 100, 0, 100, 0.4, L"%"},
             },
             "stabilize");
}

// A type of another family must not pick up rows from these builders.
TEST(CoreVideoParams, BuildersOfThisPieceAppendNothingForOtherTypes) {
  const EffectType kOther = EffectType::Bloom;
  std::vector<EffectParam> out;
  AppendCoreVideoParams(kOther, out);
  AppendTimeEffectParams(kOther, out);
  AppendAudioEffectParams(kOther, out);
  AppendAnalogEffectParams(kOther, out);
  AppendLensEffectParams(kOther, out);
  AppendLookParams(kOther, out);
  AppendCoreVideoParams(static_cast<EffectType>(300), out);
  EXPECT_TRUE(out.empty());
  for (int t : {0, 30, 39, 83, 86, 176, 300}) {
    EXPECT_TRUE(MakeOverlayParams(static_cast<EffectType>(t)).empty()) << t;
  }
}

}  // namespace
}  // namespace mt::project
