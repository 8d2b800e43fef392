#include "gfx/raster/GraphicShapeGpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "framework/platform/WorkerPool.h"
#include "gfx/raster/ShapeCoverage.h"

namespace {

using mt::gfx::Affine;
using mt::gfx::GpuShapeDraw;
using mt::gfx::GpuShapePlate;
using mt::gfx::GraphicShapeGpu;
using mt::gfx::PackedShape;
using mt::gfx::PackShape;
using mt::gfx::PointD;
using mt::gfx::ShapeRaster;
using mt::gfx::ToGpuDraw;
using zk::ui::GraphicsDevice;

struct Rig {
  explicit Rig(size_t threads = 4)
      : pool(threads), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<GraphicsDevice> device;

  std::vector<uint8_t> Read(const GpuShapePlate& plate) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(device->ReadBgra8(plate.texture, plate.width, plate.height, &out));
    return out;
  }
};

ShapeRaster Make(int kind, int w, int h, Affine m, double hw, double hh) {
  ShapeRaster r;
  r.kind = kind;
  r.transform = m;
  r.boxWidth = w;
  r.boxHeight = h;
  r.halfWidth = hw;
  r.halfHeight = hh;
  r.fill.kind = 1;
  r.fill.colour = {1, 0, 0, 1};
  return r;
}

