#include "media/decode/AudioDecoder.h"

#include "framework/core/Time.h"
#include "media/cache/IntermediateCache.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mt::media::AudioDecoder;
using zk::test::MediaFixtures;

float Ramp(int64_t n) {
  return static_cast<float>(MediaFixtures::RampSample(n)) / 32768.0f;
}

class AudioDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { (void)MediaFixtures::Get(); }
  void SetUp() override {
    const MediaFixtures& fixtures = MediaFixtures::Get();
    if (fixtures.programMissing()) GTEST_SKIP() << fixtures.reason();
    ASSERT_TRUE(fixtures.ready()) << fixtures.reason();
  }
  static fs::path F(const std::string& name) { return MediaFixtures::Get() / name; }

  static std::vector<float> ReadAll(AudioDecoder& decoder) {
    std::vector<float> all;
    std::vector<float> block(1000 * static_cast<size_t>(decoder.OutputChannels()));
    for (;;) {
      const size_t got = decoder.ReadFrames(block.data(), 1000);
      if (got == 0) break;
      all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * decoder.OutputChannels()));
    }
    return all;
  }
};

TEST_F(AudioDecoderTest, DeliversEverySampleExactlyThenEnds) {
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(F("ramp.wav"), -1, 48000, 1, nullptr, {})) << decoder.LastError();
  const auto samples = ReadAll(decoder);
  ASSERT_EQ(samples.size(), size_t{MediaFixtures::kRampRate * MediaFixtures::kRampSeconds});
  for (size_t n = 0; n < samples.size(); n += 997) ASSERT_EQ(samples[n], Ramp(static_cast<int64_t>(n))) << n;
  float more[4];
  EXPECT_EQ(decoder.ReadFrames(more, 4), 0u);
  EXPECT_TRUE(decoder.LastError().empty()) << decoder.LastError();
}

TEST_F(AudioDecoderTest, RateAndChannelFloors) {
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(F("ramp.wav"), -1, 4000, 0, nullptr, {}));
  EXPECT_EQ(decoder.OutputSampleRate(), 8000);
  EXPECT_EQ(decoder.OutputChannels(), 1);
  const auto samples = ReadAll(decoder);
  EXPECT_NEAR(static_cast<double>(samples.size()), 8000.0 * MediaFixtures::kRampSeconds, 64.0);

  AudioDecoder stereo;
  ASSERT_TRUE(stereo.Open(F("tone.aac"), -1, 48000, 2, nullptr, {})) << stereo.LastError();
  const auto tone = ReadAll(stereo);
  EXPECT_NEAR(static_cast<double>(tone.size()) / 2, 48000.0, 3000.0) << "one second of AAC at 48 kHz";
}

TEST_F(AudioDecoderTest, SeekIsSampleAccurate) {
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(F("ramp.wav"), -1, 48000, 1, nullptr, {}));
  ASSERT_TRUE(decoder.Seek(zk::kTicksPerSecond * 3 / 2));
  float first[8];
  ASSERT_EQ(decoder.ReadFrames(first, 8), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(first[i], Ramp(72000 + i)) << i;
}

TEST_F(AudioDecoderTest, SeekTimesAreStreamTimestamps) {
  struct Case {
    double seconds;
    int64_t firstSample;
  };
  const Case cases[] = {{2.0, 28800}, {1.4, 0}, {0.5, 0}};
  for (const Case& c : cases) {
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(F("offset.nut"), -1, 48000, 1, nullptr, {})) << decoder.LastError();
    ASSERT_TRUE(decoder.Seek(static_cast<int64_t>(c.seconds * zk::kTicksPerSecond)));
    float first[4];
    ASSERT_EQ(decoder.ReadFrames(first, 4), 4u) << c.seconds;
    EXPECT_EQ(first[0], Ramp(c.firstSample)) << c.seconds;
    EXPECT_EQ(first[3], Ramp(c.firstSample + 3)) << c.seconds;
  }
  AudioDecoder unsought;
  ASSERT_TRUE(unsought.Open(F("offset.nut"), -1, 48000, 1, nullptr, {}));
  float first[2];
  ASSERT_EQ(unsought.ReadFrames(first, 2), 2u);
  EXPECT_EQ(first[0], Ramp(0)) << "without a seek every sample comes from the first";
}

