// Resolving a music visualization: each conversion rule at its edges (NaN and
// huge values included), the high-frequency floor, keys, and the two questions.

#include "project/presets/VisualizationSettings.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Effect Visualization() {
  return MakeEffect(EffectType::MusicVisualization, 1);
}

Effect With(std::initializer_list<std::pair<const wchar_t*, double>> values) {
  Effect effect = Visualization();
  for (const auto& [name, value] : values) effect.Find(name)->value = zk::ConstantCurve(value);
  return effect;
}

TEST(VisualizationParams, FortySevenRowsStyleFirst) {
  const std::vector<EffectParam> params = VisualizationParams();
  ASSERT_EQ(params.size(), 47u);
  EXPECT_EQ(params[0].Name(), L"Style");
  EXPECT_EQ(params[0].Descriptor().choices.size(), 71u);
  EXPECT_EQ(params[0].Descriptor().maximum, 70);
  EXPECT_EQ(params[41].Name(), L"Color");
  int gradients = 0;
  int negative = 0;
  for (const EffectParam& p : params) {
    gradients += p.Kind() == EffectParamKind::Gradient;
    negative += p.Descriptor().minimum < 0;
  }
  EXPECT_EQ(gradients, 1);
  EXPECT_EQ(negative, 1) << "only Offset";
  EXPECT_EQ(params[44].Name(), L"Beat Response");
  EXPECT_EQ(params[44].value.constant, 1);
}

TEST(ResolveVisualization, AnotherTypeAndTheDefaultEffectGiveTheDefaults) {
  const VisualizationSettings other = ResolveVisualization(MakeEffect(EffectType::Bokeh, 1), 0);
  EXPECT_EQ(other.style, 0);
  EXPECT_EQ(other.intensity, 1.0);
  EXPECT_DOUBLE_EQ(other.beatFalloff, 1.0 / 7.0);
  EXPECT_EQ(other.bands, 48);
  EXPECT_EQ(other.lowFrequency, 40);
  EXPECT_EQ(other.highFrequency, 16000);
  EXPECT_EQ(other.beatResponse, 1);
  const VisualizationSettings fresh = ResolveVisualization(Visualization(), 0);
  EXPECT_DOUBLE_EQ(fresh.beatFalloff, other.beatFalloff);
  EXPECT_EQ(fresh.attack, other.attack);
  EXPECT_EQ(fresh.peakFall, other.peakFall);
  EXPECT_EQ(fresh.roundCaps, other.roundCaps);
  EXPECT_EQ(fresh.depth, other.depth);
  EXPECT_EQ(fresh.innerRadius, other.innerRadius);
}

TEST(ResolveVisualization, ConversionsAtTheirEdges) {
  struct Row {
    const wchar_t* name;
    double value;
    double expected;
    double (*field)(const VisualizationSettings&);
  };
  const auto style = [](const VisualizationSettings& s) { return double(s.style); };
  const auto beatResponse = [](const VisualizationSettings& s) { return double(s.beatResponse); };
  const auto mirror = [](const VisualizationSettings& s) { return double(s.mirror); };
  const auto intensity = [](const VisualizationSettings& s) { return s.intensity; };
  const auto speed = [](const VisualizationSettings& s) { return s.speed; };
  const auto falloff = [](const VisualizationSettings& s) { return s.beatFalloff; };
  const auto offset = [](const VisualizationSettings& s) { return s.offset; };
  const auto peakFall = [](const VisualizationSettings& s) { return s.peakFall; };
  const auto bands = [](const VisualizationSettings& s) { return double(s.bands); };
  const auto depth = [](const VisualizationSettings& s) { return double(s.depth); };
  const auto attack = [](const VisualizationSettings& s) { return s.attack; };
  const auto window = [](const VisualizationSettings& s) { return s.window; };
  const auto roundCaps = [](const VisualizationSettings& s) { return double(s.roundCaps); };
  const auto baseline = [](const VisualizationSettings& s) { return s.baseline; };
  const Row rows[] = {
      {L"Style", 70.4, 70, style},
      {L"Style", 70.5, 0, style},
      {L"Style", 80, 0, style},
      {L"Style", -0.4, 0, style},
      {L"Style", -1.6, 0, style},
      {L"Style", kNaN, 0, style},
      {L"Style", 1e300, 0, style},
      {L"Style", -1e300, 0, style},
      {L"Beat Response", 4, 1, beatResponse},
      {L"Beat Response", kNaN, 1, beatResponse},
      {L"Beat Response", 2.6, 3, beatResponse},
      {L"Mirror", 3.6, 0, mirror},
      {L"Intensity", -5, 0, intensity},
      {L"Intensity", 250, 2.0, intensity},
      {L"Intensity", kNaN, 0, intensity},
      {L"Speed", 300, 3.0, speed},
      {L"Beat Falloff", 20, 0.02, falloff},
      {L"Beat Falloff", 21, 0.021, falloff},
      {L"Beat Falloff", 5000, 2.0, falloff},
      {L"Beat Falloff", kNaN, 0.02, falloff},
      {L"Offset", -2500, -2.0, offset},
      {L"Offset", 2500, 2.0, offset},
      {L"Offset", kNaN, -2.0, offset},
      {L"Peak Fall", 100, 0.1, peakFall},
      {L"Bands", 3, 4, bands},
      {L"Bands", 47.5, 48, bands},
      {L"Bands", 200, 128, bands},
      {L"Bands", 1e300, 128, bands},
      {L"Bands", kInf, 128, bands},
      {L"Bands", kNaN, 4, bands},
      {L"Depth", -1e300, 4, depth},
      {L"Depth", 1e300, 128, depth},
      {L"Attack", 600, 0.5, attack},
      {L"Attack", kNaN, 0, attack},
      {L"Window", 0.5, 0.5, window},
      {L"Window", 31, 30, window},
      {L"Round Caps", 0.49, 0, roundCaps},
      {L"Round Caps", kNaN, 0, roundCaps},
      {L"Baseline", 80, 0.5, baseline},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + std::wcslen(row.name)) << " = " << row.value);
    EXPECT_DOUBLE_EQ(row.field(ResolveVisualization(With({{row.name, row.value}}), 0)), row.expected);
  }
}

