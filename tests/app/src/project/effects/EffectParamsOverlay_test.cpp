#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

// The frame every overlay shares: blend pair first, ramp pair last.
struct Frame {
  EffectType type;
  std::size_t count;
  int blendMode;
  double opacity;
  int rampSource;
  Gradient gradient;
  const wchar_t* selector;  // the type's controlling choice, or null
};

const std::vector<Frame>& Frames() {
  static const std::vector<Frame> kFrames = {
      {EffectType::FilmGrain, 12, 3, 40, 2, MakeValueGradient(), nullptr},
      {EffectType::Dither, 8, 3, 30, 2, MakeValueGradient(), nullptr},
      {EffectType::Halftone, 10, 1, 60, 0, MakeFlatGradient(0, 0, 0), nullptr},
      {EffectType::Bokeh, 15, 2, 45, 0, MakeFlatGradient(1, 1, 1), L"Shape"},
      {EffectType::DustAndScratches, 10, 2, 55, 0, MakeFlatGradient(1, 1, 1), nullptr},
      {EffectType::LightLeak, 21, 2, 60, 0, MakeFadeGradient(1, 0.45, 0.15), L"Shape"},
      {EffectType::GradientWash, 4, 0, 100, 0, MakeDefaultGradient(), nullptr},
      {EffectType::SoftNoise, 9, 9, 40, 2, MakeValueGradient(), nullptr},
      {EffectType::PaperTexture, 11, 3, 25, 2, MakeValueGradient(), L"Style"},
      {EffectType::ShadowPattern, 13, 1, 25, 2, MakeValueGradient(), L"Pattern"},
  };
  return kFrames;
}

TEST(OverlayParams, EveryTypeHasTheBlendAndRampPairsAroundItsOwnRows) {
  for (const Frame& f : Frames()) {
    const std::vector<EffectParam> params = MakeOverlayParams(f.type);
    ASSERT_EQ(params.size(), f.count) << Where(f.type);
    EXPECT_EQ(MakeEffect(f.type, 1).params, params) << Where(f.type);
    const std::size_t n = params.size();
    ExpectRow(params[0],
              {L"Blend Mode", kChoice, double(f.blendMode), 0, 13, 1, L"", kNoFlags, kBlendLabels},
              Where(f.type));
    ExpectRow(params[1], {L"Opacity", kNumber, f.opacity, 0, 100, 0.4, L"%"}, Where(f.type));
    ExpectRow(params[n - 2],
              {L"Ramp Source",
               kChoice,
               double(f.rampSource),
               0,
               2,
               1,
               L"",
               kNoFlags,
               {L"Position", L"Luminance", L"Pattern"}},
              Where(f.type));
    ExpectRow(params[n - 1], {L"Gradient", kGradient, 0, 0, 1, 0.01}, Where(f.type));
    EXPECT_EQ(params[n - 1].gradient, f.gradient) << Where(f.type);

    // Without its own selector no row is masked and "Blend Mode" controls nothing.
    const EffectParam* controlling = ControllingChoice(params);
    ASSERT_NE(controlling, nullptr);
    if (f.selector != nullptr) {
      EXPECT_EQ(controlling->name, f.selector) << Where(f.type);
      EXPECT_TRUE(controlling->controlsChoiceMask) << Where(f.type);
    } else {
      for (const EffectParam& p : params) {
        EXPECT_EQ(p.appliesToChoiceMask, 0u) << Where(f.type) << " " << Narrow(p.name);
        EXPECT_FALSE(p.controlsChoiceMask) << Where(f.type) << " " << Narrow(p.name);
      }
    }
  }
}

