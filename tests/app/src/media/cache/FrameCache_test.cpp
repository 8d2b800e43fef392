#include "media/cache/FrameCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using mt::media::FrameCache;
using mt::media::VideoFrame;
using mt::media::VideoSurfaceFormat;

VideoFrame CpuFrame(int64_t pts, int64_t duration, size_t bytes = 64) {
  VideoFrame f;
  f.pts = pts;
  f.duration = duration;
  f.width = 4;
  f.height = static_cast<int32_t>(bytes / 16);
  f.stride = 16;
  f.pixels = std::make_shared<const std::vector<uint8_t>>(bytes, static_cast<uint8_t>(pts));
  return f;
}

FrameCache::SourceKey Key(int width = 4) {
  return FrameCache::MakeSourceKey("/m/a.mov", {}, width, 4, VideoSurfaceFormat::kBgra8, 0);
}

TEST(FrameCache, FindsFramesInsideTheirTimeRange) {
  FrameCache cache;
  cache.SetBudgetBytes(1000);
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(100, 50), nullptr));
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(200, 0), nullptr));
  EXPECT_TRUE(cache.Get(Key(), 100));
  EXPECT_TRUE(cache.Get(Key(), 149));
  EXPECT_FALSE(cache.Get(Key(), 150));
  EXPECT_FALSE(cache.Get(Key(), 99));
  EXPECT_TRUE(cache.Get(Key(), 200)) << "a zero duration covers one tick";
  EXPECT_FALSE(cache.Get(Key(), 201));
  const auto hit = cache.Get(Key(), 120);
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit->pixels)[0], 100);
}

TEST(FrameCache, SamePutTwiceRefreshes) {
  FrameCache cache;
  cache.SetBudgetBytes(1000);
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(0, 10), nullptr));
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(0, 10), nullptr));
  const auto s = cache.GetStats();
  EXPECT_EQ(s.inserts, 1u);
  EXPECT_EQ(s.refreshed, 1u);
  EXPECT_EQ(s.entries, 1u);
  EXPECT_EQ(s.cpu_inserts, 1u);
}

TEST(FrameCache, BudgetRefusesAndEvictsLeastRecentlyUsed) {
  FrameCache cache;
  EXPECT_FALSE(cache.Put(Key(), CpuFrame(0, 10), nullptr)) << "budget 0 refuses";
  EXPECT_FALSE(cache.Get(Key(), 0));
  EXPECT_EQ(cache.GetStats().inserts, 0u);
  cache.SetBudgetBytes(200);
  EXPECT_FALSE(cache.Put(Key(), CpuFrame(0, 10, 256), nullptr));
  EXPECT_EQ(cache.GetStats().too_large, 1u);
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(0, 10), nullptr));
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(10, 10), nullptr));
  ASSERT_TRUE(cache.Put(Key(), CpuFrame(20, 10), nullptr));
  ASSERT_TRUE(cache.Get(Key(), 0));  // 10 is now the least recently used
  cache.SetBudgetBytes(128);
  EXPECT_TRUE(cache.Get(Key(), 0));
  EXPECT_FALSE(cache.Get(Key(), 10));
  EXPECT_TRUE(cache.Get(Key(), 20));
  EXPECT_EQ(cache.GetStats().evictions, 1u);
}

TEST(FrameCache, NativeSurfacesAreRejected) {
  FrameCache cache;
  cache.SetBudgetBytes(1 << 20);
  VideoFrame yuv;
  yuv.hardware = true;
  yuv.format = VideoSurfaceFormat::kBiPlanarYuv;
  yuv.width = 4;
  yuv.height = 4;
  int surface = 0;
  yuv.nativeBuffer = &surface;
  EXPECT_FALSE(cache.Put(Key(), yuv, nullptr));
  yuv.format = VideoSurfaceFormat::kBgra8;
  EXPECT_FALSE(cache.Put(Key(), yuv, std::make_shared<int>(1)));
  EXPECT_EQ(cache.GetStats().rejected, 2u);
}

TEST(FrameCache, SourceKeys) {
  EXPECT_EQ(FrameCache::MakeSourceKey("/a", {}, 0, 4, VideoSurfaceFormat::kBgra8, 0), 0u);
  EXPECT_NE(Key(), 0u);
  EXPECT_NE(Key(4), Key(8));
  EXPECT_NE(FrameCache::MakeSourceKey("/m/a.mov", {}, 4, 4, VideoSurfaceFormat::kBgra8, 7), Key());
  FrameCache cache;
  cache.SetBudgetBytes(1000);
  EXPECT_FALSE(cache.Put(0, CpuFrame(0, 1), nullptr));
  EXPECT_FALSE(cache.Get(0, 0));
  EXPECT_EQ(cache.GetStats().misses, 0u) << "key 0 counts nothing";
}

}  // namespace
