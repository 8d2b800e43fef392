#include "framework/audio/BeatDetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk::audio {
namespace {

// A short decaying click every `period` samples.
std::vector<float> Clicks(std::size_t period, std::size_t total) {
  std::vector<float> v(total, 0.0f);
  for (std::size_t at = 0; at < total; at += period) {
    for (std::size_t i = 0; i < 64 && at + i < total; ++i) v[at + i] = (i % 2 == 0 ? 0.9f : -0.9f) * (1.0f - i / 64.0f);
  }
  return v;
}

TEST(BeatDetector, ClicksEveryFortyEightEnvelopeFramesGiveTheirTempo) {
  const auto clicks = Clicks(24576, 48000 * 20);
  const BeatDetectResult r = BeatDetector::Analyze(clicks, 48000, {});
  EXPECT_DOUBLE_EQ(r.bpm, 117.1875);
  EXPECT_GT(r.confidence, 0.0);
  ASSERT_GT(r.beats.size(), 10u);
  for (std::size_t i = 1; i < r.beats.size(); ++i) EXPECT_NEAR(r.beats[i] - r.beats[i - 1], 0.512, 0.011);
}

TEST(BeatDetector, StreamingInPiecesEqualsOneCall) {
  const auto clicks = Clicks(24576, 48000 * 8);
  BeatDetector::OnsetAccumulator acc(48000);
  for (std::size_t at = 0; at < clicks.size(); at += 777) {
    acc.Push(std::span<const float>(clicks).subspan(at, std::min<std::size_t>(777, clicks.size() - at)));
  }
  EXPECT_EQ(acc.Envelope(), BeatDetector::OnsetEnvelope(clicks, 48000));
}

TEST(BeatDetector, HalfBeatMarkersSitBetweenBeats) {
  const auto clicks = Clicks(24576, 48000 * 12);
  const BeatDetectResult one = BeatDetector::Analyze(clicks, 48000, {});
  BeatDetectParams twice;
  twice.markersPerBeat = 2;
  const BeatDetectResult two = BeatDetector::Analyze(clicks, 48000, twice);
  ASSERT_EQ(two.beats.size(), 2 * one.beats.size());
  for (std::size_t i = 0; i + 1 < one.beats.size(); ++i) {
    EXPECT_DOUBLE_EQ(two.beats[2 * i], one.beats[i]);
    EXPECT_NEAR(two.beats[2 * i + 1], (one.beats[i] + one.beats[i + 1]) / 2, 1e-9);
  }
  // After the last beat one marker half a lag later.
  EXPECT_NEAR(two.beats.back() - one.beats.back(), 24.0 * 512 / 48000, 1e-9);
}

TEST(BeatDetector, RefusesBadParametersShortAndSilentInput) {
  const auto clicks = Clicks(24576, 48000 * 6);
  const BeatDetectParams bad[] = {
      {19.9, 180, 0.5, 1}, {70, 401, 0.5, 1}, {100, 100, 0.5, 1}, {70, 180, 1.1, 1}, {70, 180, 0.5, 0}};
  for (const auto& p : bad) EXPECT_EQ(BeatDetector::Analyze(clicks, 48000, p).bpm, 0.0);
  EXPECT_TRUE(BeatDetector::OnsetEnvelope(std::vector<float>(1023, 0.5f), 48000).empty());
  EXPECT_EQ(BeatDetector::OnsetEnvelope(std::vector<float>(1024, 0.5f), 48000).size(), 1u);
  // The longest lag at 70 BPM is 81 frames: 81 envelope frames are too few, 120 enough.
  EXPECT_EQ(BeatDetector::OnsetEnvelope(Clicks(24576, 512 * 80 + 1024), 48000).size(), 81u);
  EXPECT_EQ(BeatDetector::Analyze(Clicks(24576, 512 * 80 + 1024), 48000, {}).bpm, 0.0);
  EXPECT_GT(BeatDetector::Analyze(Clicks(24576, 512 * 119 + 1024), 48000, {}).bpm, 0.0);
  EXPECT_EQ(BeatDetector::Analyze(std::vector<float>(48000 * 5, 0.0f), 48000, {}).bpm, 0.0);
  BeatDetector::OnsetAccumulator invalid(0);
  invalid.Push(clicks);
  EXPECT_EQ(invalid.SamplesPushed(), 0u);
  EXPECT_EQ(invalid.Finish({}).bpm, 0.0);
}

}  // namespace
}  // namespace zk::audio
