#include "framework/audio/Bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zk::audio {
namespace {

const BandLayout kFeature{64, 30.0f, 16000.0f};

TEST(BandLayout, EdgesAreExactAtTheEndsAndZeroPastThem) {
  EXPECT_EQ(kFeature.EdgeHz(0), 30.0);
  EXPECT_EQ(kFeature.EdgeHz(64), 16000.0);
  EXPECT_EQ(kFeature.EdgeHz(65), 0.0);
  EXPECT_EQ(kFeature.CenterHz(64), 0.0);
  EXPECT_NEAR(kFeature.PositionOf(250), 21.61, 0.01);
  EXPECT_NEAR(kFeature.PositionOf(4000), 49.87, 0.01);
  EXPECT_EQ(kFeature.PositionOf(-1), 0.0);
}

TEST(BandLayout, UnusableLayoutsAnswerZero) {
  const BandLayout cases[] = {{0, 30, 16000}, {4097, 30, 16000}, {8, 0, 100}, {8, 100, 100}, {8, 30, INFINITY}};
  for (const auto& l : cases) {
    EXPECT_FALSE(l.Usable());
    EXPECT_EQ(l.EdgeHz(1), 0.0);
    EXPECT_EQ(l.CenterHz(0), 0.0);
    EXPECT_EQ(l.PositionOf(50), 0.0);
    std::vector<float> in(l.bandCount), out(l.bandCount, 3.0f);
    EXPECT_FALSE(ResampleBands(in, l, l, out));
  }
}

TEST(BandLevels, ConvertBetweenDecibelsAndLevels) {
  EXPECT_FLOAT_EQ(BandLevelFromPower(std::pow(10.0, -4.5), -90, 0), 0.5f);
  EXPECT_EQ(BandLevelFromPower(1e-30, -90, 0), 0.0f);
  EXPECT_EQ(BandLevelFromPower(1.0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(BandLevelFromAmplitude(std::pow(10.0, -2.25), -90, 0), 0.5f);
  EXPECT_EQ(DecibelsFromBandLevel(2, -90, 0), 0.0f);
  EXPECT_EQ(DecibelsFromBandLevel(0.3f, -60, -60), -60.0f);
  EXPECT_EQ(DecibelsFromBandLevel(0.5f, -90, 0), -45.0f);
}

TEST(BandLevels, SpectrumMapsOntoNearestBinsAndRefusesBadOut) {
  SpectrumResult s{48000, 2048, 1, std::vector<float>(1025, 0.0f)};
  s.power[21] = 1.0f;  // 492 Hz
  std::vector<float> out(kFeature.bandCount, -1.0f);
  ASSERT_TRUE(MapSpectrumToBands(s, kFeature, out, -90, 0));
  const auto band = static_cast<std::size_t>(kFeature.PositionOf(21 * 48000.0 / 2048));
  EXPECT_GT(out[band], 0.9f);
  EXPECT_EQ(out[0], 0.0f);
  std::vector<float> wrong(63, -1.0f);
  EXPECT_FALSE(MapSpectrumToBands(s, kFeature, wrong, -90, 0));
  EXPECT_EQ(wrong[0], -1.0f);
}

TEST(BandLevels, ResampleCopiesIdenticalLayoutsAndAveragesWideBands) {
  std::vector<float> in(64);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i) / 64.0f;
  std::vector<float> same(64);
  ASSERT_TRUE(ResampleBands(in, kFeature, kFeature, same));
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(same[i], in[i], 1e-6f);
  std::vector<float> one(1);
  ASSERT_TRUE(ResampleBands(in, kFeature, BandLayout{1, 30, 16000}, one));
  EXPECT_NEAR(one[0], 63.0f / 128.0f, 1e-5f);
}

TEST(BandLevels, SmoothingPassesAndEdges) {
  std::vector<float> two{0.0f, 1.0f}, scratch(3);
  SmoothBands(two, 1.0f, scratch);
  EXPECT_EQ(two, (std::vector<float>{0.0f, 1.0f}));
  // Amount 1: three passes of (0.25, 0.5, 0.25), ends against themselves.
  std::vector<float> three{0.0f, 1.0f, 0.0f};
  SmoothBands(three, 1.0f, scratch);
  std::vector<float> expect{0.0f, 1.0f, 0.0f};
  for (int pass = 0; pass < 3; ++pass) {
    expect = {0.75f * expect[0] + 0.25f * expect[1], 0.25f * expect[0] + 0.5f * expect[1] + 0.25f * expect[2],
              0.25f * expect[1] + 0.75f * expect[2]};
  }
  EXPECT_EQ(three, expect);
  std::vector<float> untouched{0.0f, 1.0f, 0.0f};
  SmoothBands(untouched, NAN, scratch);
  std::vector<float> tiny(2);
  SmoothBands(untouched, 0.5f, tiny);
  EXPECT_EQ(untouched, (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

TEST(BandBallistics, AttackReleaseAndPeakHold) {
  BandBallistics b(1);
  const float one = 1.0f;
  b.Update(std::span<const float>(&one, 1), 0.0f);
  EXPECT_EQ(b.Levels()[0], 0.0f);
  b.Update(std::span<const float>(&one, 1), 0.005f);
  EXPECT_FLOAT_EQ(b.Levels()[0], 0.5f);
  b.SetAttackSeconds(0.0f);
  b.SetPeakHold(0.1f, 1.0f);
  b.Update(std::span<const float>(&one, 1), 0.01f);
  EXPECT_EQ(b.Levels()[0], 1.0f);
  const float zero = 0.0f;
  b.SetReleaseSeconds(0.0f);
  b.Update(std::span<const float>(&zero, 1), 0.05f);
  EXPECT_EQ(b.Levels()[0], 0.0f);
  EXPECT_EQ(b.Peaks()[0], 1.0f);  // held
  b.Update(std::span<const float>(&zero, 1), 0.06f);
  EXPECT_FLOAT_EQ(b.Peaks()[0], 0.94f);  // hold passed: falls by dt / fall time
  b.SetAttackSeconds(NAN);
  b.Update(std::span<const float>(&one, 1), 0.01f);
  EXPECT_EQ(b.Levels()[0], 1.0f);
}

}  // namespace
}  // namespace zk::audio
