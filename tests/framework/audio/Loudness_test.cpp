#include "framework/audio/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#ifdef VU_HAVE_EBUR128
#include <ebur128.h>
#endif

namespace zk::audio {
namespace {

std::vector<float> Tone(double hz, std::uint32_t rate, double seconds, std::uint32_t channels, double amplitude,
                        std::uint32_t silentChannel = ~0u) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> v(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto x = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    for (std::uint32_t c = 0; c < channels; ++c) v[i * channels + c] = c == silentChannel ? 0.0f : x;
  }
  return v;
}

TEST(Loudness, ConversionsAndFloors) {
  EXPECT_DOUBLE_EQ(LoudnessForEnergy(1), -0.691);
  EXPECT_DOUBLE_EQ(EnergyForLoudness(-0.691), 1.0);
  EXPECT_EQ(LoudnessForEnergy(0), -160.0);
  EXPECT_EQ(LoudnessForEnergy(-1), -160.0);
  EXPECT_EQ(LoudnessForEnergy(NAN), -160.0);
  EXPECT_EQ(EnergyForLoudness(-160), 0.0);
  EXPECT_EQ(DecibelsForAmplitude(1), 0.0f);
  EXPECT_EQ(DecibelsForAmplitude(0), -160.0f);
}

TEST(Loudness, BlockFunctionsGateAndSlide) {
  const std::vector<double> two{1.0, 1.0};
  EXPECT_FLOAT_EQ(IntegratedLoudness(two), -0.691f);
  EXPECT_FLOAT_EQ(MaximumShortTermLoudness(two), -0.691f);
  EXPECT_FLOAT_EQ(MaximumMomentaryLoudness(two), -0.691f);
  EXPECT_EQ(IntegratedLoudness({}), -160.0f);
  std::vector<double> alternating;
  for (int i = 0; i < 40; ++i) alternating.push_back(EnergyForLoudness(i % 2 == 0 ? -60 : -80));
  EXPECT_NEAR(IntegratedLoudness(alternating), -62.97, 0.01);
  // A loud second among quiet ones: the relative gate drops the quiet windows.
  std::vector<double> mixed(100, EnergyForLoudness(-50));
  for (int i = 40; i < 50; ++i) mixed[i] = EnergyForLoudness(-20);
  EXPECT_NEAR(IntegratedLoudness(mixed), -20.0, 1.5);
  EXPECT_NEAR(MaximumMomentaryLoudness(mixed), -20.0, 1e-4);
}

TEST(Loudness, SineCalibration) {
  const auto mono = Tone(1000, 48000, 5, 1, 1.0);
  EXPECT_NEAR(MeasureLoudness(mono, 1, 48000).integratedLufs, -3.01, 0.05);
  const auto stereo = Tone(1000, 48000, 5, 2, 1.0);
  EXPECT_NEAR(MeasureLoudness(stereo, 2, 48000).integratedLufs, 0.0, 0.05);
}

TEST(Loudness, SilenceNaNAndEmptyInput) {
  const std::vector<float> silence(48000 * 2, 0.0f);
  const LoudnessMeasurement s = MeasureLoudness(silence, 2, 48000);
  EXPECT_EQ(s.integratedLufs, -160.0f);
  EXPECT_EQ(s.truePeakDbtp, -160.0f);
  EXPECT_EQ(s.samplePeakDb, -160.0f);
  EXPECT_EQ(s.frames, 48000u);
  EXPECT_EQ(MeasureLoudness(silence, 0, 48000).frames, 0u);
  EXPECT_EQ(MeasureLoudness(silence, 2, 0).integratedLufs, -160.0f);

  auto withNaN = Tone(1000, 48000, 3, 2, 0.5, 1);
  const float expect = MeasureLoudness(withNaN, 2, 48000).integratedLufs;
  for (std::size_t i = 1; i < withNaN.size(); i += 2) withNaN[i] = NAN;
  EXPECT_EQ(MeasureLoudness(withNaN, 2, 48000).integratedLufs, expect);
}

TEST(Loudness, PartialLastBlockAndShortTermWindows) {
  LoudnessMeter meter(48000, 1);
  const auto tone = Tone(440, 48000, 3.05, 1, 0.5);
  meter.Push(tone.data(), tone.size());
  const LoudnessMeasurement m = meter.Finish();
  EXPECT_EQ(meter.BlockEnergies().size(), 31u);
  EXPECT_EQ(meter.BlockFrames(), 4800u);
  EXPECT_NEAR(m.shortTermMaxLufs, m.momentaryMaxLufs, 0.3);
  EXPECT_EQ(LoudnessMeter(44100, 1).BlockFrames(), 4410u);
  EXPECT_EQ(LoudnessMeter(0, 1).BlockFrames(), 1u);
}

TEST(Loudness, TruePeakExceedsSamplePeakBetweenSamples) {
  // A quarter-rate sine sampled at +-0.7071: the peaks fall between samples.
  std::vector<float> v(48000);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<float>(std::sin(std::numbers::pi / 2 * i + std::numbers::pi / 4));
  const LoudnessMeasurement m = MeasureLoudness(v, 1, 48000);
  EXPECT_NEAR(m.samplePeakDb, -3.01, 0.01);
  EXPECT_GT(m.truePeakDbtp, m.samplePeakDb + 2.0f);
}

#ifdef VU_HAVE_EBUR128
TEST(Loudness, AgreesWithLibebur128OnGeneratedSignals) {
  std::mt19937 gen(3);
  std::normal_distribution<float> noise(0.0f, 0.1f);
  std::vector<float> pinkish(48000 * 2 * 6);
  float last = 0.0f;
  for (float& x : pinkish) x = last = 0.9f * last + noise(gen);
  struct Case {
    const char* name;
    std::vector<float> samples;
    std::uint32_t channels;
    std::uint32_t rate;
  };
  const Case cases[] = {
      {"1 kHz mono", Tone(1000, 48000, 5, 1, 0.5), 1, 48000},
      {"100 Hz stereo at 44.1 kHz", Tone(100, 44100, 5, 2, 0.3), 2, 44100},
      {"10 kHz stereo", Tone(10000, 48000, 4, 2, 0.25), 2, 48000},
      {"filtered noise", pinkish, 2, 48000},
  };
  for (const Case& c : cases) {
    ebur128_state* st = ebur128_init(c.channels, c.rate, EBUR128_MODE_I);
    ASSERT_NE(st, nullptr);
    // Every channel weighs 1 here, as in this meter.
    for (std::uint32_t ch = 0; ch < c.channels; ++ch) ebur128_set_channel(st, ch, EBUR128_LEFT);
    ebur128_add_frames_float(st, c.samples.data(), c.samples.size() / c.channels);
    double oracle = 0;
    ebur128_loudness_global(st, &oracle);
    ebur128_destroy(&st);
    EXPECT_NEAR(MeasureLoudness(c.samples, c.channels, c.rate).integratedLufs, oracle, 0.1) << c.name;
  }
}
#endif

}  // namespace
}  // namespace zk::audio
