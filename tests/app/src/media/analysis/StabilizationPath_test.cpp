#include "media/analysis/StabilizationPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mt::media {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

TEST(BuildStabilizationCorrectionPath, ZerosWhenThereIsNothingToCorrect) {
  struct Case {
    const char* name;
    StabilizationAbsolutePath path;
    double smoothness;
  };
  const Case cases[] = {
      {"one frame", {{0.3f}, {0.1f}}, 1.0},
      {"lists differ", {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f}}, 1.0},
      {"no smoothness", {{0.1f, 0.5f, 0.3f}, {0.0f, 0.2f, 0.0f}}, 0.0},
      {"negative", {{0.1f, 0.5f, 0.3f}, {0.0f, 0.2f, 0.0f}}, -0.2},
      {"NaN", {{0.1f, 0.5f, 0.3f}, {0.0f, 0.2f, 0.0f}}, std::nan("")},
  };
  for (const Case& c : cases) {
    StabilizationCorrectionPath out;
    out.x = {9.0f};
    BuildStabilizationCorrectionPath(c.path, c.smoothness, out);
    EXPECT_EQ(out.x, std::vector<float>(c.path.x.size(), 0.0f)) << c.name;
    EXPECT_EQ(out.y, std::vector<float>(c.path.x.size(), 0.0f)) << c.name;
  }
}

TEST(BuildStabilizationCorrectionPath, SubtractsTheMovingAverageCutShortAtTheEnds) {
  StabilizationAbsolutePath path;
  for (int i = 0; i < 100; ++i) {
    path.x.push_back(static_cast<float>(i % 7) * 0.01f);
    path.y.push_back(static_cast<float>(i) * 0.002f);
  }
  StabilizationCorrectionPath out;
  BuildStabilizationCorrectionPath(path, 1.7, out);  // above 1 counts as 1: radius 31
  auto mean = [&](const std::vector<float>& v, int lo, int hi) {
    double s = 0.0;
    for (int i = lo; i < hi; ++i) s += v[i];
    return s / (hi - lo);
  };
  EXPECT_FLOAT_EQ(out.x[0], static_cast<float>(path.x[0] - mean(path.x, 0, 32)));
  EXPECT_FLOAT_EQ(out.x[50], static_cast<float>(path.x[50] - mean(path.x, 19, 82)));
  EXPECT_FLOAT_EQ(out.x[99], static_cast<float>(path.x[99] - mean(path.x, 68, 100)));
  // A straight path has no correction in its middle.
  EXPECT_NEAR(out.y[50], 0.0f, 1e-6f);
  // Smoothness 0.01 gives radius round(1.3) = 1: a three-frame window.
  BuildStabilizationCorrectionPath(path, 0.01, out);
  EXPECT_FLOAT_EQ(out.x[10], static_cast<float>(path.x[10] - mean(path.x, 9, 12)));
}

TEST(SampleStabilizationCorrection, InterpolatesBetweenFramesAndScalesByStrength) {
  StabilizationCorrectionPath path{{0.0f, 0.1f, 0.3f}, {0.0f, -0.2f, -0.4f}};
  const zk::Rational rate{25, 1};
  const int64_t frame = kSecond / 25;
  struct Case {
    int64_t time;
    double strength;
    StabilizationCorrection expected;
  };
  const Case cases[] = {
      {0, 1.0, {0.0f, 0.0f}},           {frame / 2, 1.0, {0.05f, -0.1f}}, {frame + frame / 2, 0.5, {0.1f, -0.15f}},
      {frame * 10, 1.0, {0.3f, -0.4f}},  // past the last frame: the last sample
      {frame * 2, 1.5, {0.3f, -0.4f}},   // strength above 1 counts as 1
      {-frame, 1.0, {0.0f, 0.0f}},       // before the first frame: the first sample
      {frame, 0.0, {0.0f, 0.0f}},        // no strength
  };
  for (const Case& c : cases) {
    const StabilizationCorrection s = SampleStabilizationCorrection(path, rate, c.time, c.strength);
    EXPECT_NEAR(s.x, c.expected.x, 1e-6f) << c.time << " " << c.strength;
    EXPECT_NEAR(s.y, c.expected.y, 1e-6f) << c.time << " " << c.strength;
  }
  EXPECT_EQ(SampleStabilizationCorrection(path, {0, 1}, frame, 1.0), StabilizationCorrection{});
  EXPECT_EQ(SampleStabilizationCorrection({{0.5f}, {0.5f}}, rate, 0, 1.0), StabilizationCorrection{});
}

}  // namespace
}  // namespace mt::media
