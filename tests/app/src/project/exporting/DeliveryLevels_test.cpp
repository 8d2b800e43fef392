#include "project/exporting/DeliveryLevels.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

using V = ExportVideoCodec;
using P = VideoProfile;

TEST(DeliveryLevels, LevelsExistOnlyForTheirCodec) {
  EXPECT_TRUE(VideoLevelSupported(V::H264, 0));
  EXPECT_TRUE(VideoLevelSupported(V::ProRes, 0));
  EXPECT_TRUE(VideoLevelSupported(V::H264, 41));
  EXPECT_FALSE(VideoLevelSupported(V::H264, 123));
  EXPECT_TRUE(VideoLevelSupported(V::Hevc, 123));
  EXPECT_FALSE(VideoLevelSupported(V::Hevc, 41));
  EXPECT_FALSE(VideoLevelSupported(V::Vp9, 30));
}

TEST(DeliveryLevels, MinimumLevels) {
  struct Row {
    const char* name;
    V codec;
    int32_t width;
    int32_t height;
    zk::Rational rate;
    P profile;
    int64_t bitRate;
    int32_t level;
  };
  const Row rows[] = {
      {"1080p30", V::H264, 1920, 1080, {30, 1}, P::Auto, 0, 40},
      {"1080p60", V::H264, 1920, 1080, {60, 1}, P::Auto, 0, 42},
      {"1080p30 at 60 Mb/s Main", V::H264, 1920, 1080, {30, 1}, P::Main, 60'000'000, 50},
      {"1080p30 at 60 Mb/s High", V::H264, 1920, 1080, {30, 1}, P::High, 60'000'000, 41},
      {"2160p60 HEVC", V::Hevc, 3840, 2160, {60, 1}, P::Main, 0, 153},
      {"a long thin strip", V::H264, 8192, 16, {30, 1}, P::Auto, 0, 51},
      {"no rate yet", V::H264, 1920, 1080, {0, 1}, P::Auto, 0, 0},
      {"no width yet", V::H264, 0, 1080, {30, 1}, P::Auto, 0, 0},
      {"a codec without levels", V::Vp9, 1920, 1080, {30, 1}, P::Auto, 0, 0},
      {"a zero denominator", V::H264, 1920, 1080, {30, 0}, P::Auto, 0, -1},
      {"beyond every level", V::H264, 16384, 16384, {240, 1}, P::Auto, 0, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MinimumVideoLevelForDelivery(row.codec, row.width, row.height, row.rate, row.profile, row.bitRate),
              row.level)
        << row.name;
  }
}

TEST(DeliveryLevels, DeliveryOfOneLevel) {
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::H264, 41, 1920, 1080, {30, 1}, P::Main, 60'000'000));
  EXPECT_TRUE(VideoLevelSupportsDelivery(V::H264, 41, 1920, 1080, {30, 1}, P::High, 60'000'000));
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::H264, 32, 1920, 1080, {30, 1}, P::Auto, 0));  // 5,120 macroblocks
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::Hevc, 150, 3840, 2160, {60, 1}, P::Main, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(V::Hevc, 153, 3840, 2160, {60, 1}, P::Main10, 40'000'000));
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::Hevc, 153, 3840, 2160, {60, 1}, P::Main10, 40'000'001));
  EXPECT_TRUE(VideoLevelSupportsDelivery(V::H264, 41, 1920, 1080, {0, 1}, P::Auto, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(V::H264, 41, 0, 1080, {30, 1}, P::Auto, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::H264, 41, 1920, 1080, {30, 0}, P::Auto, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::H264, 41, 1920, 1080, {-30, 1}, P::Auto, 0));
  EXPECT_TRUE(VideoLevelSupportsDelivery(V::Vp9, 0, 1920, 1080, {30, 1}, P::Auto, 0));
  EXPECT_FALSE(VideoLevelSupportsDelivery(V::Vp9, 30, 1920, 1080, {30, 1}, P::Auto, 0));
}

}  // namespace
}  // namespace mt::project
