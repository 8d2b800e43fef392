#include "media/VideoFrame.h"

#include "media/DecoderSourceIdentity.h"
#include "project/MediaItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using mt::media::VideoFrame;

TEST(VideoFrame, MoveEmptiesSharedHandlesButKeepsScalars) {
  VideoFrame a;
  a.pts = 42;
  a.width = 2;
  a.height = 1;
  a.stride = 8;
  a.color.matrix = 3;
  a.pixels = std::make_shared<const std::vector<uint8_t>>(8, 1);
  a.retained = std::make_shared<int>(1);
  a.gpu.references[0] = std::make_shared<int>(2);
  VideoFrame copy = a;
  EXPECT_EQ(copy.pixels.get(), a.pixels.get()) << "a copy shares the pixels";
  VideoFrame b = std::move(a);
  EXPECT_FALSE(a.pixels);
  EXPECT_FALSE(a.retained);
  EXPECT_TRUE(a.gpu.Empty());
  EXPECT_EQ(a.pts, 42);
  EXPECT_EQ(a.width, 2);
  EXPECT_EQ(a.color.matrix, 3);
  EXPECT_TRUE(mt::media::IsCpuBgraFrame(b));
  b.stride = 7;
  EXPECT_FALSE(mt::media::IsCpuBgraFrame(b)) << "stride below 4 x width";
}

TEST(DecoderSourceIdentity, FollowsIdentityAndPictureSettings) {
  mt::project::MediaItem item;
  item.identityHigh = 1;
  item.identityLow = 2;
  item.fileSize = 3;
  const auto base = mt::media::DecoderSourceIdentity::FromMedia(item);
  EXPECT_EQ(base, mt::media::DecoderSourceIdentity::FromMedia(item));
  auto software = item;
  software.softwareDecodeOnly = true;
  EXPECT_NE(base, mt::media::DecoderSourceIdentity::FromMedia(software));
  auto overridden = item;
  overridden.colorOverride.range = 2;
  const auto o = mt::media::DecoderSourceIdentity::FromMedia(overridden);
  EXPECT_NE(base.values[0], o.values[0]);
  EXPECT_EQ(o.flags[2], 2);
}

}  // namespace