TEST_F(AudioDecoderTest, VideoStreamIndexFallsBackToTheBestAudio) {
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(F("av.mp4"), 0, 48000, 2, nullptr, {})) << decoder.LastError();
  EXPECT_GT(ReadAll(decoder).size(), 0u);
}

TEST_F(AudioDecoderTest, CancellationStopsQuietlyUntilReset) {
  struct Case {
    const char* name;
    bool throws;
  };
  for (const Case& c : {Case{"answers true", false}, Case{"throws", true}}) {
    bool stop = false;
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(F("ramp.wav"), -1, 48000, 1, nullptr, [&]() -> bool {
      if (stop && c.throws) throw std::runtime_error("stop");
      return stop;
    }));
    std::vector<float> block(4096);
    ASSERT_EQ(decoder.ReadFrames(block.data(), 4096), 4096u);
    stop = true;
    EXPECT_EQ(decoder.ReadFrames(block.data(), 4096), 0u) << c.name;
    EXPECT_TRUE(decoder.WasCanceled()) << c.name;
    EXPECT_TRUE(decoder.LastError().empty()) << c.name;
    stop = false;
    EXPECT_EQ(decoder.ReadFrames(block.data(), 16), 0u) << "cancellation is sticky";
    decoder.SetCancelCheck({});
    EXPECT_FALSE(decoder.WasCanceled());
    EXPECT_EQ(decoder.ReadFrames(block.data(), 16), 16u) << c.name;
  }
}

TEST_F(AudioDecoderTest, CancellationMidReadKeepsWhatWasRead) {
  int checks = 0;
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(F("ramp.wav"), -1, 48000, 1, nullptr, [&] { return ++checks > 200; }));
  std::vector<float> all(MediaFixtures::kRampRate * MediaFixtures::kRampSeconds);
  const size_t got = decoder.ReadFrames(all.data(), all.size());
  EXPECT_GT(got, 0u);
  EXPECT_LT(got, all.size());
  EXPECT_TRUE(decoder.WasCanceled());
  EXPECT_TRUE(decoder.LastError().empty());
  for (size_t n = 0; n < got; n += 101) ASSERT_EQ(all[n], Ramp(static_cast<int64_t>(n))) << n;
}

TEST_F(AudioDecoderTest, ReadsFromTheRamCopy) {
  mt::media::IntermediateCache cache(4 << 20);
  ASSERT_TRUE(cache.WarmFile(F("ramp.wav"), 0));
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(F("ramp.wav"), -1, 48000, 1, &cache, {}));
  ASSERT_TRUE(decoder.Seek(zk::kTicksPerSecond));
  float first[2];
  ASSERT_EQ(decoder.ReadFrames(first, 2), 2u);
  EXPECT_EQ(first[0], Ramp(48000));
  EXPECT_GE(cache.GetStats().hits, 1u);
}

TEST_F(AudioDecoderTest, FailuresAreSentences) {
  AudioDecoder decoder;
  EXPECT_FALSE(decoder.Open(F("missing.wav"), -1, 48000, 2, nullptr, {}));
  EXPECT_EQ(decoder.LastError(), "FFmpeg could not open audio: No such file or directory");
  EXPECT_FALSE(decoder.Open(F("h264.mp4"), -1, 48000, 2, nullptr, {}));
  EXPECT_EQ(decoder.LastError(), "The media has no decodable audio stream.");
  EXPECT_FALSE(decoder.IsOpen());
  float out[4];
  EXPECT_EQ(decoder.ReadFrames(out, 4), 0u);
  EXPECT_FALSE(decoder.Seek(0));
  AudioDecoder empty;
  EXPECT_EQ(empty.OutputSampleRate(), 0);
}

}  // namespace
