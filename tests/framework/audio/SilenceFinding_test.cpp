#include "framework/audio/SilenceFinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zk::audio {
namespace {

std::uint8_t DbByte(float db) {
  return static_cast<std::uint8_t>((db + 90.0f) / 90.0f * 255.0f + 0.5f);
}

// A mono track of the given per-row channel levels and peaks (decibels).
FeatureTrack Track(const std::vector<float>& levelDb, const std::vector<float>& peakDb, float typicalDb) {
  FeatureTrack t;
  t.sampleRate = 16000;  // 0.032 s per row
  t.channels = 1;
  t.frameCount = levelDb.size() * 512;
  for (std::size_t r = 0; r < levelDb.size(); ++r) {
    t.channelLevels.push_back(DbByte(levelDb[r]));
    t.peakLevels.push_back(DbByte(peakDb[r]));
  }
  t.bands.assign(levelDb.size() * 64, 0);
  t.onsets.assign(levelDb.size(), 0);
  t.wave.assign(levelDb.size() * 16, 0);
  t.typicalChannelLevel = (typicalDb + 90.0f) / 90.0f;
  return t;
}

SilenceSettings Bare() {
  return SilenceSettings{32.0f, 0.0f, 0.0, 0.0, 0.0, 0.0};
}

TEST(FindSilence, QuietRowsBelowTheLoudLevelAndBurstsSplit) {
  // Loud level -20 dB: quiet below -52 dB; a peak above -32 dB is a burst.
  std::vector<float> level(20, -10.0f), peak(20, -10.0f);
  for (int r = 5; r < 15; ++r) level[r] = peak[r] = -60.0f;
  peak[10] = -25.0f;  // a click inside the pause
  const FeatureTrack t = Track(level, peak, -20.0f);
  SilenceSettings s = Bare();
  s.minimumKeepSeconds = 1.0;  // the burst still keeps the pieces apart
  const auto ranges = FindSilence(t, s);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_DOUBLE_EQ(ranges[0].start, 5 * 0.032);
  EXPECT_DOUBLE_EQ(ranges[0].end, 10 * 0.032);
  EXPECT_DOUBLE_EQ(ranges[1].start, 11 * 0.032);
  EXPECT_DOUBLE_EQ(ranges[1].end, 15 * 0.032);
}

TEST(FindSilence, ShortAndConsumedCandidatesAreDroppedAndNearOnesMerge) {
  std::vector<float> level(40, -10.0f);
  for (int r = 2; r < 4; ++r) level[r] = -70.0f;    // 0.064 s: too short
  for (int r = 10; r < 20; ++r) level[r] = -70.0f;  // kept
  for (int r = 22; r < 32; ++r) level[r] = -70.0f;  // 2 rows later: merged
  level[20] = level[21] = -45.0f;                   // not quiet, but no burst between them
  const FeatureTrack t = Track(level, level, -20.0f);
  SilenceSettings s = Bare();
  s.minimumSilenceSeconds = 0.1;
  s.minimumKeepSeconds = 0.1;
  auto ranges = FindSilence(t, s);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_DOUBLE_EQ(ranges[0].start, 10 * 0.032);
  EXPECT_DOUBLE_EQ(ranges[0].end, 32 * 0.032);
  s.leadInSeconds = 0.2;
  s.leadOutSeconds = 0.2;  // eats each 0.32 s candidate whole
  EXPECT_TRUE(FindSilence(t, s).empty());
}

TEST(FindSilence, AllZeroTrackHasNoRanges) {
  const FeatureTrack t = Track(std::vector<float>(10, -90.0f), std::vector<float>(10, -90.0f), -90.0f);
  EXPECT_TRUE(FindSilence(t, Bare()).empty());
  FeatureTrack invalid = t;
  invalid.onsets.clear();
  EXPECT_TRUE(FindSilence(invalid, Bare()).empty());
}

TEST(QuietestNear, PicksTheQuietestRowStart) {
  std::vector<float> level(20, -10.0f);
  level[12] = -80.0f;
  const FeatureTrack t = Track(level, level, -20.0f);
  // Rows 11 to 13 all average in the quiet row 12: the earliest wins the tie.
  EXPECT_DOUBLE_EQ(QuietestNear(t, 10 * 0.032, 0.2), 11 * 0.032);
  EXPECT_DOUBLE_EQ(QuietestNear(t, 16 * 0.032, 0.1), 13 * 0.032);  // rows 13..19 are in reach
  EXPECT_DOUBLE_EQ(QuietestNear(t, 10.5 * 0.032, 0.0), 10.5 * 0.032);
  EXPECT_DOUBLE_EQ(QuietestNear(t, 10 * 0.032, 0.0), 10 * 0.032);
  EXPECT_DOUBLE_EQ(QuietestNear(t, 0.3, -1.0), 0.3);
  EXPECT_TRUE(std::isnan(QuietestNear(t, NAN, 1.0)));
}

TEST(FindSilenceFromVad, SpeechAndPausesWithClampedProbabilities) {
  VadTrack t;
  t.sampleCount = 40 * 512;
  t.probabilities.assign(40, 255);
  for (int h = 10; h < 30; ++h) t.probabilities[h] = 0;
  VadSettings s{0.5f, 0.35f, 0.0, 0.0, 0.0, 0.0};
  auto ranges = FindSilenceFromVad(t, s);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_DOUBLE_EQ(ranges[0].start, 10 * 0.032);
  EXPECT_DOUBLE_EQ(ranges[0].end, 30 * 0.032);
  const SilenceSkip skip = SkipSilenceAt(t, 0.5, s);
  EXPECT_TRUE(skip.found);
  EXPECT_DOUBLE_EQ(skip.resumeAt, 30 * 0.032);
  EXPECT_DOUBLE_EQ(skip.skipSeconds, 30 * 0.032 - 0.5);
  EXPECT_FALSE(SkipSilenceAt(t, 0.1, s).found);
  // Release above speech is lowered to it: a hop at 0.4 with speech 0.3 stays speech.
  for (int h = 10; h < 30; ++h) t.probabilities[h] = 102;  // 0.4
  EXPECT_TRUE(FindSilenceFromVad(t, VadSettings{0.3f, 0.9f, 0.0, 0.0, 0.0, 0.0}).empty());
  EXPECT_EQ(FindSilenceFromVad(t, VadSettings{0.5f, 0.9f, 0.0, 0.0, 0.0, 0.0}).size(), 1u);
  t.sampleRate = 48000;
  EXPECT_TRUE(FindSilenceFromVad(t, s).empty());
}

}  // namespace
}  // namespace zk::audio
