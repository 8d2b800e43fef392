#include "framework/audio/VoiceActivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zk::audio {
namespace {

// A vowel-like tone: a 350 Hz fundamental with a 2800 Hz partial.
std::vector<float> Voiced(std::size_t n, std::uint32_t rate) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    v[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 350 * t) +
                              0.1 * std::sin(2 * std::numbers::pi * 2800 * t));
  }
  return v;
}

TEST(VoiceActivity, SilenceIsZeroAndAPartialHopIsPadded) {
  VadBuilder builder;
  std::vector<float> silence(511, 0.0f);
  builder.AppendMono16k(silence.data(), silence.size());
  const VadTrack t = builder.Finish(true);
  EXPECT_EQ(t.sampleCount, 511u);
  EXPECT_EQ(t.sampleRate, 16000u);
  EXPECT_TRUE(t.complete);
  EXPECT_EQ(t.probabilities, std::vector<std::uint8_t>{0});
  EXPECT_EQ(builder.Finish(false).probabilities.size(), 0u);  // the builder is empty again
}

TEST(VoiceActivity, SteadyVoicedToneConvergesToCertainty) {
  const VadTrack t = BuildVadTrack(Voiced(16000 * 2, 16000), nullptr);
  ASSERT_EQ(t.probabilities.size(), 63u);
  EXPECT_GT(t.probabilities.back(), 240);
  EXPECT_LT(t.probabilities.front(), t.probabilities.back());
}

TEST(VoiceActivity, StereoAt48kDownmixesOneSampleInThree) {
  VadBuilder stereo;
  VadBuilder mono;
  const auto voiced = Voiced(48000, 48000);
  std::vector<float> frames(2 * voiced.size());
  for (std::size_t i = 0; i < voiced.size(); ++i) {
    frames[2 * i] = voiced[i] + 0.2f;
    frames[2 * i + 1] = voiced[i] - 0.2f;  // the mean is the voiced signal
  }
  stereo.AppendInterleaved(frames.data(), voiced.size(), 2, 48000);
  std::vector<float> decimated;
  for (std::size_t i = 0; i + 1 < voiced.size(); i += 3) decimated.push_back(voiced[i]);
  mono.AppendMono16k(decimated.data(), decimated.size());
  const VadTrack a = stereo.Finish(true);
  const VadTrack b = mono.Finish(true);
  EXPECT_EQ(a.sampleCount, b.sampleCount);
  EXPECT_EQ(a.probabilities, b.probabilities);
}

TEST(VoiceActivity, RateChangeDropsUnconsumedInput) {
  VadBuilder builder;
  std::vector<float> one(1, 0.5f);
  builder.AppendInterleaved(one.data(), 1, 1, 48000);  // one sample: nothing produced yet
  std::vector<float> two(2, 0.25f);
  builder.AppendInterleaved(two.data(), 2, 1, 44100);
  const VadTrack t = builder.Finish(true);
  EXPECT_EQ(t.sampleCount, 1u);  // only the 44.1 kHz pair produced a sample
}

TEST(VoiceActivity, CancelledBuildIsEmptyAndIncomplete) {
  std::atomic<bool> cancel{true};
  const VadTrack t = BuildVadTrack(Voiced(16000, 16000), &cancel);
  EXPECT_FALSE(t.complete);
  EXPECT_EQ(t.sampleCount, 0u);
  EXPECT_TRUE(t.probabilities.empty());
  EXPECT_TRUE(VadEngineAvailable());
  EXPECT_EQ(VadUnavailableReason(), "");
}

}  // namespace
}  // namespace zk::audio
