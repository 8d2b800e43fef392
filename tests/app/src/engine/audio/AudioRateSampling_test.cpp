#include "engine/audio/AudioRateSampling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioChannelInterpretation.h"
#include "media/decode/AudioDecoder.h"
#include "support/AudioRampFixture.h"
#include "support/TempDir.h"

namespace {

using mt::engine::AudioRateWindow;
using mt::engine::SampleAudioClipAtRate;
using mt::project::Clip;
using mt::project::MediaAudioChannels;

constexpr int64_t kSecond = 254016000000;
constexpr int32_t kRate = 48000;
constexpr int64_t kSample = kSecond / kRate;

class AudioRateSamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() / "ramp.wav";
    ASSERT_TRUE(zk::test::WriteRampWav(path_, kRate, 1, 20000));
    ASSERT_TRUE(decoder_.Open(path_, -1, kRate, 1, nullptr, {})) << decoder_.LastError();
  }

  // A clip showing source samples [1000, 11000) from timeline sample 0 at `rate`.
  static Clip RampClip(zk::Rational rate, bool reverse = false) {
    Clip clip;
    clip.id = 1;
    clip.kind = mt::project::ClipKind::Audio;
    clip.sourceIn = 1000 * kSample;
    clip.sourceOut = 11000 * kSample;
    clip.timelineDuration = 5000 * kSample;
    clip.speed.rate = rate;
    clip.speed.reverse = reverse;
    return clip;
  }

  std::vector<float> Sample(const Clip& clip, int64_t position, int64_t step, int32_t frames,
                            AudioRateWindow* window = nullptr) {
    std::vector<float> out(static_cast<size_t>(frames), -1.0f);
    std::vector<float> scratch;
    std::vector<double> positions;
    AudioRateWindow local;
    std::string error;
    EXPECT_TRUE(SampleAudioClipAtRate(decoder_, MediaAudioChannels::Source, clip, kRate, 1, position, step, frames,
                                      out.data(), scratch, positions, window ? *window : local, error))
        << error;
    return out;
  }

  zk::test::TempDir dir_{"mix-rate"};
  std::filesystem::path path_;
  mt::media::AudioDecoder decoder_;
};

using zk::test::RampValue;

TEST_F(AudioRateSamplingTest, SpeedTwoAveragesPairs) {
  const std::vector<float> out = Sample(RampClip({2, 1}), 10, 1, 4);
  for (int i = 0; i < 4; ++i) {
    const int64_t k = 1000 + 2 * (10 + i);
    EXPECT_NEAR(out[i], (RampValue(k) + RampValue(k + 1)) / 2.0f, 1e-7) << i;
  }
}

TEST_F(AudioRateSamplingTest, HalfSpeedInterpolatesBetweenNeighbours) {
  const std::vector<float> out = Sample(RampClip({1, 2}), 11, 1, 2);
  EXPECT_NEAR(out[0], (RampValue(1005) + RampValue(1006)) / 2.0f, 1e-7);
  EXPECT_NEAR(out[1], RampValue(1006), 1e-7);
}

TEST_F(AudioRateSamplingTest, StepZeroActsAsStepOne) {
  EXPECT_EQ(Sample(RampClip({1, 1}), 100, 0, 8), Sample(RampClip({1, 1}), 100, 1, 8));
  const std::vector<float> out = Sample(RampClip({1, 1}), 100, 1, 2);
  EXPECT_EQ(out[0], RampValue(1100));
  EXPECT_EQ(out[1], RampValue(1101));
}

TEST_F(AudioRateSamplingTest, ReversedClipReadsFromItsEnd) {
  const std::vector<float> out = Sample(RampClip({1, 1}, true), 0, 1, 3);
  EXPECT_EQ(out[0], RampValue(10999));
  EXPECT_EQ(out[1], RampValue(10998));
  EXPECT_EQ(out[2], RampValue(10997));
}

TEST_F(AudioRateSamplingTest, WindowCoversOnlyFramesInsideTheClip) {
  AudioRateWindow window;
  // Frames 0..9 from sample 4995: five inside (4995..4999), five after the clip.
  const std::vector<float> out = Sample(RampClip({1, 1}), 4995, 1, 10, &window);
  EXPECT_EQ(window.firstFrame, 0);
  EXPECT_EQ(window.lastFrame, 4);
  EXPECT_EQ(window.timelineLow, 4995);
  EXPECT_EQ(window.timelineHigh, 4999);
  EXPECT_EQ(out[4], RampValue(5999));
  EXPECT_EQ(out[5], 0.0f);

  const std::vector<float> outside = Sample(RampClip({1, 1}), 6000, 1, 10, &window);
  EXPECT_EQ(window.firstFrame, -1);
  EXPECT_EQ(window.lastFrame, -1);
  EXPECT_EQ(outside, std::vector<float>(10, 0.0f));
}

TEST_F(AudioRateSamplingTest, DecoderFailureIsReported) {
  mt::media::AudioDecoder closed;
  std::vector<float> out(4);
  std::vector<float> scratch;
  std::vector<double> positions;
  AudioRateWindow window;
  std::string error;
  EXPECT_FALSE(SampleAudioClipAtRate(closed, MediaAudioChannels::Source, RampClip({1, 1}), kRate, 1, 0, 1, 4,
                                     out.data(), scratch, positions, window, error));
  EXPECT_EQ(error, closed.LastError());
}

TEST(AudioChannelInterpretationTest, RewritesFramesInPlace) {
  struct Case {
    const char* name;
    MediaAudioChannels interpretation;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"source keeps the frame", MediaAudioChannels::Source, {0.2f, 0.6f}},
      {"stereo keeps the frame", MediaAudioChannels::Stereo, {0.2f, 0.6f}},
      {"mono averages", MediaAudioChannels::Mono, {0.4f, 0.4f}},
      {"left copies channel 0", MediaAudioChannels::Left, {0.2f, 0.2f}},
      {"right copies channel 1", MediaAudioChannels::Right, {0.6f, 0.6f}},
  };
  for (const Case& c : cases) {
    std::vector<float> frame{0.2f, 0.6f};
    mt::engine::ApplyAudioChannelInterpretation(c.interpretation, frame.data(), 1, 2);
    EXPECT_NEAR(frame[0], c.expected[0], 1e-7) << c.name;
    EXPECT_NEAR(frame[1], c.expected[1], 1e-7) << c.name;
  }
  std::vector<float> single{0.3f};
  mt::engine::ApplyAudioChannelInterpretation(MediaAudioChannels::Right, single.data(), 1, 1);
  EXPECT_EQ(single[0], 0.3f);
}

}  // namespace
