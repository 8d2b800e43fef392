#include "framework/audio/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/audio/Bands.h"

namespace zk::audio {
namespace {

std::vector<float> BinSine(std::size_t bin, std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(std::sin(2 * std::numbers::pi * bin * i / n));
  return v;
}

TEST(Spectrum, FftSizesArePowersOfTwoFromTwo) {
  const struct {
    std::uint64_t size;
    bool ok;
  } cases[] = {{0, false}, {1, false}, {6, false}, {1000, false}, {2, true}, {2048, true}};
  for (const auto& c : cases) EXPECT_EQ(IsSpectrumFftSize(c.size), c.ok) << c.size;
}

TEST(Spectrum, InvalidAccumulatorRefusesEverything) {
  for (auto [rate, size] : {std::pair<std::uint32_t, std::uint64_t>{0, 1024}, {48000, 1000}}) {
    SpectrumAccumulator acc(rate, size);
    std::vector<float> w(size);
    EXPECT_FALSE(acc.AddWindow(w));
    EXPECT_TRUE(acc.Finish().power.empty());
  }
}

TEST(Spectrum, TwoPointWindowIsFlat) {
  SpectrumAccumulator acc(8000, 2);
  EXPECT_EQ(acc.Window(), (std::vector<float>{1.0f, 1.0f}));
  EXPECT_EQ(acc.WindowSum(), 2.0f);
}

TEST(Spectrum, ShortWindowIsRefusedAndEmptyFinishIsZeros) {
  SpectrumAccumulator acc(48000, 1024);
  std::vector<float> shortWindow(1023);
  EXPECT_FALSE(acc.AddWindow(shortWindow));
  EXPECT_EQ(acc.WindowCount(), 0u);
  const SpectrumResult r = acc.Finish();
  EXPECT_EQ(r.power, std::vector<float>(513, 0.0f));
  std::vector<float> out(64);
  EXPECT_FALSE(MapSpectrumToBands(r, BandLayout{64, 30, 16000}, out, -90, 0));
}

TEST(Spectrum, FullScaleSineAtABinReadsPowerNearOne) {
  const std::size_t n = 2048;
  for (std::size_t bin : {5u, 100u, 700u}) {
    SpectrumAccumulator acc(48000, n);
    ASSERT_TRUE(acc.AddWindow(BinSine(bin, n)));
    const SpectrumResult r = acc.Finish();
    // The Hann window's own scalloping at a bin centre is small but not zero.
    EXPECT_NEAR(r.power[bin], 1.0f, 0.02f) << bin;
    EXPECT_LT(r.power[bin + 10], 1e-4f);
    EXPECT_NEAR(r.BinFrequency(bin), 48000.0 * bin / n, 1e-3);
  }
  SpectrumAccumulator dc(48000, 256);
  ASSERT_TRUE(dc.AddWindow(std::vector<float>(256, 1.0f)));
  EXPECT_NEAR(dc.Finish().power[0], 1.0f, 1e-4f);
  EXPECT_EQ(dc.Finish().Decibels(999, -90.0f), -90.0f);
  EXPECT_EQ(dc.Finish().BinFrequency(129), 0.0f);
}

TEST(Spectrum, AveragesWindowsAndResets) {
  SpectrumAccumulator acc(48000, 64);
  acc.AddWindow(BinSine(4, 64));
  acc.AddWindow(std::vector<float>(64, 0.0f));
  const float half = acc.Finish().power[4];
  acc.Reset();
  acc.AddWindow(BinSine(4, 64));
  EXPECT_NEAR(acc.Finish().power[4], 2.0f * half, 1e-6f);
  EXPECT_EQ(acc.WindowCount(), 1u);
}

}  // namespace
}  // namespace zk::audio
