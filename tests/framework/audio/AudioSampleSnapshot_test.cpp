#include "framework/audio/AudioSampleSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace zk::audio {
namespace {

TEST(AudioSampleSnapshot, KeepsTheLastFramesAndFirstTwoChannels) {
  AudioSampleSnapshot snapshot;
  std::vector<float> six(1000 * 6);
  for (std::size_t i = 0; i < six.size(); ++i) six[i] = static_cast<float>(i);
  ASSERT_TRUE(snapshot.PublishInterleaved(six.data(), 1000, 6));
  AudioSampleWindow w;
  ASSERT_TRUE(snapshot.ReadLatest(w));
  EXPECT_EQ(w.sequence, 1u);
  EXPECT_EQ(w.frames, 512u);
  EXPECT_EQ(w.channels, 2u);
  EXPECT_EQ(w.samples[0], six[488 * 6]);
  EXPECT_EQ(w.samples[1], six[488 * 6 + 1]);
  EXPECT_EQ(w.samples[1023], six[999 * 6 + 1]);
  snapshot.Clear();
  EXPECT_FALSE(snapshot.ReadLatest(w));
  EXPECT_FALSE(snapshot.PublishInterleaved(nullptr, 4, 2));
  EXPECT_FALSE(snapshot.PublishInterleaved(six.data(), 4, 0));
}

TEST(AudioSampleSnapshot, ReaderAlwaysSeesAWholeWindow) {
  AudioSampleSnapshot snapshot;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<float> block(256);
    for (int n = 1; n <= 20000; ++n) {
      std::fill(block.begin(), block.end(), static_cast<float>(n));
      snapshot.PublishInterleaved(block.data(), 256, 1);
    }
    done = true;
  });
  bool whole = true;
  std::uint64_t lastSequence = 0;
  while (!done) {
    AudioSampleWindow w;
    if (!snapshot.ReadLatest(w)) continue;
    for (std::size_t i = 1; i < w.frames; ++i) whole = whole && w.samples[i] == w.samples[0];
    whole = whole && w.sequence >= lastSequence;
    lastSequence = w.sequence;
  }
  writer.join();
  EXPECT_TRUE(whole);
}

TEST(StereoPhase, CorrelationAndMidSide) {
  const struct {
    const char* name;
    std::vector<float> samples;
    int channels;
    bool valid;
    float correlation;
    float midRms;
    float sideRms;
  } cases[] = {
      {"mono", {0.5f, -0.5f, 0.5f, -0.5f}, 1, true, 1.0f, 0.5f, 0.0f},
      {"identical", {0.5f, 0.5f, -0.5f, -0.5f}, 2, true, 1.0f, 0.5f, 0.0f},
      {"opposite", {0.5f, -0.5f, -0.5f, 0.5f}, 2, true, -1.0f, 0.0f, 0.5f},
      {"silence", {0.0f, 0.0f, 0.0f, 0.0f}, 2, false, 0.0f, 0.0f, 0.0f},
      {"NaN frame counted, not summed", {0.5f, 0.5f, NAN, 0.1f}, 2, true, 1.0f, 0.5f / std::sqrt(2.0f), 0.0f},
  };
  for (const auto& c : cases) {
    const StereoPhaseResult r = AnalyzeStereoPhase(c.samples.data(), c.samples.size() / c.channels, c.channels);
    EXPECT_EQ(r.valid, c.valid) << c.name;
    EXPECT_FLOAT_EQ(r.correlation, c.correlation) << c.name;
    EXPECT_FLOAT_EQ(r.midRms, c.midRms) << c.name;
    EXPECT_FLOAT_EQ(r.sideRms, c.sideRms) << c.name;
  }
  EXPECT_FALSE(AnalyzeStereoPhase(AudioSampleWindow{}).valid);
}

}  // namespace
}  // namespace zk::audio
