#include "gfx/raster/ShapeCache.h"

#include <gtest/gtest.h>

namespace {

using mt::gfx::ShapeCache;
using mt::gfx::ShapeCacheCost;
using mt::gfx::ShapeRaster;

ShapeRaster Shape(int i, int side = 10) {
  ShapeRaster r;
  r.kind = 2;
  r.halfWidth = i;
  r.boxWidth = side;
  r.boxHeight = side;
  return r;
}

std::vector<int> Order(const ShapeCache<int>& cache) {
  std::vector<int> ids;
  for (const auto& e : cache.Entries()) ids.push_back(e.value);
  return ids;
}

TEST(ShapeCacheTest, TheThirtyThirdShapeEvictsTheOldest) {
  ShapeCache<int> cache;
  for (int i = 0; i < 33; ++i) cache.Keep(Shape(i), i, true);
  EXPECT_EQ(cache.Size(), 32u);
  EXPECT_EQ(cache.Find(Shape(0)), nullptr);
  ASSERT_NE(cache.Find(Shape(1)), nullptr);
}

TEST(ShapeCacheTest, AHitExchangesWithTheNewestSoTheFormerNewestGoesNext) {
  ShapeCache<int> cache;
  for (int i = 0; i < 32; ++i) cache.Keep(Shape(i), i, true);
  ASSERT_NE(cache.Find(Shape(0)), nullptr);
  EXPECT_EQ(Order(cache).front(), 31) << "the newest took the hit's old place";
  EXPECT_EQ(Order(cache).back(), 0);
  cache.Keep(Shape(99), 99, true);
  EXPECT_EQ(cache.Find(Shape(31)), nullptr) << "the entry that had been newest is evicted";
  EXPECT_NE(cache.Find(Shape(0)), nullptr);
}

TEST(ShapeCacheTest, OversizedShapesAreNeverKeptAndBytesBoundTheCache) {
  ShapeCache<int> cache;
  cache.Keep(Shape(1, 4096), 1, true);
  EXPECT_EQ(cache.Size(), 0u) << "64 MiB of pixels is above the limit";
  cache.Keep(Shape(2, 2048), 2, true);  // 16 MiB each
  cache.Keep(Shape(3, 2048), 3, true);
  cache.Keep(Shape(4, 2048), 4, true);
  EXPECT_EQ(cache.Size(), 2u) << "three of 16 MiB pass 48 MiB";
  EXPECT_EQ(cache.TotalCost(), 2 * ShapeCacheCost(Shape(0, 2048)));
  cache.Keep(Shape(5), 5, false);
  EXPECT_EQ(cache.Find(Shape(5)), nullptr) << "an empty value is not kept";
}

TEST(ShapeCacheTest, CostCountsPointsPiecesPixelsAndStops) {
  ShapeRaster r = Shape(0, 2);
  r.contours.push_back({{{0, 0}, {1, 1}, {2, 2}}, true});
  r.strokeContours.push_back({{{0, 0}, {1, 0}}, false, {}});
  r.fill.stopOffsets = {0, 1};
  r.fill.stopColors = {{}, {}};
  EXPECT_EQ(ShapeCacheCost(r), 392u + 32 + 48 + 16 * 5 + 16 + 8 * 2 + 16 * 2);
}

TEST(ShapeCacheTest, RecordsDifferingInAStopColourOrSubPixelPositionAreSeparate) {
  ShapeCache<int> cache;
  ShapeRaster a = Shape(1);
  a.fill.kind = 2;
  a.fill.stopOffsets = {0};
  a.fill.stopColors = {{1, 0, 0, 1}};
  ShapeRaster b = a;
  b.fill.stopColors[0].g = 0.5f;
  ShapeRaster c = a;
  c.transform.tx = 0.25;
  cache.Keep(a, 1, true);
  EXPECT_EQ(cache.Find(b), nullptr);
  EXPECT_EQ(cache.Find(c), nullptr);
  EXPECT_NE(cache.Find(a), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
  EXPECT_EQ(cache.TotalCost(), 0u);
}

}  // namespace
