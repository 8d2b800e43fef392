#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

// Style entries from inclusive ranges; 63 stands for the styles 59..70.
std::vector<int> Styles(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> entries;
  for (const auto& [first, last] : ranges) {
    for (int s = first; s <= last; ++s) entries.push_back(s);
  }
  return entries;
}

const std::vector<int> kSpectrum =
    Styles({{0, 1}, {3, 3}, {5, 7}, {32, 32}, {41, 41}, {43, 58}, {63, 63}});
const std::vector<int> kToEdge = Styles({{0, 32}});
const std::vector<int> kEdge = {32};

TEST(VisualizationParams, TheWholeListRowByRow) {
  const std::vector<EffectParam> params = VisualizationParams();
  ASSERT_EQ(params.size(), 47u);
  // The style labels are checked apart below; take them over for the row.
  const std::vector<std::wstring> styles = params[0].choices;
  ExpectRows(
      params,
      {
          {L"Style", kChoice, 0, 0, 70, 1, L"", kControls, styles},
          {L"Intensity", kNumber, 100, 0, 200, 0.5, L"%"},
          {L"Amplitude", kNumber, 100, 0, 200, 0.5, L"%"},
          {L"Speed", kNumber, 100, 0, 300, 0.5, L"%"},
          {L"Reaction", kNumber, 100, 0, 200, 0.5, L"%"},
          {L"Beat Falloff", kNumber, 1000.0 / 7.0, 20, 2000, 1, L"ms"},
          {L"Beat Cooldown", kNumber, 0, 0, 2000, 1, L"ms"},
          {L"Frequency Blend", kNumber, 0, 0, 100, 0.5, L"%"},
          {L"Onset Amount", kNumber, 0, 0, 100, 0.5, L"%"},
          {L"Sensitivity", kNumber, 100, 0, 400, 0.5, L"%"},
          {L"Attack", kNumber, 20, 0, 500, 0.5, L"ms"},
          {L"Release", kNumber, 250, 0, 2000, 1, L"ms"},
          {L"Time Smoothing", kNumber, 0, 0, 1000, 1, L"ms", kNoFlags, {}, kEdge},
          {L"Smoothing", kNumber, 25, 0, 100, 0.4, L"%", kNoFlags, {}, kSpectrum},
          {L"Bands", kNumber, 48, 4, 128, 0.3, L"", kNoFlags, {}, kSpectrum},
          {L"Low Frequency", kNumber, 40, 20, 2000, 0.5, L"Hz", kLogarithmic, {}, kSpectrum},
          {L"High Frequency", kNumber, 16000, 200, 20000, 4, L"Hz", kLogarithmic, {}, kSpectrum},
          {L"Mirror",
           kChoice,
           0,
           0,
           3,
           1,
           L"",
           kNoFlags,
           {L"None", L"Horizontal", L"Vertical", L"Both"},
           {0, 1}},
          {L"Channels",
           kChoice,
           0,
           0,
           1,
           1,
           L"",
           kNoFlags,
           {L"Mono", L"Left and Right"},
           {0, 1, 3, 32}},
          {L"Fill", kNumber, 70, 10, 100, 0.4, L"%", kNoFlags, {}, {0, 3, 6, 32}},
          {L"Round Caps", kNumber, 1, 0, 1, 0.01, L"", kBoolean, {}, {0}},
          {L"Peak Hold", kNumber, 0, 0, 1, 0.01, L"", kBoolean, {}, {0, 3}},
          {L"Peak Fall", kNumber, 800, 100, 3000, 2, L"ms", kNoFlags, {}, {0, 3}},
          {L"Inner Radius", kNumber, 35, 0, 90, 0.4, L"%", kNoFlags, {}, {3}},
          {L"Window", kNumber, 4, 0.5, 30, 0.02, L"s", kNoFlags, {}, {2}},
          {L"Playhead", kNumber, 50, 0, 100, 0.4, L"%", kNoFlags, {}, {2}},
          {L"Depth", kNumber, 32, 4, 128, 0.3, L"", kNoFlags, {}, {5, 6}},
          {L"Perspective", kNumber, 60, 0, 100, 0.4, L"%", kNoFlags, {}, {5}},
          {L"Size", kNumber, 40, 10, 100, 0.4, L"%", kNoFlags, {}, {4, 7}},
          {L"Rings", kNumber, 1, 0, 1, 0.01, L"", kBoolean, {}, {4}},
          {L"Shape", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Wave", L"Bars"}, kEdge},
          {L"Edge",
           kChoice,
           0,
           0,
           3,
           1,
           L"",
           kNoFlags,
           {L"Bottom", L"Top", L"Left", L"Right"},
           kEdge},
          {L"Align", kChoice, 0, 0, 2, 1, L"", kNoFlags, {L"Start", L"Center", L"End"}, kEdge},
          {L"Length", kNumber, 55, 10, 100, 0.4, L"%", kNoFlags, {}, kEdge},
          {L"Fade", kNumber, 40, 0, 100, 0.4, L"%", kNoFlags, {}, kEdge},
          {L"Height", kNumber, 10, 2, 60, 0.3, L"%", kNoFlags, {}, kEdge},
          {L"Blur", kNumber, 60, 0, 100, 0.4, L"%", kNoFlags, {}, kEdge},
          {L"Baseline", kNumber, 8, 0, 50, 0.3, L"%", kNoFlags, {}, kEdge},
          {L"Ambient", kNumber, 25, 0, 100, 0.4, L"%", kNoFlags, {}, kEdge},
          {L"Sway", kNumber, 15, 0, 100, 0.4, L"%", kNoFlags, {}, kEdge},
          {L"Symmetric", kNumber, 0, 0, 1, 0.01, L"", kBoolean, {}, kEdge},
          {L"Color", kGradient, 0, 0, 1, 0.01},
          {L"Color Along",
           kChoice,
           0,
           0,
           2,
           1,
           L"",
           kNoFlags,
           {L"Height", L"Frequency", L"Time"},
           kToEdge},
          {L"Glow", kNumber, 30, 0, 100, 0.4, L"%", kNoFlags, {}, kToEdge},
          {L"Beat Response",
           kChoice,
           1,
           0,
           3,
           1,
           L"",
           kNoFlags,
           {L"None", L"Pulse", L"Flash", L"Punch"}},
          {L"Beat Amount", kNumber, 40, 0, 100, 0.4, L"%"},
          {L"Offset", kNumber, 0, -2000, 2000, 1, L"ms"},
      },
      "musicVisualization");
  EXPECT_EQ(MakeEffect(EffectType::MusicVisualization, 3).params, params);
}

TEST(VisualizationParams, StyleLabelsAreTheStyleNamesInOrder) {
  const std::vector<std::wstring> styles = VisualizationParams()[0].choices;
  ASSERT_EQ(styles.size(), 71u);
  const struct {
    std::size_t index;
    const wchar_t* name;
  } kSamples[] = {{0, L"Bars"},
                  {7, L"Burst"},
                  {8, L"Drift"},
                  {16, L"Grid Horizon"},
                  {19, L"Light Bars"},
                  {31, L"Refract"},
                  {32, L"Edge"},
                  {48, L"Electric Filaments"},
                  {58, L"Nocturne Rings"},
                  {59, L"Velvet Hearts"},
                  {70, L"Lunar Ink"}};
  for (const auto& s : kSamples) EXPECT_EQ(styles[s.index], s.name) << s.index;
}

// Styles 59..70 share bit 63, so a row meant for them must apply to each one.
TEST(VisualizationParams, StyleDecidesWhichRowsApply) {
  Effect e = MakeEffect(EffectType::MusicVisualization, 1);
  const struct {
    double style;
    const wchar_t* name;
    bool applies;
  } kCases[] = {
      {0, L"Round Caps", true},    {1, L"Round Caps", false},     {32, L"Shape", true},
      {31, L"Shape", false},       {31, L"Glow", true},           {33, L"Glow", false},
      {59, L"Smoothing", true},    {70, L"High Frequency", true}, {42, L"Bands", false},
      {65, L"Color Along", false}, {65, L"Offset", true},         {2, L"Smoothing", false},
  };
  for (const auto& c : kCases) {
    e.Find(L"Style")->value.constant = c.style;
    EXPECT_EQ(EffectParamApplies(e, *e.Find(c.name), 0), c.applies)
        << "style " << c.style << " " << Narrow(c.name);
  }
}

TEST(VisualizationParams, ColourStartsBlueVioletCyan) {
  const Gradient g = VisualizationParams()[41].gradient;
  Gradient geometry = g;
  geometry.colorStops.clear();
  geometry.opacityStops.clear();
  EXPECT_EQ(geometry, Gradient());
  const struct {
    std::uint64_t id;
    double offset, red, green, blue;
  } kColors[] = {{1, 0, 0.18, 0.32, 0.86},
                 {2, 45, 0.58, 0.38, 0.94},
                 {3, 80, 0.22, 0.84, 0.96},
                 {4, 100, 0.77, 0.96, 1.0}};
  ASSERT_EQ(g.colorStops.size(), std::size(kColors));
  for (std::size_t i = 0; i < std::size(kColors); ++i) {
    const GradientColorStop& c = g.colorStops[i];
    EXPECT_EQ(c.id, kColors[i].id);
    EXPECT_EQ(c.offset.constant, kColors[i].offset);
    EXPECT_EQ(c.red.constant, kColors[i].red);
    EXPECT_EQ(c.green.constant, kColors[i].green);
    EXPECT_EQ(c.blue.constant, kColors[i].blue);
    EXPECT_EQ(c.midpoint.constant, 50.0);
    EXPECT_EQ(c.interpolation, zk::look::GradientStopInterpolation::Linear);
  }
  ASSERT_EQ(g.opacityStops.size(), 2u);
  EXPECT_EQ(g.opacityStops[0].id, 5u);
  EXPECT_EQ(g.opacityStops[0].offset.constant, 0.0);
  EXPECT_EQ(g.opacityStops[1].id, 6u);
  EXPECT_EQ(g.opacityStops[1].offset.constant, 100.0);
  for (const GradientOpacityStop& o : g.opacityStops) {
    EXPECT_EQ(o.alpha.constant, 100.0);
    EXPECT_EQ(o.midpoint.constant, 50.0);
  }
}

}  // namespace
}  // namespace mt::project
