#include "framework/audio/CutoutMatte.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace zk::audio {
namespace {

std::vector<std::uint8_t> Uniform(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < p.size(); i += 4) {
    p[i] = r;
    p[i + 1] = g;
    p[i + 2] = b;
    p[i + 3] = 255;
  }
  return p;
}

void Paint(std::vector<std::uint8_t>& p, int w, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
           std::uint8_t b) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* q = p.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      q[0] = r;
      q[1] = g;
      q[2] = b;
    }
  }
}

std::vector<std::uint8_t> Matte(const std::vector<std::uint8_t>& p, int w, int h, CutoutRefine refine) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(w) * h, 7);
  ComputeCutoutMatte(p, w, h, m, refine);
  return m;
}

TEST(CutoutMatte, UniformPictureIsAllBackgroundOrAllSubjectInverted) {
  const auto p = Uniform(40, 30, 20, 200, 90);
  for (float feather : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(Matte(p, 40, 30, {0.5f, feather, 0.0f, false}), std::vector<std::uint8_t>(1200, 0));
    EXPECT_EQ(Matte(p, 40, 30, {0.5f, feather, 0.0f, true}), std::vector<std::uint8_t>(1200, 255));
  }
  // A single pixel is its own background: score 0.18 alone.
  const auto one = Uniform(1, 1, 9, 9, 9);
  EXPECT_EQ(Matte(one, 1, 1, {0.17f, 0.0f, 0.0f, false})[0], 255);
  EXPECT_EQ(Matte(one, 1, 1, {0.18f, 0.0f, 0.0f, false})[0], 0);  // at the threshold is still background
  EXPECT_EQ(Matte(one, 1, 1, {0.19f, 0.0f, 0.0f, false})[0], 0);
}

TEST(CutoutMatte, DistantColourIsOpaqueWhereverItLies) {
  // Black background; a corner patch of colour distance 0.435 or more.
  auto p = Uniform(100, 100, 0, 0, 0);
  Paint(p, 100, 4, 4, 10, 10, 128, 0, 0);    // distance 0.502: opaque even near the corner
  Paint(p, 100, 40, 40, 50, 50, 100, 0, 0);  // distance 0.392 + centre bonus
  const auto m = Matte(p, 100, 100, {0.5f, 0.0f, 0.0f, false});
  EXPECT_EQ(m[5 * 100 + 5], 255);
  EXPECT_EQ(m[45 * 100 + 45], 255);
  EXPECT_EQ(m[20 * 100 + 80], 0);
  // Threshold 0 and 1 act as 0.02 and 0.98.
  EXPECT_EQ(Matte(p, 100, 100, {0.0f, 0.0f, 0.0f, false}), Matte(p, 100, 100, {0.02f, 0.0f, 0.0f, false}));
  EXPECT_EQ(Matte(p, 100, 100, {1.0f, 0.0f, 0.0f, false}), Matte(p, 100, 100, {0.98f, 0.0f, 0.0f, false}));
}

TEST(CutoutMatte, ChokeGrowsAndShrinksBySquareWindow) {
  auto p = Uniform(101, 101, 0, 0, 0);
  Paint(p, 101, 50, 50, 51, 51, 255, 255, 255);  // one bright pixel in the middle
  auto count = [](const std::vector<std::uint8_t>& m) { return std::count(m.begin(), m.end(), 255); };
  EXPECT_EQ(count(Matte(p, 101, 101, {0.5f, 0.0f, 0.5f, false})), 25 * 25);
  EXPECT_EQ(count(Matte(p, 101, 101, {0.5f, 0.0f, 0.0f, false})), 1);
  EXPECT_EQ(count(Matte(p, 101, 101, {0.5f, 0.0f, -0.5f, false})), 0);
  EXPECT_EQ(Matte(p, 101, 101, {0.5f, 0.0f, 0.02f, false}), Matte(p, 101, 101, {0.5f, 0.0f, 0.0f, false}));
  Paint(p, 101, 30, 30, 71, 71, 255, 255, 255);  // a 41-pixel square erodes to 17
  EXPECT_EQ(count(Matte(p, 101, 101, {0.5f, 0.0f, -0.5f, false})), 17 * 17);
}

TEST(CutoutMatte, FeatherRampsAroundTheThreshold) {
  auto p = Uniform(64, 64, 0, 0, 0);
  Paint(p, 64, 20, 20, 44, 44, 60, 60, 60);
  const auto hard = Matte(p, 64, 64, {0.5f, 0.0f, 0.0f, false});
  for (std::uint8_t v : hard) EXPECT_TRUE(v == 0 || v == 255);
  const auto soft = Matte(p, 64, 64, {0.5f, 0.5f, 0.0f, false});
  EXPECT_GT(std::count_if(soft.begin(), soft.end(), [](std::uint8_t v) { return v > 0 && v < 255; }), 0);
}

TEST(CutoutMatte, BadSizesLeaveTheMatteUntouched) {
  const auto p = Uniform(8, 8, 1, 2, 3);
  std::vector<std::uint8_t> m(64, 7);
  ComputeCutoutMatte(p, 0, 8, m, {});
  ComputeCutoutMatte(std::span<const std::uint8_t>(p).first(255), 8, 8, m, {});
  ComputeCutoutMatte(p, 8, 8, std::span<std::uint8_t>(m).first(63), {});
  EXPECT_EQ(m, std::vector<std::uint8_t>(64, 7));
}

TEST(CutoutMatte, VectorAndScalarScoresAreBitForBitEqual) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int width : {9, 16, 23, 37, 64, 131}) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (auto& b : row) b = static_cast<std::uint8_t>(byte(gen));
    const detail::CutoutScoreInputs in{{0.1f, 0.7f, 0.33f}, (width - 1) / 2.0f, 20.5f, 40.0f};
    std::vector<float> vector(width), scalar(width);
    for (int y : {0, 7, 41}) {
      detail::ScoreCutoutRow(row.data(), width, y, in, vector.data(), true);
      detail::ScoreCutoutRow(row.data(), width, y, in, scalar.data(), false);
      EXPECT_EQ(0, std::memcmp(vector.data(), scalar.data(), sizeof(float) * width)) << width << " " << y;
    }
  }
}

}  // namespace
}  // namespace zk::audio