std::vector<PointD> Star(double outer, double inner, int points) {
  std::vector<PointD> pts;
  for (int i = 0; i < points * 2; ++i) {
    const double a = i * M_PI / points - M_PI / 2;
    const double r = i % 2 == 0 ? outer : inner;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  pts.push_back(pts.front());
  return pts;
}

TEST(GraphicShapeGpuTest, PlateSidesAndTransformsOutsideTheLimitsAreRefused) {
  struct Case {
    int width;
    int height;
    double a;
    bool packs;
  };
  const Case cases[] = {
      {16384, 16384, 1, true}, {16385, 4, 1, false}, {0, 4, 1, false}, {4, 4, 0, false}, {4, 4, 1e-13, false}};
  for (const Case& c : cases) {
    ShapeRaster r = Make(2, c.width, c.height, Affine{c.a, 0, 0, 1, 2, 2}, 1, 1);
    PackedShape packed;
    EXPECT_EQ(PackShape(ToGpuDraw(r), packed), c.packs) << c.width << " x " << c.height << " a " << c.a;
  }
}

TEST(GraphicShapeGpuTest, GradientsOfMoreThanSixteenStopsAreRefused) {
  ShapeRaster r = Make(2, 8, 8, Affine{1, 0, 0, 1, 4, 4}, 3, 3);
  r.fill.kind = 2;
  for (int i = 0; i < 16; ++i) {
    r.fill.stopOffsets.push_back(i / 15.0);
    r.fill.stopColors.push_back({1, 1, 1, 1});
  }
  PackedShape packed;
  EXPECT_TRUE(PackShape(ToGpuDraw(r), packed));
  EXPECT_EQ(packed.shape.fillStopCount, 16u);
  r.fill.stopOffsets.push_back(1.0);
  r.fill.stopColors.push_back({1, 1, 1, 1});
  EXPECT_FALSE(PackShape(ToGpuDraw(r), packed));
}

TEST(GraphicShapeGpuTest, HugeCoordinatesPackWithBandIndicesInRange) {
  ShapeRaster r = Make(4, 8, 8, Affine{1, 0, 0, 1, 0, 0}, 0, 0);
  r.contours.push_back({{{0, -3e38}, {5, 3e38}, {1, 2}, {0, -3e38}}, true});
  PackedShape packed;
  ASSERT_TRUE(PackShape(ToGpuDraw(r), packed));
  const auto& c = packed.path;
  ASSERT_GT(c.bandCount, 0u);
  for (uint32_t b = 0; b < c.bandCount; ++b) {
    const uint32_t first = packed.words[c.bandOffset + b * 2];
    const uint32_t count = packed.words[c.bandOffset + b * 2 + 1];
    for (uint32_t i = 0; i < count; ++i) EXPECT_LT(packed.words[c.bandIndexOffset + first + i], 4u);
  }
}

TEST(GraphicShapeGpuTest, HorizontalOnlyPathsHaveNoFillButKeepTheirStroke) {
  ShapeRaster r = Make(4, 20, 10, Affine{1, 0, 0, 1, 0, 0}, 0, 0);
  r.contours.push_back({{{2, 5}, {18, 5}, {10, 5}}, false});
  r.strokeWidth = 2;
  r.stroke.kind = 1;
  r.stroke.colour = {0, 1, 0, 1};
  PackedShape packed;
  ASSERT_TRUE(PackShape(ToGpuDraw(r), packed));
  EXPECT_EQ(packed.path.bandCount, 0u);
  float c[4];
  mt::gfx::ShadeShapePixel(packed, 10, 5, c);
  EXPECT_EQ(c[1], 1.0f) << "stroke green";
  EXPECT_EQ(c[0], 0.0f) << "no red fill";
}

TEST(GraphicShapeGpuTest, SamplesAverageIntoPremultipliedPixels) {
  // The box's right edge at x = 4.5 covers two of the four samples of column 4.
  ShapeRaster half = Make(2, 8, 8, Affine{1, 0, 0, 1, 2.5, 4}, 2, 3);
  PackedShape packed;
  ASSERT_TRUE(PackShape(ToGpuDraw(half), packed));
  float c[4];
  mt::gfx::ShadeShapePixel(packed, 4, 4, c);
  EXPECT_FLOAT_EQ(c[3], 0.5f);
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  // Fill red on the left samples, stroke blue over the right ones: average colour, alpha 1.
  // Fill red on the left samples, a stroke about the edge at x = 5 over the right ones.
  ShapeRaster two = Make(2, 8, 8, Affine{1, 0, 0, 1, 3, 4}, 2, 3);
  two.strokeWidth = 0.6;
  two.stroke.kind = 1;
  two.stroke.colour = {0, 0, 1, 1};
  ASSERT_TRUE(PackShape(ToGpuDraw(two), packed));
  mt::gfx::ShadeShapePixel(packed, 4, 4, c);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  EXPECT_FLOAT_EQ(c[0], 0.5f);
  EXPECT_FLOAT_EQ(c[2], 0.5f);
}

TEST(GraphicShapeGpuTest, ARadialGradientWithoutRadiusPaintsItsFirstStop) {
  ShapeRaster r = Make(3, 16, 16, Affine{1, 0, 0, 1, 8, 8}, 7, 7);
  r.fill.kind = 3;
  r.fill.startX = r.fill.endX = 0.5;
  r.fill.startY = r.fill.endY = 0.5;
  r.fill.stopOffsets = {0, 1};
  r.fill.stopColors = {{0, 1, 0, 1}, {0, 0, 1, 1}};
  PackedShape packed;
  ASSERT_TRUE(PackShape(ToGpuDraw(r), packed));
  for (int x : {3, 8, 12}) {
    float c[4];
    mt::gfx::ShadeShapePixel(packed, x, 8, c);
    EXPECT_EQ(c[1], 1.0f);
    EXPECT_EQ(c[2], 0.0f);
  }
}

TEST(GraphicShapeGpuTest, TheTwoHundredthDrawSubmitsAndFlushWithNothingPendingSucceeds) {
  Rig rig;
  GraphicShapeGpu gpu;
  gpu.Configure(rig.device);
  EXPECT_TRUE(gpu.Flush());
  const GpuShapeDraw draw = ToGpuDraw(Make(2, 6, 6, Affine{1, 0, 0, 1, 3, 3}, 2, 2));
  std::vector<GpuShapePlate> plates;
  for (int i = 0; i < 199; ++i) plates.push_back(*gpu.Rasterize(draw));
  EXPECT_EQ(rig.Read(plates[0])[3 * 24 + 3 * 4 + 3], 0) << "recorded, not yet submitted";
  plates.push_back(*gpu.Rasterize(draw));
  EXPECT_EQ(rig.Read(plates[0])[3 * 24 + 3 * 4 + 3], 255) << "the 200th draw submitted the batch";
  EXPECT_EQ(gpu.Stats(), 200u);
  EXPECT_TRUE(gpu.Flush());
  gpu.ResetStats();
  EXPECT_EQ(gpu.Stats(), 0u);
}

TEST(GraphicShapeGpuTest, PlatesReturnToABoundedPoolAndAreReusedBySize) {
  Rig rig;
  GraphicShapeGpu gpu;
  gpu.Configure(rig.device);
  const GpuShapeDraw draw = ToGpuDraw(Make(2, 6, 6, Affine{1, 0, 0, 1, 3, 3}, 2, 2));
  std::vector<GpuShapePlate> plates;
  for (int i = 0; i < 65; ++i) plates.push_back(*gpu.Rasterize(draw));
  ASSERT_TRUE(gpu.Flush());
  for (auto& p : plates) rig.Read(p);
  zk::ui::Texture* kept = plates[0].texture;
  plates.clear();
  EXPECT_EQ(gpu.PooledPlatesForTesting(), 64u) << "the 65th plate is freed";
  const auto again = gpu.Rasterize(draw);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->texture, kept) << "the first free plate of that size comes back";
  ASSERT_TRUE(gpu.Flush());
  rig.Read(*again);

  Rig other;
  const auto held = gpu.Rasterize(draw);
  ASSERT_TRUE(gpu.Flush());
  rig.Read(*held);
  gpu.Configure(other.device);
  EXPECT_EQ(gpu.PooledPlatesForTesting(), 0u);
  std::optional<GpuShapePlate> released = held;
  released.reset();
  EXPECT_EQ(gpu.PooledPlatesForTesting(), 0u) << "a plate of the old device is freed, not pooled";
}

