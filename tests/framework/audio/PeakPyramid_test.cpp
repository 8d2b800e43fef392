#include "framework/audio/PeakPyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace zk::audio {
namespace {

std::vector<float> Noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(gen);
  return v;
}

TEST(PeakAccumulator, SkipsSizesThatDoNotGrowAndFallsBackToOneFrame) {
  const struct {
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> levels;
  } cases[] = {
      {{256, 128, 1024}, {256, 1024}},
      {{}, {1}},
      {{0, 0}, {1}},
      {{4, 4, 8}, {4, 8}},
  };
  for (const auto& c : cases) {
    PeakAccumulator acc(48000, 1, c.sizes);
    const PeakPyramid p = acc.Snapshot(false);
    std::vector<std::uint32_t> got;
    for (const auto& l : p.levels) got.push_back(l.framesPerBin);
    EXPECT_EQ(got, c.levels);
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(p.frames, 0u);
  }
}

TEST(PeakAccumulator, LastBinCoversTheRemainderAndNonFiniteCountsAsZero) {
  std::vector<float> samples(1000, 0.5f);
  samples[999] = -1.0f;
  samples[3] = NAN;
  samples[4] = INFINITY;
  const std::uint32_t sizes[] = {256};
  PeakAccumulator acc(48000, 1, sizes);
  acc.AppendInterleaved(samples.data(), 1000);
  const PeakPyramid p = acc.Snapshot(true);
  ASSERT_EQ(p.BinCount(0), 4u);
  EXPECT_EQ(p.At(0, 0, 0)->minimum, 0.0f);  // the NaN and the infinity read as 0
  EXPECT_EQ(p.At(0, 0, 0)->maximum, 0.5f);
  const PeakBin* last = p.At(0, 3, 0);
  EXPECT_EQ(last->minimum, -1.0f);
  EXPECT_FLOAT_EQ(last->rms, static_cast<float>(std::sqrt((231 * 0.25 + 1.0) / 232.0)));
  // Snapshots are values: accumulation goes on and a new snapshot sees more.
  acc.AppendInterleaved(samples.data(), 24);
  EXPECT_EQ(acc.Snapshot(true).BinCount(0), 4u);
  EXPECT_EQ(acc.Snapshot(true).frames, 1024u);
}

TEST(PeakPyramid, AccessorsAnswerAtTheirEdges) {
  PeakPyramid p;
  p.sampleRate = 1000;
  p.channels = 2;
  p.frames = 100;
  for (std::uint32_t fpb : {64u, 256u, 1024u}) p.levels.push_back(PeakLevel{fpb, std::vector<PeakBin>(2)});
  const struct {
    double density;
    std::size_t level;
  } levelCases[] = {{100, 0}, {300, 1}, {5000, 2}, {10, 0}, {NAN, 0}};
  for (const auto& c : levelCases) EXPECT_EQ(p.LevelFor(c.density), c.level) << c.density;
  EXPECT_EQ(p.FramesPerBin(99), 1024.0);
  EXPECT_DOUBLE_EQ(p.SecondsPerBin(0), 0.064);
  EXPECT_EQ(p.At(0, 0, 2), nullptr);
  EXPECT_NE(p.At(0, 0, 1), nullptr);
  EXPECT_EQ(p.AtFrame(100, 0, 0), nullptr);
  EXPECT_NE(p.AtFrame(99, 2, 1), nullptr);
  EXPECT_EQ(p.At(3, 0, 0), nullptr);
}

TEST(BuildPeakPyramid, ChainedSizesMatchTheDirectPath) {
  const std::uint32_t kChannels = 2;
  const std::uint64_t kFrames = 10000;  // leaves a short final bin at every level
  const auto samples = Noise(kFrames * kChannels, 7);
  const std::uint32_t sizes[] = {256, 1024, 4096};
  const PeakPyramid derived = BuildPeakPyramid(samples.data(), kFrames, 48000, kChannels, sizes);
  PeakAccumulator direct(48000, kChannels, sizes);
  direct.AppendInterleaved(samples.data(), kFrames);
  const PeakPyramid expect = direct.Snapshot(true);
  ASSERT_EQ(derived.levels.size(), expect.levels.size());
  for (std::size_t l = 0; l < expect.levels.size(); ++l) {
    ASSERT_EQ(derived.levels[l].bins.size(), expect.levels[l].bins.size());
    for (std::size_t i = 0; i < expect.levels[l].bins.size(); ++i) {
      EXPECT_EQ(derived.levels[l].bins[i].minimum, expect.levels[l].bins[i].minimum);
      EXPECT_EQ(derived.levels[l].bins[i].maximum, expect.levels[l].bins[i].maximum);
      EXPECT_NEAR(derived.levels[l].bins[i].rms, expect.levels[l].bins[i].rms, 1e-6f);
    }
  }
  EXPECT_TRUE(derived.complete);
  const std::uint32_t unchained[] = {256, 1000};
  EXPECT_EQ(BuildPeakPyramid(samples.data(), kFrames, 48000, kChannels, unchained), [&] {
    PeakAccumulator a(48000, kChannels, unchained);
    a.AppendInterleaved(samples.data(), kFrames);
    return a.Snapshot(true);
  }());
}

}  // namespace
}  // namespace zk::audio
