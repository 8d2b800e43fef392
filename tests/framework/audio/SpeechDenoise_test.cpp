#include "framework/audio/SpeechDenoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace zk::audio {
namespace {

std::vector<float> Noise(std::size_t samples, float sigma, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> d(0.0f, sigma);
  std::vector<float> v(samples);
  for (float& x : v) x = d(gen);
  return v;
}

// Noise with a voiced tone (a 180 Hz buzz with harmonics) switched on and off.
std::vector<float> NoisySpeech(std::size_t frames, int channels, std::uint32_t rate) {
  auto v = Noise(frames * channels, 0.02f, 3);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    if (std::fmod(t, 1.0) > 0.6) continue;
    double x = 0.0;
    for (int h = 1; h <= 8; ++h) x += 0.08 / h * std::sin(2 * std::numbers::pi * 180.0 * h * t);
    for (int c = 0; c < channels; ++c) v[i * channels + c] += static_cast<float>(x);
  }
  return v;
}

TEST(SpeechDenoise, PrepareRefusesRatesChannelsAndNonFiniteSettings) {
  SpeechDenoise d;
  EXPECT_FALSE(d.Prepare(7999, 1, {}));
  EXPECT_FALSE(d.Prepare(192001, 1, {}));
  EXPECT_FALSE(d.Prepare(48000, 0, {}));
  EXPECT_FALSE(d.Prepare(48000, 65, {}));
  DenoiseSettings nan;
  nan.airDb = NAN;
  EXPECT_FALSE(d.Prepare(48000, 2, nan));
  float x = 1.0f, y = 5.0f;
  EXPECT_EQ(d.Process(&x, &y, 1), 0u);
  EXPECT_EQ(y, 5.0f);
  EXPECT_TRUE(d.Prepare(8000, 64, {}));
  EXPECT_GT(d.PreparedStorageBytes(), 64u * 512u * 4u * 3u);
}

TEST(SpeechDenoise, SettingsAreClampedToTheirRanges) {
  DenoiseSettings s;
  s.mode = static_cast<DenoiseMode>(3);
  s.strength = 5.0f;
  s.rumbleCutHz = -10.0f;
  s.sensitivityDb = 20.0f;
  s.warmthDb = -30.0f;
  const DenoiseSettings c = ClampDenoiseSettings(s);
  EXPECT_EQ(c.mode, DenoiseMode::ReduceNoise);
  EXPECT_EQ(c.strength, 2.0f);
  EXPECT_EQ(c.rumbleCutHz, 0.0f);
  EXPECT_EQ(c.sensitivityDb, 12.0f);
  EXPECT_EQ(c.warmthDb, -12.0f);
  SpeechDenoise d;
  ASSERT_TRUE(d.Prepare(48000, 1, {}));
  DenoiseSettings bad;
  bad.deEss = INFINITY;
  bad.strength = 0.5f;
  d.SetSettings(bad);
  EXPECT_EQ(d.Settings().strength, 1.0f);  // ignored whole
}

TEST(SpeechDenoise, DryMixPassesAnImpulseExactlyFiveHundredTwelveFramesLate) {
  DenoiseSettings dry;
  dry.outputMix = 0.0f;
  SpeechDenoise d;
  ASSERT_TRUE(d.Prepare(48000, 2, dry));
  std::vector<float> in(2 * 6000, 0.0f), out(2 * 6000, -1.0f);
  in[2 * 3000] = 1.0f;
  in[2 * 3000 + 1] = -0.5f;
  d.Process(in.data(), out.data(), 6000);
  for (std::size_t i = 0; i < 6000; ++i) {
    const bool at = i == 3512;
    ASSERT_EQ(out[2 * i], at ? 1.0f : 0.0f) << i;
    ASSERT_EQ(out[2 * i + 1], at ? -0.5f : 0.0f) << i;
  }
}

