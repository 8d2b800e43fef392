// Plan rendering gives the same bytes whatever the number of worker threads
// the graphics device runs on.

#include "engine/frames/PlanRender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/platform/WorkerPool.h"
#include "project/exporting/ColorInfo.h"

namespace mt::engine {
namespace {

constexpr int32_t kW = 96;
constexpr int32_t kH = 54;

ProgramVideoLayerPlan Blank(uint64_t id, std::array<float, 4> rgba, double x, double y, double scale, double rotation,
                            double opacity) {
  ProgramVideoLayerPlan layer;
  layer.blank = true;
  layer.role = ProgramLayerRole::Generated;
  layer.fillColor = rgba;
  layer.clip.id = id;
  layer.clip.kind = project::ClipKind::Blank;
  layer.clip.timelineDuration = 1000000000000;
  layer.clip.motion.CenterIn(kW, kH);
  layer.clip.motion.positionX = zk::ConstantCurve(x);
  layer.clip.motion.positionY = zk::ConstantCurve(y);
  layer.clip.motion.scale = zk::ConstantCurve(scale);
  layer.clip.motion.rotation = zk::ConstantCurve(rotation);
  layer.clip.opacity = zk::ConstantCurve(opacity);
  return layer;
}

// Plates turned, scaled and faded over one another, a blend mode, a crop, a
// fill revealed by a wipe, a nested plan and a smart transition.
ProgramFramePlan Composite() {
  ProgramFramePlan plan;
  plan.canvasWidth = plan.outputWidth = kW;
  plan.canvasHeight = plan.outputHeight = kH;
  plan.outputTransfer = project::color_code::kTransferSrgb;
  plan.layers.push_back(Blank(1, {0.2f, 0.4f, 0.9f, 1.0f}, 48, 27, 100, 0, 100));
  plan.layers.push_back(Blank(2, {0.9f, 0.8f, 0.1f, 0.7f}, 30, 20, 45, 17.5, 80));
  ProgramVideoLayerPlan screen = Blank(3, {0.1f, 0.9f, 0.3f, 1.0f}, 70, 35, 60, -33, 65);
  screen.clip.blendMode = project::BlendMode::Screen;
  screen.clip.crop.left = zk::ConstantCurve(12.5);
  plan.layers.push_back(screen);
  ProgramVideoLayerPlan wipe;
  wipe.solid = true;
  wipe.fillColor = {1.0f, 0.0f, 0.5f, 0.5f};
  wipe.revealMode = 1;
  wipe.revealAmount = 0.37f;
  plan.layers.push_back(wipe);

  auto inner = std::make_shared<ProgramFramePlan>(plan);
  inner->layers.resize(2);
  ProgramVideoLayerPlan nested = Blank(4, {0, 0, 0, 0}, 60, 30, 40, 10, 90);
  nested.blank = false;
  nested.role = ProgramLayerRole::Nested;
  nested.nestedPlan = inner;
  plan.layers.push_back(nested);

  auto smart = std::make_shared<ProgramSmartTransitionPlan>();
  smart->packageId = "dissolve";
  smart->progress = 0.3f;
  smart->outgoingPlan = std::make_shared<ProgramFramePlan>(*inner);
  smart->outgoingPlan->outputTransfer = project::color_code::kTransferLinear;
  smart->incomingPlan = std::make_shared<ProgramFramePlan>(plan);
  smart->incomingPlan->layers.resize(3);
  smart->incomingPlan->outputTransfer = project::color_code::kTransferLinear;
  ProgramVideoLayerPlan transition;
  transition.smartTransition = smart;
  ProgramFramePlan top = plan;
  top.layers.push_back(transition);
  top.layers.push_back(Blank(5, {1.0f, 1.0f, 1.0f, 1.0f}, 10, 44, 20, 45, 50));
  return top;
}

std::vector<uint8_t> RenderOn(size_t threads) {
  zk::platform::WorkerPool pool(threads);
  auto gpu = std::make_shared<zk::ui::GpuDevice>(pool);
  auto device = zk::ui::GraphicsDevice::CreateOn(gpu);
  PlanRenderer renderer;
  renderer.Configure(device, nullptr, nullptr, nullptr);
  PlanRenderRequest request;
  request.readBack = true;
  request.frameStamp = 1;
  RenderedPlan got = renderer.Render(Composite(), request);
  EXPECT_TRUE(got.error.empty()) << got.error;
  std::vector<uint8_t> bgra;
  if (got.frame && got.frame->nativeBuffer) {
    EXPECT_TRUE(device->ReadBgra8(got.frame->nativeBuffer, kW, kH, &bgra));
  }
  return bgra;
}

TEST(PlanRender, OneThreadAndFifteenGiveTheSameBytes) {
  const std::vector<uint8_t> one = RenderOn(1);
  ASSERT_EQ(one.size(), static_cast<size_t>(kW) * kH * 4);
  // Not a flat picture: the layers left their marks.
  size_t distinct = 0;
  for (size_t i = 4; i < one.size(); i += 4) distinct += std::memcmp(&one[i], &one[i - 4], 4) != 0;
  EXPECT_GT(distinct, 100u);
  EXPECT_EQ(RenderOn(15), one);
}

TEST(PlanRender, TheOutputLastsAThirtiethOfASecondAtThePlanTime) {
  zk::platform::WorkerPool pool(2);
  auto device = zk::ui::GraphicsDevice::CreateOn(std::make_shared<zk::ui::GpuDevice>(pool));
  PlanRenderer renderer;
  renderer.Configure(device, nullptr, nullptr, nullptr);
  for (const zk::Rational rate : {zk::Rational{24, 1}, zk::Rational{60000, 1001}}) {
    ProgramFramePlan plan = Composite();
    plan.frameRate = rate;
    plan.time = 123456789;
    PlanRenderRequest request;
    request.frameStamp = 1;
    RenderedPlan got = renderer.Render(plan, request);
    ASSERT_TRUE(got.frame) << got.error;
    EXPECT_EQ(got.frame->pts, 123456789);
    EXPECT_EQ(got.frame->duration, 254016000000 / 30);
  }
}

}  // namespace
}  // namespace mt::engine
