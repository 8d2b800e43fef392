#include "engine/audio/AudioTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/decode/AudioDecoder.h"
#include "support/AudioRampFixture.h"
#include "support/TempDir.h"

namespace {

using mt::engine::AudioTempoFactors;
using mt::engine::AudioTempoProcessor;
using mt::engine::AudioTempoReader;

constexpr int64_t kSecond = 254016000000;
constexpr int32_t kRate = 48000;
constexpr int64_t kSample = kSecond / kRate;
constexpr const char* kSpeedMessage = "Pitch-preserving audio speed must be between 1% and 10000%.";

TEST(AudioTempoTest, TempoSplitsIntoAtempoFactors) {
  struct Case {
    const char* name;
    double tempo;
    std::vector<double> factors;
  };
  const Case cases[] = {
      {"3 is 2 then 1.5", 3.0, {2.0, 1.5}},
      {"0.2 is 0.5, 0.5, 0.8", 0.2, {0.5, 0.5, 0.8}},
      {"1 needs no filter", 1.0, {}},
      {"2 is one factor", 2.0, {2.0}},
      {"100 is six halvings and the rest", 100.0, {2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 1.5625}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = AudioTempoFactors(c.tempo);
    ASSERT_EQ(got.size(), c.factors.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.factors[i], 1e-12) << c.name;
  }
}

TEST(AudioTempoTest, ConfigureRefusesSpeedsOutsideTheRange) {
  struct Case {
    double tempo;
    bool accepted;
  };
  const Case cases[] = {{0.009, false}, {0.01, true}, {100.0, true}, {101.0, false}, {NAN, false}, {1.0, true}};
  for (const Case& c : cases) {
    AudioTempoProcessor processor;
    std::string error;
    EXPECT_EQ(processor.Configure(kRate, 2, c.tempo, error), c.accepted) << c.tempo << ": " << error;
    if (c.accepted) {
      EXPECT_TRUE(processor.Matches(kRate, 2, c.tempo));
    } else {
      EXPECT_EQ(error, kSpeedMessage) << c.tempo;
      EXPECT_FALSE(processor.Matches(kRate, 2, c.tempo));
    }
  }
}

// Pushes one second of a sine through the processor and drains it.
int64_t StretchedFrames(double tempo) {
  AudioTempoProcessor processor;
  std::string error;
  EXPECT_TRUE(processor.Configure(kRate, 1, tempo, error)) << error;
  std::vector<float> input(kRate);
  for (size_t i = 0; i < input.size(); ++i) input[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  EXPECT_TRUE(processor.Push(input.data(), kRate, error)) << error;
  EXPECT_TRUE(processor.Finish(error)) << error;
  EXPECT_TRUE(processor.OutputFinished());
  std::vector<float> output(4 * kRate);
  int64_t total = 0;
  for (;;) {
    const int64_t got = processor.Take(output.data(), 1000);
    if (got == 0) break;
    total += got;
  }
  EXPECT_EQ(processor.PendingFrames(), 0);
  return total;
}

TEST(AudioTempoTest, StretchedLengthFollowsTheTempo) {
  EXPECT_NEAR(static_cast<double>(StretchedFrames(2.0)), kRate / 2.0, kRate * 0.02);
  EXPECT_NEAR(static_cast<double>(StretchedFrames(0.5)), kRate * 2.0, kRate * 0.04);
  EXPECT_NEAR(static_cast<double>(StretchedFrames(3.0)), kRate / 3.0, kRate * 0.02);
  EXPECT_EQ(StretchedFrames(1.0), kRate);
}

TEST(AudioTempoTest, PushAfterFinishIsRefused) {
  AudioTempoProcessor processor;
  std::string error;
  ASSERT_TRUE(processor.Configure(kRate, 2, 1.5, error)) << error;
  ASSERT_TRUE(processor.Finish(error)) << error;
  const float frame[2] = {0.1f, 0.1f};
  EXPECT_FALSE(processor.Push(frame, 1, error));
  EXPECT_EQ(error, "Pitch-preserving audio was submitted after its input ended.");
  processor.Reset();
  EXPECT_FALSE(processor.Matches(kRate, 2, 1.5));
  EXPECT_TRUE(processor.Push(frame, 1, error)) << "nothing to do without a graph";
}

class AudioTempoReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() / "ramp.wav";
    ASSERT_TRUE(zk::test::WriteRampWav(path_, kRate, 1, 48000));
    ASSERT_TRUE(decoder_.Open(path_, -1, kRate, 1, nullptr, {})) << decoder_.LastError();
  }
  static mt::project::Clip Clip(zk::Rational rate, bool reverse) {
    mt::project::Clip clip;
    clip.id = 1;
    clip.kind = mt::project::ClipKind::Audio;
    clip.sourceIn = 0;
    clip.sourceOut = 48000 * kSample;
    clip.timelineDuration = 32000 * kSample;
    clip.speed.rate = rate;
    clip.speed.reverse = reverse;
    return clip;
  }
  zk::test::TempDir dir_{"mix-tempo"};
  std::filesystem::path path_;
  mt::media::AudioDecoder decoder_;
};

TEST_F(AudioTempoReaderTest, TempoOneStreamsTheSourceAndContinuesAcrossReads) {
  AudioTempoReader reader;
  std::vector<float> scratch;
  std::vector<float> block(3000);
  std::string error;
  const mt::project::Clip clip = Clip({1, 1}, false);
  ASSERT_TRUE(reader.Read(decoder_, mt::project::MediaAudioChannels::Source, clip, kRate, 1, 100, 3000, block.data(),
                          scratch, error))
      << error;
  EXPECT_EQ(block[0], zk::test::RampValue(100));
  EXPECT_EQ(block[2999], zk::test::RampValue(3099));
  ASSERT_TRUE(reader.Read(decoder_, mt::project::MediaAudioChannels::Source, clip, kRate, 1, 3100, 3000, block.data(),
                          scratch, error))
      << error;
  EXPECT_EQ(block[0], zk::test::RampValue(3100)) << "the stream continues where it ended";
  ASSERT_TRUE(reader.Read(decoder_, mt::project::MediaAudioChannels::Source, clip, kRate, 1, 20000, 10, block.data(),
                          scratch, error))
      << error;
  EXPECT_EQ(block[0], zk::test::RampValue(20000)) << "a jump restarts at the new position";
}

TEST_F(AudioTempoReaderTest, ReversedClipArrivesBackwards) {
  AudioTempoReader reader;
  std::vector<float> scratch;
  std::vector<float> block(4000);
  std::string error;
  ASSERT_TRUE(reader.Read(decoder_, mt::project::MediaAudioChannels::Source, Clip({1, 1}, true), kRate, 1, 0, 4000,
                          block.data(), scratch, error))
      << error;
  EXPECT_EQ(block[0], zk::test::RampValue(47999));
  EXPECT_EQ(block[3000], zk::test::RampValue(44999)) << "across the 2048-frame chunk boundary";
}

TEST_F(AudioTempoReaderTest, DoubleSpeedKeepsLengthHalved) {
  AudioTempoReader reader;
  std::vector<float> scratch;
  std::vector<float> block(24000);
  std::string error;
  ASSERT_TRUE(reader.Read(decoder_, mt::project::MediaAudioChannels::Source, Clip({2, 1}, false), kRate, 1, 0, 24000,
                          block.data(), scratch, error))
      << error;
  // The stretched ramp rises twice as fast as the timeline.
  EXPECT_NEAR(block[12000], zk::test::RampValue(24000), zk::test::RampValue(600));
}

TEST_F(AudioTempoReaderTest, EmptySourceRangeIsRefused) {
  AudioTempoReader reader;
  std::vector<float> scratch;
  std::vector<float> block(10);
  std::string error;
  mt::project::Clip clip = Clip({1, 1}, false);
  clip.sourceOut = clip.sourceIn;
  EXPECT_FALSE(reader.Read(decoder_, mt::project::MediaAudioChannels::Source, clip, kRate, 1, 0, 10, block.data(),
                           scratch, error));
  EXPECT_EQ(error, "The clip source range is empty.");
}

}  // namespace
