#include "engine/audio/AudioOutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using mt::engine::AudioOutputLimiter;

TEST(AudioOutputLimiterTest, GuardsEverySample) {
  struct Case {
    float in;
    float gain;
    float out;
    const char* fault;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {1.5f, 1.0f, 1.0f, "over full scale is clamped"},
      {-3.0f, 1.0f, -1.0f, "under negative full scale is clamped"},
      {nan, 1.0f, 0.0f, "NaN becomes silence"},
      {inf, 1.0f, 0.0f, "infinity becomes silence"},
      {-inf, 0.5f, 0.0f, "a scaled infinity is still silence"},
      {0.25f, 0.5f, 0.125f, "the frame's gain applies"},
      {4.0f, 0.5f, 1.0f, "the gain applies before the clamp"},
      {0.75f, 1.0f, 0.75f, "ordinary samples pass unchanged"},
  };
  for (const Case& c : cases) {
    AudioOutputLimiter limiter;
    float sample = c.in;
    limiter.ProcessBlock(&sample, 1, 1, &c.gain);
    EXPECT_EQ(sample, c.out) << c.fault;
  }
}

TEST(AudioOutputLimiterTest, ThreeFullScaleSamplesInARowMarkTheirChannel) {
  AudioOutputLimiter limiter;
  // Stereo: the left channel reaches full scale twice, drops, then twice more (never
  // three in a row); the right one three times in a row.
  std::vector<float> samples = {1.0f, 1.0f, -1.2f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.2f};
  limiter.ProcessBlock(samples.data(), 5, 2);
  EXPECT_EQ(limiter.TakeClipMask(), 0b10u);
  EXPECT_EQ(limiter.TakeClipMask(), 0u) << "each clip is reported once";

  // Runs continue across blocks: the left channel's two become three.
  std::vector<float> tail = {1.0f, 0.0f};
  limiter.ProcessBlock(tail.data(), 1, 2);
  EXPECT_EQ(limiter.TakeClipMask(), 0b01u);
  limiter.ResetRuns();
  limiter.ProcessBlock(tail.data(), 1, 2);
  EXPECT_EQ(limiter.TakeClipMask(), 0u) << "a new session starts counting again";

  // A non-finite sample marks at once; channels above 7 are clamped but not watched.
  std::vector<float> wide(10, 0.0f);
  wide[3] = std::numeric_limits<float>::quiet_NaN();
  wide[9] = 5.0f;
  for (int i = 0; i < 3; ++i) limiter.ProcessBlock(wide.data(), 1, 10);
  EXPECT_EQ(limiter.TakeClipMask(), 1u << 3);
  EXPECT_EQ(wide[9], 1.0f);
}

}  // namespace