// The first hop out is the delay's own silence; the second is the frame whose
// older half is the silence before the input, so only the gains' spectral
// smear of the first input hop reaches it.
TEST(SpeechDenoise, FirstFiveHundredTwelveFramesAfterResetAreSilent) {
  SpeechDenoise d;
  ASSERT_TRUE(d.Prepare(48000, 1, {}));
  const auto noise = Noise(2000, 0.5f, 1);
  std::vector<float> out(2000);
  d.Process(noise.data(), out.data(), 2000);
  d.Reset();
  d.Process(noise.data(), out.data(), 2000);
  for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  for (std::size_t i = 256; i < 512; ++i) ASSERT_LT(std::abs(out[i]), 1e-2f) << i;  // sigma 0.5: 34 dB below
  EXPECT_GT(std::abs(out[700]), 1e-3f);
  // Input that starts one hop late leaves the whole first 512 frames exactly silent.
  std::vector<float> late(noise);
  std::fill(late.begin(), late.begin() + 256, 0.0f);
  d.Reset();
  d.Process(late.data(), out.data(), 2000);
  for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST(SpeechDenoise, OutputDoesNotDependOnBlockSizesInAnyMode) {
  for (const DenoiseMode mode : {DenoiseMode::ReduceNoise, DenoiseMode::IsolateVoice, DenoiseMode::EnhanceVoice}) {
    DenoiseSettings s;
    s.mode = mode;
    s.smoothing = 0.5f;
    s.rumbleCutHz = 80.0f;
    const std::size_t frames = 48000;
    const auto in = NoisySpeech(frames, 2, 48000);
    SpeechDenoise whole;
    SpeechDenoise pieces;
    ASSERT_TRUE(whole.Prepare(48000, 2, s));
    ASSERT_TRUE(pieces.Prepare(48000, 2, s));
    std::vector<float> a(in.size()), b(in.size());
    whole.Process(in.data(), a.data(), frames);
    std::mt19937 gen(9);
    std::uniform_int_distribution<std::size_t> size(1, 700);
    for (std::size_t at = 0; at < frames;) {
      const std::size_t n = std::min(size(gen), frames - at);
      pieces.Process(in.data() + 2 * at, b.data() + 2 * at, n);
      at += n;
    }
    EXPECT_EQ(a, b) << static_cast<int>(mode);
  }
}

TEST(SpeechDenoise, SteadyNoiseIsReducedAndTheProfileIsLearned) {
  SpeechDenoise d;
  ASSERT_TRUE(d.Prepare(48000, 1, {}));
  const auto noise = Noise(48000 * 2, 0.1f, 4);
  std::vector<float> out(noise.size());
  d.Process(noise.data(), out.data(), noise.size());
  double in = 0, after = 0;
  for (std::size_t i = 48000; i < noise.size(); ++i) {
    in += noise[i - 512] * noise[i - 512];
    after += out[i] * out[i];
  }
  EXPECT_LT(after, 0.4 * in);  // white noise loses about two thirds of its energy
  const DenoiseProfile profile = d.NoiseProfile();
  EXPECT_EQ(profile.sampleRate, 48000u);
  ASSERT_EQ(profile.noiseSpectrum.size(), 257u);
  EXPECT_GT(profile.noiseSpectrum[100], 1e-4f);
}

TEST(SpeechDenoise, ProfilesAreResampledToTheDenoisersRate) {
  DenoiseProfile profile;
  profile.sampleRate = 24000;
  for (int i = 0; i < 257; ++i) profile.noiseSpectrum.push_back(static_cast<float>(i));
  SpeechDenoise at48;
  ASSERT_TRUE(at48.Prepare(48000, 1, {}));
  ASSERT_TRUE(at48.SetNoiseProfile(profile));
  const auto seeded = at48.NoiseProfile().noiseSpectrum;
  for (int i = 0; i <= 128; ++i) EXPECT_EQ(seeded[i], static_cast<float>(2 * i)) << i;
  for (int i = 129; i < 257; ++i) EXPECT_EQ(seeded[i], 1e-6f) << i;
  profile.sampleRate = 48000;
  SpeechDenoise at24;
  ASSERT_TRUE(at24.Prepare(24000, 1, {}));
  ASSERT_TRUE(at24.SetNoiseProfile(profile));
  EXPECT_EQ(at24.NoiseProfile().noiseSpectrum[5], 2.5f);
  const struct {
    float value;
    std::uint32_t rate;
    std::size_t size;
  } refused[] = {{-1.0f, 48000, 257}, {NAN, 48000, 257}, {2e6f, 48000, 257}, {1.0f, 7000, 257}, {1.0f, 48000, 100}};
  for (const auto& r : refused) {
    DenoiseProfile bad{r.rate, std::vector<float>(r.size, 1.0f)};
    bad.noiseSpectrum[3] = r.value;
    EXPECT_FALSE(at24.SetNoiseProfile(bad));
  }
  SpeechDenoise unprepared;
  EXPECT_FALSE(unprepared.SetNoiseProfile(profile));
}

TEST(SpeechDenoise, CenterFocusKeepsTheCentreAndPullsASideSourceDown) {
  DenoiseSettings s;
  s.mode = DenoiseMode::IsolateVoice;
  s.centerFocus = 1.0f;
  s.musicRejection = 0.0f;
  s.pauseDucking = 0.0f;
  auto run = [&](bool centre) {
    std::vector<float> in(2 * 48000, 0.0f);
    const auto voiced = NoisySpeech(48000, 1, 48000);
    for (std::size_t i = 0; i < 48000; ++i) {
      in[2 * i] = voiced[i];
      in[2 * i + 1] = centre ? voiced[i] : 0.0f;
    }
    SpeechDenoise d;
    EXPECT_TRUE(d.Prepare(48000, 2, s));
    std::vector<float> out(in.size());
    d.Process(in.data(), out.data(), 48000);
    double e = 0;
    for (std::size_t i = 24000; i < 48000; ++i) e += out[2 * i] * out[2 * i];
    return e;
  };
  EXPECT_LT(run(false), 0.05 * run(true));
}

TEST(SpeechDenoise, OfflineBufferLinesUpWithItsInput) {
  auto samples = NoisySpeech(10000, 1, 16000);
  const auto original = samples;
  DenoiseSettings dry;
  dry.outputMix = 0.0f;
  SpeechDenoise::ProcessBuffer(samples, 1, 16000, dry);
  // Only the first hop glides from the default mix to the dry one.
  for (std::size_t i = 512; i < samples.size(); ++i) ASSERT_EQ(samples[i], original[i]) << i;
  SpeechDenoise::ProcessBuffer(samples, 1, 1000, {});
  for (std::size_t i = 512; i < samples.size(); ++i) ASSERT_EQ(samples[i], original[i]) << i;
}

}  // namespace
}  // namespace zk::audio