// The own rows of the types with choices, masks and the one pixel unit.
TEST(OverlayParams, OwnRowsOfTypesWithChoicesAndMasks) {
  const struct {
    EffectType type;
    std::vector<ExpectedRow> own;
  } kLists[] = {
      {EffectType::Dither,
       {{L"Pattern",
         kChoice,
         2,
         0,
         3,
         1,
         L"",
         kNoFlags,
         {L"Ordered 2x2", L"Ordered 4x4", L"Ordered 8x8", L"Noise"}},
        {L"Levels", kNumber, 8, 2, 64, 0.2},
        {L"Amount", kNumber, 50, 0, 100, 0.3, L"%"},
        {L"Animate", kNumber, 0, 0, 1, 0.01, L"", kBoolean}}},
      {EffectType::Halftone,
       {{L"Shape", kChoice, 0, 0, 3, 1, L"", kNoFlags, {L"Circle", L"Oval", L"Square", L"Line"}},
        {L"Cell Size", kNumber, 8, 2, 200, 0.2, L"px"},
        {L"Angle", kNumber, 45, 0, 360, 0.5, L"deg"},
        {L"Aspect", kNumber, 100, 10, 400, 0.4, L"%"},
        {L"Size Source", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Luminance", L"Constant"}},
        {L"Sharpness", kNumber, 60, 0, 100, 0.3, L"%"}}},
      {EffectType::Bokeh,
       {{L"Density", kNumber, 30, 0, 100, 0.3, L"%"},
        {L"Size", kNumber, 40, 1, 100, 0.3, L"%"},
        {L"Size Variation", kNumber, 50, 0, 100, 0.3, L"%"},
        {L"Softness", kNumber, 45, 0, 100, 0.3, L"%"},
        {L"Aspect", kNumber, 100, 10, 400, 0.4, L"%"},
        {L"Rotation", kNumber, 0, 0, 360, 0.5, L"deg"},
        {L"Drift Speed", kNumber, 20, -200, 200, 0.4, L"%"},
        {L"Drift Direction", kNumber, 90, 0, 360, 0.5, L"deg"},
        {L"Seed", kNumber, 0, 0, 999, 1},
        {L"Shape", kChoice, 0, 0, 2, 1, L"", kControls, {L"Circle", L"Polygon", L"Heart"}},
        {L"Sides", kNumber, 6, 3, 12, 0.05, L"", kNoFlags, {}, {1}}}},
      {EffectType::LightLeak,
       {{L"Shape", kChoice, 0, 0, 3, 1, L"", kControls, {L"Band", L"Edge", L"Glow", L"Rays"}},
        {L"Angle", kNumber, 20, 0, 360, 0.5, L"deg"},
        {L"Position", kNumber, 15, 0, 100, 0.3, L"%", kNoFlags, {}, {0}},
        {L"Width", kNumber, 35, 0, 100, 0.3, L"%", kNoFlags, {}, {0, 1}},
        {L"Softness", kNumber, 70, 0, 100, 0.3, L"%"},
        {L"Bloom", kNumber, 40, 0, 100, 0.3, L"%"},
        {L"Drift Speed", kNumber, 10, -200, 200, 0.4, L"%"},
        {L"Origin X", kNumber, 85, -50, 150, 0.3, L"%", kNoFlags, {}, {2, 3}},
        {L"Origin Y", kNumber, 15, -50, 150, 0.3, L"%", kNoFlags, {}, {2, 3}},
        {L"Spread", kNumber, 50, 0, 100, 0.3, L"%", kNoFlags, {}, {2, 3}},
        {L"Length", kNumber, 60, 0, 100, 0.3, L"%", kNoFlags, {}, {2, 3}},
        {L"Ray Density", kNumber, 40, 0, 100, 0.3, L"%", kNoFlags, {}, {3}},
        {L"Seed", kNumber, 0, 0, 999, 1, L"", kNoFlags, {}, {1, 2, 3}},
        {L"Motion Amount", kNumber, 0, 0, 100, 0.3, L"%"},
        {L"Motion Period", kNumber, 16, 2, 120, 0.1},
        {L"Motion Phase", kNumber, 0, 0, 360, 0.5},
        {L"Light Breathing", kNumber, 0, 0, 100, 0.3, L"%"}}},
      {EffectType::SoftNoise,
       {{L"Octaves", kNumber, 3, 1, 6, 0.05},
        {L"Scale", kNumber, 40, 1, 200, 0.4, L"%"},
        {L"Contrast", kNumber, 50, 0, 100, 0.3, L"%"},
        {L"Drift Speed", kNumber, 15, -200, 200, 0.4, L"%"},
        {L"Seed", kNumber, 0, 0, 999, 1}}},
      {EffectType::PaperTexture,
       {{L"Style",
         kChoice,
         0,
         0,
         2,
         1,
         L"",
         kControls,
         {L"Fine Paper", L"Rough Paper", L"Creased Paper"}},
        {L"Scale", kNumber, 100, 25, 400, 0.4, L"%"},
        {L"Relief", kNumber, 30, 0, 100, 0.3, L"%"},
        {L"Fiber Amount", kNumber, 50, 0, 100, 0.3, L"%"},
        {L"Crease Amount", kNumber, 40, 0, 100, 0.3, L"%", kNoFlags, {}, {2}},
        {L"Light Angle", kNumber, 135, 0, 360, 0.5, L"deg"},
        {L"Seed", kNumber, 0, 0, 999, 1}}},
      {EffectType::ShadowPattern,
       {{L"Pattern", kChoice, 0, 0, 2, 1, L"", kControls, {L"Window", L"Slats", L"Foliage"}},
        {L"Softness", kNumber, 40, 0, 100, 0.3, L"%"},
        {L"Scale", kNumber, 100, 25, 400, 0.4, L"%"},
        {L"Angle", kNumber, 25, 0, 360, 0.5, L"deg"},
        {L"Position X", kNumber, 60, -50, 150, 0.3, L"%"},
        {L"Position Y", kNumber, 40, -50, 150, 0.3, L"%"},
        {L"Spacing", kNumber, 50, 0, 100, 0.3, L"%", kNoFlags, {}, {0, 1}},
        {L"Seed", kNumber, 0, 0, 999, 1, L"", kNoFlags, {}, {2}},
        {L"Sway", kNumber, 0, 0, 100, 0.3, L"%"}}},
  };
  for (const auto& list : kLists) {
    const std::vector<EffectParam> params = MakeOverlayParams(list.type);
    ASSERT_EQ(params.size(), list.own.size() + 4) << Where(list.type);
    const std::vector<EffectParam> own(params.begin() + 2, params.end() - 2);
    ExpectRows(own, list.own, Where(list.type));
  }
}

TEST(OverlayParams, LightLeakShapeChoosesItsRows) {
  Effect e = MakeEffect(EffectType::LightLeak, 1);
  const std::vector<std::wstring> kBand = {L"Position", L"Width"};
  const std::vector<std::wstring> kRays = {L"Origin X", L"Origin Y",    L"Spread",
                                           L"Length",   L"Ray Density", L"Seed"};
  const struct {
    double shape;
    std::vector<std::wstring> masked;  // the masked rows that apply
  } kCases[] = {
      {0, kBand},
      {1, {L"Width", L"Seed"}},
      {2, {L"Origin X", L"Origin Y", L"Spread", L"Length", L"Seed"}},
      {3, kRays},
  };
  for (const auto& c : kCases) {
    e.Find(L"Shape")->value.constant = c.shape;
    std::vector<std::wstring> applying;
    for (const EffectParam& p : e.params) {
      if (p.appliesToChoiceMask != 0 && EffectParamApplies(e, p, 0)) applying.push_back(p.name);
    }
    EXPECT_EQ(applying, c.masked) << "shape " << c.shape;
    EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Softness"), 0));
  }
}

TEST(OverlayParams, FilmGrainRows) {
  const std::vector<EffectParam> params = MakeOverlayParams(EffectType::FilmGrain);
  ASSERT_EQ(params.size(), 12u);
  ExpectRows(std::vector<EffectParam>(params.begin() + 2, params.end() - 2),
             {
                 {L"Amount", kNumber, 35, 0, 100, 0.3, L"%"},
                 {L"Size", kNumber, 50, 0, 100, 0.3, L"%"},
                 {L"Chroma", kNumber, 20, 0, 100, 0.3, L"%"},
                 {L"Shadows", kNumber, 60, 0, 100, 0.3, L"%"},
                 {L"Midtones", kNumber, 100, 0, 100, 0.3, L"%"},
                 {L"Highlights", kNumber, 40, 0, 100, 0.3, L"%"},
                 {L"Animate", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
                 {L"Seed", kNumber, 0, 0, 999, 1},
             },
             "filmGrain");
}

}  // namespace
}  // namespace mt::project
