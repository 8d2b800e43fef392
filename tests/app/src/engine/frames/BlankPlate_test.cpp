// Blank clips draw a cached plate of their colour, placed, faded and cropped
// like any clip; the plate is made again only when its colour or size changes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/frames/PlanRender.h"
#include "engine/frames/WorkerCaches.h"
#include "framework/platform/WorkerPool.h"
#include "project/exporting/ColorInfo.h"

namespace mt::engine {
namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

struct Device {
  Device() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

TEST(PlateContentHash, ChangesWithEveryComponentAndTheSize) {
  const std::array<float, 4> red{1.0f, 0.0f, 0.0f, 1.0f};
  const uint64_t base = PlateContentHash(red, 64, 48);
  EXPECT_EQ(PlateContentHash(red, 64, 48), base);
  EXPECT_EQ(PlateContentHash({1.0f, -0.0f, 0.0f, 1.0f}, 64, 48), base);  // -0 is 0
  struct Case {
    std::array<float, 4> rgba;
    int32_t w, h;
  };
  for (const Case& c : {Case{{0.5f, 0.0f, 0.0f, 1.0f}, 64, 48}, Case{{1.0f, 0.1f, 0.0f, 1.0f}, 64, 48},
                        Case{{1.0f, 0.0f, 0.1f, 1.0f}, 64, 48}, Case{{1.0f, 0.0f, 0.0f, 0.99f}, 64, 48},
                        Case{red, 65, 48}, Case{red, 64, 49}, Case{red, 48, 64}})
    EXPECT_NE(PlateContentHash(c.rgba, c.w, c.h), base) << c.rgba[0] << " " << c.rgba[3] << " " << c.w << "x" << c.h;
}

class BlankPlate : public ::testing::Test {
 protected:
  BlankPlate() { renderer.Configure(d.device, nullptr, nullptr, nullptr); }

  // A blank clip of `rgba` at `scale` percent and `opacity` percent, centred.
  ProgramFramePlan Plan(std::array<float, 4> rgba, double scale, double opacity) const {
    ProgramFramePlan plan;
    plan.canvasWidth = plan.outputWidth = kW;
    plan.canvasHeight = plan.outputHeight = kH;
    plan.outputTransfer = project::color_code::kTransferSrgb;
    ProgramVideoLayerPlan layer;
    layer.blank = true;
    layer.role = ProgramLayerRole::Generated;
    layer.fillColor = rgba;
    layer.clip.id = 9;
    layer.clip.kind = project::ClipKind::Blank;
    layer.clip.timelineDuration = 1000000000000;
    layer.clip.motion.CenterIn(kW, kH);
    layer.clip.motion.scale = zk::ConstantCurve(scale);
    layer.clip.opacity = zk::ConstantCurve(opacity);
    plan.layers.push_back(std::move(layer));
    return plan;
  }

  std::vector<uint8_t> Render(const ProgramFramePlan& plan) {
    PlanRenderRequest request;
    request.readBack = true;
    request.frameStamp = ++stamp;
    RenderedPlan got = renderer.Render(plan, request);
    EXPECT_TRUE(got.error.empty()) << got.error;
    std::vector<uint8_t> bgra;
    if (got.frame && got.frame->nativeBuffer) {
      EXPECT_TRUE(d.device->ReadBgra8(got.frame->nativeBuffer, kW, kH, &bgra));
    }
    return bgra;
  }

  Device d;
  PlanRenderer renderer;
  uint64_t stamp = 0;
};

int Red(const std::vector<uint8_t>& bgra, int x, int y) {
  return bgra[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4 + 2];
}

TEST_F(BlankPlate, IsPlacedAndFadedLikeAClip) {
  struct Case {
    double scale;
    double opacity;
    int centre;  // red of the middle pixel
    int corner;  // red of a corner pixel
  };
  const int half = static_cast<int>(std::lround(255.0 * (1.055 * std::pow(0.5, 1 / 2.4) - 0.055)));
  for (const Case& c : {Case{100, 100, 255, 255}, Case{50, 100, 255, 0}, Case{100, 50, half, half}}) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.opacity);
    const std::vector<uint8_t> bgra = Render(Plan({1.0f, 0.0f, 0.0f, 1.0f}, c.scale, c.opacity));
    ASSERT_EQ(bgra.size(), static_cast<size_t>(kW) * kH * 4);
    EXPECT_NEAR(Red(bgra, kW / 2, kH / 2), c.centre, 2);
    EXPECT_NEAR(Red(bgra, 1, 1), c.corner, 2);
    EXPECT_NEAR(Red(bgra, kW - 2, kH - 2), c.corner, 2);
  }
}

TEST_F(BlankPlate, IsMadeAgainOnlyWhenItsColourOrSizeChanges) {
  Render(Plan({1.0f, 0.0f, 0.0f, 1.0f}, 100, 100));
  EXPECT_EQ(renderer.PlateRasterizesForTest(), 1u);
  Render(Plan({1.0f, 0.0f, 0.0f, 1.0f}, 50, 70));  // placement and opacity are not the plate's
  EXPECT_EQ(renderer.PlateRasterizesForTest(), 1u);
  // Only the alpha changes: a new plate, drawn at half coverage.
  const std::vector<uint8_t> bgra = Render(Plan({1.0f, 0.0f, 0.0f, 0.5f}, 100, 100));
  EXPECT_EQ(renderer.PlateRasterizesForTest(), 2u);
  const int half = static_cast<int>(std::lround(255.0 * (1.055 * std::pow(0.5, 1 / 2.4) - 0.055)));
  EXPECT_NEAR(Red(bgra, kW / 2, kH / 2), half, 3);
  Render(Plan({1.0f, 0.0f, 0.0f, 0.5f}, 100, 100));
  EXPECT_EQ(renderer.PlateRasterizesForTest(), 2u);
  // A plate idle past the sweep's limit is made again.
  for (uint64_t i = 0; i < kSurfaceCacheIdleFrames + 2; ++i) renderer.Sweep(++stamp);
  Render(Plan({1.0f, 0.0f, 0.0f, 0.5f}, 100, 100));
  EXPECT_EQ(renderer.PlateRasterizesForTest(), 3u);
}

}  // namespace
}  // namespace mt::engine