TEST(GraphicShapeGpuTest, FlushWithoutADeviceFailsWhenDrawsArePending) {
  GraphicShapeGpu gpu;
  EXPECT_FALSE(gpu.Rasterize(ToGpuDraw(Make(2, 6, 6, Affine{1, 0, 0, 1, 3, 3}, 2, 2))));
  EXPECT_TRUE(gpu.Flush());
}

TEST(GraphicShapeGpuTest, OneThreadAndFifteenGiveTheSameBytes) {
  ShapeRaster r = Make(4, 120, 120, Affine{1, 0, 0, 1, 60.3, 60.7}, 0, 0);
  r.contours.push_back({Star(55, 22, 5), true});
  r.strokeWidth = 3;
  r.stroke.kind = 1;
  r.stroke.colour = {1, 1, 1, 0.7f};
  const GpuShapeDraw draw = ToGpuDraw(r);
  std::vector<uint8_t> results[2];
  const size_t threads[2] = {1, 15};
  for (int i = 0; i < 2; ++i) {
    Rig rig(threads[i]);
    GraphicShapeGpu gpu;
    gpu.Configure(rig.device);
    const auto plate = gpu.Rasterize(draw);
    ASSERT_TRUE(plate);
    ASSERT_TRUE(gpu.Flush());
    results[i] = rig.Read(*plate);
  }
  EXPECT_EQ(results[0], results[1]);
}

