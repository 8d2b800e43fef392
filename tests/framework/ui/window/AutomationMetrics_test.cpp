#include "framework/ui/window/AutomationMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/platform/Json.h"

namespace zk::ui {
namespace {

TEST(AutomationMetricsTest, EmptyRingsSummarizeToZero) {
  AutomationMetrics m;
  const AutomationMetrics::Summary s = m.Summarize(AutomationMetrics::kFrame);
  EXPECT_EQ(s.samples, 0u);
  EXPECT_EQ(s.p50, 0.0);
  EXPECT_EQ(s.p99, 0.0);
  EXPECT_EQ(s.max, 0.0);
}

TEST(AutomationMetricsTest, PercentilesOfSmallAndFullRings) {
  struct Case {
    const char* name;
    std::vector<double> samples;
    AutomationMetrics::Summary expected;
  };
  std::vector<double> many;
  for (int i = 1; i <= 600; ++i) many.push_back(i);
  const Case cases[] = {
      {"three samples", {1, 2, 9}, {3, 2, 9, 9, 9}},
      {"one sample", {4}, {1, 4, 4, 4, 4}},
      {"unsorted", {5, 1, 3, 2, 4}, {5, 3, 5, 5, 5}},
      // 600 frames keep the last 512 (89..600): p50 index trunc(511 × 0.5 + 0.5) = 256.
      {"ring overwrites oldest", many, {512, 89 + 256, 89 + 485, 89 + 506, 600}},
  };
  for (const Case& c : cases) {
    AutomationMetrics m;
    for (double v : c.samples) m.RecordFrame(v, v, 0, v, v);
    const AutomationMetrics::Summary s = m.Summarize(AutomationMetrics::kFrame);
    EXPECT_EQ(s.samples, c.expected.samples) << c.name;
    EXPECT_EQ(s.p50, c.expected.p50) << c.name;
    EXPECT_EQ(s.p95, c.expected.p95) << c.name;
    EXPECT_EQ(s.p99, c.expected.p99) << c.name;
    EXPECT_EQ(s.max, c.expected.max) << c.name;
  }
}

TEST(AutomationMetricsTest, MaxKeepsLargerAndOrderIsFirstSet) {
  AutomationMetrics m;
  m.Set("b", 1);
  m.Set("a", 2);
  m.RecordMax("b", 0.5);
  m.RecordMax("c", 7);
  m.Set("a", 3);
  m.Set("", 9);
  ASSERT_EQ(m.Entries().size(), 3u);
  EXPECT_EQ(m.Entries()[0], (std::pair<std::string, double>("b", 1)));
  EXPECT_EQ(m.Entries()[1], (std::pair<std::string, double>("a", 3)));
  EXPECT_EQ(m.Entries()[2], (std::pair<std::string, double>("c", 7)));
  m.Reset();
  EXPECT_TRUE(m.Entries().empty());
  EXPECT_EQ(m.ResetCount(), 1u);
}

TEST(AutomationMetricsTest, ReportKeepsKeyOrderAndLayout) {
  AutomationMetrics m;
  m.RecordFrame(1, 1, 0, 0.5, 0.25);
  m.RecordFrame(2, 2, 0, 0.5, 0.25);
  m.RecordFrame(9, 9, 0, 0.5, 0.25);
  m.Set("tick_ms", 1.5);
  m.CountRedrawRequester("Button");
  m.CountRedrawRequester("Button");
  AutomationMetrics::WindowFigures figures;
  figures.presentedFramesLifetime = 3;
  figures.clientWidthPx = 640;
  figures.clientHeightPx = 480;
  figures.dpiScale = 1;
  figures.displayRefreshHz = 60;
  figures.tickRateHz = 60;
  const std::string expected =
      "{\n"
      "  \"frame_samples\": 3,\n"
      "  \"presented_frames_lifetime\": 3,\n"
      "  \"frame_p50_ms\": 2,\n"
      "  \"frame_p95_ms\": 9,\n"
      "  \"frame_p99_ms\": 9,\n"
      "  \"frame_max_ms\": 9,\n"
      "  \"frame_work_p50_ms\": 2,\n"
      "  \"frame_work_p95_ms\": 9,\n"
      "  \"frame_work_p99_ms\": 9,\n"
      "  \"frame_work_max_ms\": 9,\n"
      "  \"present_wait_p50_ms\": 0,\n"
      "  \"present_wait_p95_ms\": 0,\n"
      "  \"present_wait_p99_ms\": 0,\n"
      "  \"present_wait_max_ms\": 0,\n"
      "  \"paint_p99_ms\": 0.5,\n"
      "  \"paint_max_ms\": 0.5,\n"
      "  \"end_work_p99_ms\": 0.25,\n"
      "  \"end_work_max_ms\": 0.25,\n"
      "  \"client_width_px\": 640,\n"
      "  \"client_height_px\": 480,\n"
      "  \"dpi_scale\": 1,\n"
      "  \"display_refresh_hz\": 60,\n"
      "  \"tick_rate_hz\": 60,\n"
      "  \"app\": {\n"
      "    \"tick_ms\": 1.5\n"
      "  },\n"
      "  \"redraw_requesters\": {\n"
      "    \"Button\": 2\n"
      "  },\n"
      "  \"playback_stale_requesters\": {  }\n"
      "}\n";
  EXPECT_EQ(m.Report(figures), expected);
}

// Names come from anywhere in the program and labels from element names; a
// quote, a backslash, a control byte, broken UTF-8 or a NaN must not break
// the report for the program that reads it.
TEST(AutomationMetricsTest, ReportIsValidJsonWhateverTheNamesAndValues) {
  AutomationMetrics m;
  const double inf = std::numeric_limits<double>::infinity();
  m.Set("quote\"back\\slash", 1);
  m.Set("line\nbreak\ttab\x01", std::nan(""));
  m.Set("caf\xC3\xA9", inf);
  m.Set("broken\xC3", -inf);
  m.Set("tiny", 1e-300);
  m.CountRedrawRequester("label \"x\"");
  m.CountPlaybackStaleRequester("\x7F");
  const std::string text = m.Report({});
  std::string error;
  platform::Json parsed;
  ASSERT_TRUE(platform::Json::Parse(text, &parsed, &error)) << error << "\n" << text;
  ASSERT_TRUE(parsed.IsObject());
  const platform::Json& app = parsed["app"];
  EXPECT_EQ(app["quote\"back\\slash"].AsDouble(), 1.0);
  EXPECT_TRUE(app["line\nbreak\ttab\x01"].IsNull());
  EXPECT_TRUE(app["caf\xC3\xA9"].IsNull());
  EXPECT_TRUE(app["broken\xEF\xBF\xBD"].IsNull());
  EXPECT_TRUE(app.Has("broken\xEF\xBF\xBD"));
  EXPECT_EQ(app["tiny"].AsDouble(), 1e-300);
  EXPECT_EQ(parsed["redraw_requesters"]["label \"x\""].AsDouble(), 1.0);
  EXPECT_EQ(parsed["playback_stale_requesters"]["\x7F"].AsDouble(), 1.0);
}

TEST(AutomationMetricsTest, NumbersHaveTwelveSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},   {1.0 / 3.0, "0.333333333333"}, {123456789012345.0, "1.23456789012e+14"}, {-0.0, "0"},
      {-2.5, "-2.5"}, {std::nan(""), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(JsonNumber12(value), text) << value;
}

}  // namespace
}  // namespace zk::ui
