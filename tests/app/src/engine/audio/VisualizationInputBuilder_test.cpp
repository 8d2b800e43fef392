#include "engine/audio/VisualizationInputBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using mt::engine::BuildVisualizationInput;
using mt::engine::VisualizationSampleRequest;
using mt::gfx::VisualizationRamp;

constexpr uint32_t kRate = 48000;

// Five seconds of stereo: a low tone on the left, a high one on the right, loud pulses.
zk::audio::FeatureTrack Analysed() {
  zk::audio::FeatureBuilder builder(kRate, 2);
  std::vector<float> samples(static_cast<size_t>(kRate) * 5 * 2);
  for (size_t n = 0; n < samples.size() / 2; ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double envelope = 0.2 + 0.3 * (std::fmod(t, 0.5) < 0.1 ? 1.0 : 0.0);
    samples[n * 2] = static_cast<float>(envelope * std::sin(2 * std::numbers::pi * 110.0 * t));
    samples[n * 2 + 1] = static_cast<float>(envelope * std::sin(2 * std::numbers::pi * 3000.0 * t));
  }
  builder.AppendInterleaved(samples.data(), samples.size() / 2);
  return builder.Finish(true);
}

VisualizationSampleRequest Request(double audioTime) {
  VisualizationSampleRequest request;
  request.audioTime = audioTime;
  request.clockTime = 1.25;
  return request;
}

TEST(VisualizationInputTest, BandCountsAreClamped) {
  const zk::audio::FeatureTrack track = Analysed();
  struct Case {
    int32_t bands;
    size_t expected;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{48, 48}, Case{600, 512}}) {
    VisualizationSampleRequest request = Request(1.0);
    request.settings.bands = c.bands;
    EXPECT_EQ(BuildVisualizationInput(nullptr, request, VisualizationRamp::Neutral()).bandLevels.size(), c.expected)
        << "resting, " << c.bands << " bands";
    EXPECT_EQ(BuildVisualizationInput(&track, request, VisualizationRamp::Neutral()).bandLevels.size(), c.expected)
        << "analysed, " << c.bands << " bands";
  }
}

TEST(VisualizationInputTest, TheRestingSpectrumIsPureAndItsSummariesFollowTheirFormulas) {
  VisualizationSampleRequest request = Request(0.0);
  request.clockTime = 0.0;
  request.settings.bands = 32;
  request.settings.speed = 1.0;
  request.settings.sensitivity = 1.0;
  const zk::audio::FeatureTrack empty;
  const auto first = BuildVisualizationInput(nullptr, request, VisualizationRamp::Neutral());
  const auto second = BuildVisualizationInput(&empty, request, VisualizationRamp::Neutral());
  EXPECT_TRUE(first.resting);
  EXPECT_EQ(first.bandLevels, second.bandLevels) << "a track without rows rests the same way";
  ASSERT_EQ(first.bandLevels.size(), 32u);
  const auto average = [&](double from, double to) {
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < 32; ++k) {
      const double p = k / 31.0;
      if (p >= from && p <= to) {
        sum += first.bandLevels[k];
        ++n;
      }
    }
    return sum / n;
  };
  EXPECT_NEAR(first.low, std::min(1.0, 1.15 * average(0.0, 0.18)), 1e-6);
  EXPECT_NEAR(first.mid, std::min(1.0, average(0.18, 0.55)), 1e-6);
  EXPECT_NEAR(first.high, std::min(1.0, 1.2 * average(0.55, 1.0)), 1e-6);
  EXPECT_NEAR(first.level, std::min(1.0, 1.25 * average(0.0, 1.0)), 1e-6);
  EXPECT_NEAR(first.energy, std::min(1.0, 1.4 * first.level), 1e-6);
  EXPECT_GT(first.bandLevels[0], first.bandLevels[31]) << "the spectrum falls off toward high bands";
  EXPECT_EQ(first.onset, 0.0f);
  EXPECT_EQ(first.beatIndex, -1);
  EXPECT_EQ(first.beatPeriod, 0.5);
  EXPECT_EQ(first.clockTime, 0.0);
}

TEST(VisualizationInputTest, AnalysedAudioFillsPerChannelPeakAndHistory) {
  const zk::audio::FeatureTrack track = Analysed();
  VisualizationSampleRequest request = Request(1.0);
  request.settings.style = 0;     // Bars
  request.settings.channels = 1;  // Left and Right
  request.settings.peakHold = true;
  const auto input = BuildVisualizationInput(&track, request, VisualizationRamp::Neutral());
  EXPECT_FALSE(input.resting);
  ASSERT_EQ(input.leftBandLevels.size(), input.bandLevels.size());
  ASSERT_EQ(input.peakBandLevels.size(), input.bandLevels.size());
  const size_t last = input.bandLevels.size() - 1;
  EXPECT_GT(input.leftBandLevels[2], input.rightBandLevels[2]) << "the low tone is on the left";
  EXPECT_LT(input.leftBandLevels[last - 8], input.rightBandLevels[last - 8]) << "the high tone is on the right";
  EXPECT_GT(input.level, 0.0f);

  request.settings.style = 5;  // Terrain keeps history rows
  request.settings.depth = 16;
  const auto terrain = BuildVisualizationInput(&track, request, VisualizationRamp::Neutral());
  EXPECT_EQ(terrain.history.size(), 16u * terrain.bandLevels.size());
  EXPECT_TRUE(terrain.leftBandLevels.empty());
}