// The kernel samples 2 × 2 per pixel, the processor coverage measures exact areas: interior
// pixels agree to rounding and edge pixels by at most the area one sample stands for plus
// rounding, 0.25 + 0.05 of full scale (77 of 255); over a shape the mean difference of a
// channel stays below 2 of 255.
TEST(GraphicShapeGpuTest, KernelAndProcessorCoverageAgreeWithinTolerance) {
  struct Case {
    const char* name;
    ShapeRaster raster;
  };
  std::vector<Case> cases;
  cases.push_back({"rectangle", Make(2, 64, 48, Affine{1, 0, 0, 1, 32.3, 24.6}, 25.2, 17.1)});
  ShapeRaster rounded = Make(2, 64, 64, Affine{1, 0, 0, 1, 32, 32}, 28, 20);
  rounded.cornerRadius = 9;
  rounded.strokeWidth = 3;
  rounded.stroke.kind = 1;
  rounded.stroke.colour = {0, 0, 1, 0.6f};
  cases.push_back({"rounded rectangle with stroke", rounded});
  const double c = std::cos(0.4), s = std::sin(0.4);
  cases.push_back({"rotated rectangle", Make(2, 80, 80, Affine{c, s, -s, c, 40, 40}, 30, 12)});
  ShapeRaster ellipse = Make(3, 70, 50, Affine{1, 0, 0, 1, 35, 25}, 30, 20);
  ellipse.fill.kind = 2;
  ellipse.fill.endX = 1;
  ellipse.fill.stopOffsets = {0, 1};
  ellipse.fill.stopColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  cases.push_back({"gradient ellipse", ellipse});
  ShapeRaster star = Make(4, 100, 100, Affine{1, 0, 0, 1, 50, 50}, 0, 0);
  star.contours.push_back({Star(45, 18, 5), true});
  cases.push_back({"star fill", star});
  ShapeRaster stroked = star;
  stroked.fill.kind = 0;
  stroked.strokeWidth = 4;
  stroked.join = mt::project::GraphicStrokeJoin::Round;
  stroked.stroke.kind = 1;
  stroked.stroke.colour = {1, 1, 0, 1};
  cases.push_back({"star stroke with round joins", stroked});
  ShapeRaster dashed = Make(2, 60, 60, Affine{1, 0, 0, 1, 30, 30}, 24, 24);
  dashed.strokeWidth = 3;
  dashed.stroke.kind = 1;
  dashed.stroke.colour = {1, 1, 1, 1};
  dashed.dashed = true;
  dashed.strokeContours.push_back({{{24, -24}, {24, 0}}, false, {0, 1}});
  dashed.strokeContours.push_back({{{-24, 24}, {-24, 24}}, false, {0, -1}});
  dashed.cap = mt::project::GraphicStrokeCap::Square;
  cases.push_back({"dashed rectangle with a dot", dashed});

  Rig rig;
  GraphicShapeGpu gpu;
  gpu.Configure(rig.device);
  for (const Case& k : cases) {
    const std::vector<uint8_t> cpu = mt::gfx::RasterizeShape(k.raster);
    const auto plate = gpu.Rasterize(ToGpuDraw(k.raster));
    ASSERT_TRUE(plate) << k.name;
    ASSERT_TRUE(gpu.Flush());
    const std::vector<uint8_t> kernel = rig.Read(*plate);
    ASSERT_EQ(cpu.size(), kernel.size()) << k.name;
    int worst = 0;
    double total = 0;
    size_t drawn = 0;
    for (size_t i = 0; i < cpu.size(); ++i) {
      const int d = std::abs(static_cast<int>(cpu[i]) - static_cast<int>(kernel[i]));
      worst = std::max(worst, d);
      total += d;
      if (i % 4 == 3 && cpu[i] != 0) ++drawn;
      if (d > 77)
        ADD_FAILURE() << k.name << " pixel " << (i / 4) % k.raster.boxWidth << "," << (i / 4) / k.raster.boxWidth
                      << " ch " << i % 4 << " cpu " << int(cpu[i]) << " kernel " << int(kernel[i]);
    }
    EXPECT_GT(drawn, 20u) << k.name << ": the shape is drawn";
    EXPECT_LE(worst, 77) << k.name;
    EXPECT_LT(total / static_cast<double>(cpu.size()), 2.0) << k.name;
  }
}

}  // namespace