TEST(ResolveVisualization, HighEdgeStaysAboveTheLowEdge) {
  const VisualizationSettings a = ResolveVisualization(With({{L"Low Frequency", 1000}, {L"High Frequency", 1000}}), 0);
  EXPECT_DOUBLE_EQ(a.highFrequency, 1050);
  const VisualizationSettings b = ResolveVisualization(With({{L"Low Frequency", 2000}, {L"High Frequency", 2000}}), 0);
  EXPECT_DOUBLE_EQ(b.highFrequency, 2100);
  const VisualizationSettings c = ResolveVisualization(With({{L"Low Frequency", 5000}, {L"High Frequency", 20000}}), 0);
  EXPECT_EQ(c.lowFrequency, 2000);
  EXPECT_EQ(c.highFrequency, 20000);
  const VisualizationSettings d = ResolveVisualization(With({{L"High Frequency", kNaN}}), 0);
  EXPECT_EQ(d.highFrequency, 200);
}

TEST(ResolveVisualization, MissingParametersUseTheListDefaults) {
  Effect effect = Visualization();
  effect.params.clear();
  const VisualizationSettings s = ResolveVisualization(effect, 0);
  EXPECT_EQ(s.intensity, 1.0);
  EXPECT_DOUBLE_EQ(s.beatFalloff, (1000.0 / 7.0) / 1000.0);
  EXPECT_EQ(s.highFrequency, 16000);
  EXPECT_TRUE(s.roundCaps);
  EXPECT_EQ(s.beatResponse, 1);
  EXPECT_EQ(s.style, 0);
}

TEST(ResolveVisualization, HonoursKeys) {
  Effect effect = Visualization();
  zk::Curve& glow = effect.Find(L"Glow")->value;
  glow.SetKey(0, 0, zk::Interpolation::Linear);
  glow.SetKey(1000, 100, zk::Interpolation::Linear);
  EXPECT_EQ(ResolveVisualization(effect, 0).glow, 0.0);
  EXPECT_DOUBLE_EQ(ResolveVisualization(effect, 500).glow, 0.5);
  EXPECT_EQ(ResolveVisualization(effect, 1000).glow, 1.0);
}

TEST(VisualizationSettingsQuestions, PerChannelAndHistory) {
  VisualizationSettings s;
  EXPECT_FALSE(s.NeedsPerChannel()) << "Bars in Mono";
  s.channels = 1;
  EXPECT_TRUE(s.NeedsPerChannel()) << "Bars in Left and Right";
  s.style = 32;
  EXPECT_FALSE(s.NeedsPerChannel());
  s.symmetric = true;
  EXPECT_TRUE(s.NeedsPerChannel()) << "Edge, symmetric";
  s.style = 6;
  EXPECT_FALSE(s.NeedsPerChannel()) << "Dots";
  EXPECT_EQ(s.HistoryRows(), 32);
  s.style = 5;
  EXPECT_EQ(s.HistoryRows(), 32);
  s.style = 0;
  EXPECT_EQ(s.HistoryRows(), 0);
}

}  // namespace
}  // namespace mt::project