TEST(VisualizationInputTest, TheLoudBandLevelIsTheReferenceWhenItIsUsable) {
  zk::audio::FeatureTrack track = Analysed();
  VisualizationSampleRequest request = Request(1.0);
  request.settings.sensitivity = 0.05;  // far from the clamp
  const auto levelWith = [&](float loud, float maximum) {
    track.typicalBandLevel = loud;
    track.peakBandLevel = maximum;
    return BuildVisualizationInput(&track, request, VisualizationRamp::Neutral()).level;
  };
  const float byOne = levelWith(0.04f, 0.03f);  // both unusable: the reference is 1
  ASSERT_GT(byOne, 0.0f);
  EXPECT_NEAR(levelWith(0.04f, 0.5f), byOne / 0.5f, 1e-6) << "maximum band level when the loud one is too low";
  EXPECT_NEAR(levelWith(0.25f, 0.5f), byOne / 0.25f, 1e-6) << "the loud band level first";
}

TEST(VisualizationInputTest, TheCooldownThinsBeatsToEveryStridethBeat) {
  const zk::audio::FeatureTrack track = Analysed();
  zk::audio::FeatureBeatGrid grid;
  grid.bpm = 120.0;
  grid.confidence = 1.0;
  for (int i = 0; i < 10; ++i) grid.beats.push_back(0.5 * i);
  VisualizationSampleRequest request = Request(3.6);  // beat 7 is at 3.5 s
  request.settings.beatCooldown = 1.2;
  request.beatGrid = &grid;
  const auto input = BuildVisualizationInput(&track, request, VisualizationRamp::Neutral());
  ASSERT_TRUE(input.beatValid);
  EXPECT_EQ(input.beatPeriod, 0.5);
  EXPECT_EQ(input.beatIndex, 6);
  EXPECT_NEAR(input.secondsSinceBeat, 0.6, 1e-9);
  EXPECT_NEAR(input.beatPhase, 1.2, 1e-9);
  EXPECT_NEAR(input.secondsToNextBeat, 0.9, 1e-9);
  EXPECT_EQ(input.recentBeatIndices, (std::vector<uint64_t>{6, 3, 0}));
  ASSERT_EQ(input.recentBeatAges.size(), 3u);
  EXPECT_NEAR(input.recentBeatAges[2], 3.6, 1e-6);

  grid.bpm = 0.0;  // no tempo: no beat is known, and the period stays 0.5
  const auto untimed = BuildVisualizationInput(&track, request, VisualizationRamp::Neutral());
  EXPECT_FALSE(untimed.beatValid);
  EXPECT_EQ(untimed.beatPeriod, 0.5);
  EXPECT_EQ(untimed.beatIndex, -1);
  EXPECT_TRUE(untimed.recentBeatIndices.empty());
}

TEST(VisualizationInputTest, WaveformPointsAreBounded) {
  const zk::audio::FeatureTrack track = Analysed();
  VisualizationSampleRequest request = Request(2.0);
  request.settings.style = 2;
  request.settings.playhead = 0.25;
  request.wavePointCount = 5000;
  for (const zk::audio::FeatureTrack* source : {&track, static_cast<const zk::audio::FeatureTrack*>(nullptr)}) {
    const auto input = BuildVisualizationInput(source, request, VisualizationRamp::Neutral());
    ASSERT_EQ(input.waveform.size(), 4096u);
    EXPECT_EQ(input.playheadIndex, static_cast<int32_t>(std::round(0.25 * 4095)));
    float widest = 0.0f;
    for (const auto& [low, high] : input.waveform) {
      ASSERT_LE(low, high);
      ASSERT_GE(low, -1.0f);
      ASSERT_LE(high, 1.0f);
      widest = std::max(widest, high - low);
    }
    EXPECT_GT(widest, 0.05f) << (source ? "analysed" : "resting") << " waveform is not flat";
  }
  request.settings.style = 0;
  EXPECT_TRUE(BuildVisualizationInput(&track, request, VisualizationRamp::Neutral()).waveform.empty());
}

TEST(VisualizationInputTest, RampsBakeFromTheGradient) {
  mt::project::Gradient gradient;
  EXPECT_EQ(mt::engine::BakeVisualizationRamp(gradient, 0), VisualizationRamp::Neutral()) << "no stops";
  for (const double offset : {0.0, 100.0}) {
    mt::project::GradientColorStop stop;
    stop.id = offset == 0.0 ? 1 : 2;
    stop.offset = zk::ConstantCurve(offset);
    const double value = offset == 0.0 ? 0.0 : 1.0;
    stop.red = zk::ConstantCurve(value);
    stop.green = zk::ConstantCurve(value);
    stop.blue = zk::ConstantCurve(value);
    stop.midpoint = zk::ConstantCurve(50.0);
    gradient.colorStops.push_back(stop);
  }
  const VisualizationRamp ramp = mt::engine::BakeVisualizationRamp(gradient, 0);
  EXPECT_NEAR(ramp.rgba[0], 0.0f, 1e-6);
  EXPECT_NEAR(ramp.rgba[255 * 4], 1.0f, 1e-6);
  EXPECT_EQ(ramp.rgba[3], 1.0f) << "no opacity stops: opaque";
  EXPECT_LT(ramp.rgba[100 * 4], ramp.rgba[200 * 4]);
}

}  // namespace
