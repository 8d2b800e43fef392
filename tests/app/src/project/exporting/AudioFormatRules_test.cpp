#include "project/exporting/AudioFormatRules.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

using A = ExportAudioCodec;
using C = ExportContainer;

TEST(AudioFormatRules, SampleRatesPerCodec) {
  struct Row {
    A codec;
    int32_t rate;
    bool accepted;
  };
  const Row rows[] = {
      {A::Aac, 8'000, true},   {A::Aac, 7'999, false},   {A::Aac, 192'000, true}, {A::Pcm, 192'001, false},
      {A::Flac, 44'101, true}, {A::Opus, 44'100, false}, {A::Opus, 12'000, true}, {A::Mp3, 11'025, true},
      {A::Mp3, 96'000, false}, {A::Mp2, 32'000, true},   {A::Mp2, 22'050, false}, {A::None, 48'000, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AudioCodecSupportsSampleRate(row.codec, row.rate), row.accepted)
        << static_cast<int>(row.codec) << " at " << row.rate;
  }
}

TEST(AudioFormatRules, ChannelCountsPerCodecAndContainer) {
  EXPECT_TRUE(AudioCodecSupportsChannelCount(A::Aac, C::Mp4, 6));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(A::Aac, C::Adts, 7));
  EXPECT_TRUE(AudioCodecSupportsChannelCount(A::Aac, C::Matroska, 8));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(A::Mp3, C::Mp3, 3));
  EXPECT_TRUE(AudioCodecSupportsChannelCount(A::Opus, C::Ogg, 8));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(A::Pcm, C::Wave, 9));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(A::Pcm, C::Wave, 0));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(A::None, C::Mp4, 2));
  EXPECT_FALSE(AudioCodecSupportsChannelCount(static_cast<A>(8), C::Mp4, 2));
}

TEST(AudioFormatRules, ChoosingASampleRateForMatchSource) {
  EXPECT_EQ(ResolveAudioSampleRate(A::Opus, 0, 44'100), 48'000);
  EXPECT_EQ(ResolveAudioSampleRate(A::Opus, 0, 20'000), 24'000);  // 16,000 and 24,000 tie: the higher wins
  EXPECT_EQ(ResolveAudioSampleRate(A::Mp2, 0, 0), 48'000);
  EXPECT_EQ(ResolveAudioSampleRate(A::Aac, 0, 7'000), 8'000);
  EXPECT_EQ(ResolveAudioSampleRate(A::Mp3, 0, 96'000), 48'000);
  EXPECT_EQ(ResolveAudioSampleRate(A::Aac, 96'000, 44'100), 96'000);
  EXPECT_EQ(ResolveAudioSampleRate(A::Mp2, 22'050, 0), 22'050);  // a request stands; validation judges it
  EXPECT_EQ(ResolveAudioSampleRate(A::None, 0, 44'100), 48'000);
}

TEST(AudioFormatRules, ChoosingAChannelCountForMatchSource) {
  EXPECT_EQ(ResolveAudioChannelCount(A::Aac, C::Mp4, 0, 8), 6);
  EXPECT_EQ(ResolveAudioChannelCount(A::Aac, C::Matroska, 0, 8), 8);
  EXPECT_EQ(ResolveAudioChannelCount(A::Mp3, C::Mp3, 0, 6), 2);
  EXPECT_EQ(ResolveAudioChannelCount(A::Pcm, C::Wave, 0, 12), 8);
  for (const A codec : {A::Aac, A::Pcm, A::Opus, A::Vorbis, A::Mp3, A::Flac, A::Mp2, A::None}) {
    EXPECT_EQ(ResolveAudioChannelCount(codec, C::Mp4, 0, 0), 2) << static_cast<int>(codec);
  }
  EXPECT_EQ(ResolveAudioChannelCount(A::Mp3, C::Mp3, 5, 2), 5);
}

}  // namespace
}  // namespace mt::project
