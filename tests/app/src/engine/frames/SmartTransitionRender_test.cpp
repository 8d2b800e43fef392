// Smart transition layers in the render: the sides are rendered, handed to the
// transition renderer as inputs, and its picture fills the output; when the
// renderer fails, the fallback sides (or a cut at the midpoint) are drawn.
// Sides are flat primaries, which cross every colour conversion of the road
// exactly, so cuts and fallbacks are checked byte for byte.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/frames/PlanRender.h"
#include "framework/platform/WorkerPool.h"
#include "project/exporting/ColorInfo.h"

namespace mt::engine {
namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr std::array<float, 4> kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr std::array<float, 4> kBlue{0.0f, 0.0f, 1.0f, 1.0f};

struct Device {
  Device() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

// A side: one flat colour over its whole w x h output, planned in linear light.
std::shared_ptr<ProgramFramePlan> SidePlan(std::array<float, 4> colour, int32_t w = kW, int32_t h = kH) {
  auto plan = std::make_shared<ProgramFramePlan>();
  plan->canvasWidth = plan->outputWidth = w;
  plan->canvasHeight = plan->outputHeight = h;
  plan->outputTransfer = project::color_code::kTransferLinear;
  plan->intermediateOutput = true;
  plan->surfaceBitDepth = 16;
  ProgramVideoLayerPlan fill;
  fill.solid = true;
  fill.fillColor = colour;
  plan->layers.push_back(fill);
  return plan;
}

ProgramSmartTransitionPlan Transition(float progress) {
  ProgramSmartTransitionPlan smart;
  smart.packageId = "dissolve";
  smart.progress = progress;
  smart.time = 1000;
  smart.parameters = {100.0f};
  smart.packageSeed = 77;
  smart.outgoingPlan = SidePlan(kRed);
  smart.incomingPlan = SidePlan(kBlue);
  return smart;
}

ProgramFramePlan TopPlan(ProgramSmartTransitionPlan smart) {
  ProgramFramePlan plan;
  plan.canvasWidth = plan.outputWidth = kW;
  plan.canvasHeight = plan.outputHeight = kH;
  plan.outputTransfer = project::color_code::kTransferSrgb;
  ProgramVideoLayerPlan layer;
  layer.smartTransition = std::make_shared<ProgramSmartTransitionPlan>(std::move(smart));
  plan.layers.push_back(std::move(layer));
  return plan;
}

struct Rendered {
  RenderedPlan result;
  std::vector<uint8_t> bgra;
  std::array<int, 4> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]};  // RGBA
  }
};

class SmartTransitionRender : public ::testing::Test {
 protected:
  SmartTransitionRender() { renderer.Configure(d.device, nullptr, nullptr, nullptr); }

  Rendered Render(const ProgramFramePlan& plan) {
    PlanRenderRequest request;
    request.readBack = true;
    request.frameStamp = ++stamp;
    Rendered out;
    out.result = renderer.Render(plan, request);
    if (out.result.frame && out.result.frame->nativeBuffer) {
      EXPECT_TRUE(d.device->ReadBgra8(out.result.frame->nativeBuffer, kW, kH, &out.bgra));
    }
    return out;
  }

  // Makes the package's program fail with `text`.
  void FailPackage(const std::string& id, const std::string& text) {
    renderer.Transitions().SetProgram(id,
                                      [text](const gfx::TransitionRenderRequest&, gfx::VideoCompositor&,
                                             std::string* error) -> std::optional<gfx::TransitionPicture> {
                                        *error = text;
                                        return std::nullopt;
                                      });
  }

  Device d;
  PlanRenderer renderer;
  uint64_t stamp = 0;
};

void ExpectEverywhere(const Rendered& r, std::array<int, 4> rgba) {
  ASSERT_EQ(r.bgra.size(), static_cast<size_t>(kW) * kH * 4);
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}, {kW / 2, kH / 2}})
    EXPECT_EQ(r.At(x, y), rgba) << x << "," << y;
}

TEST_F(SmartTransitionRender, ThePackagesPictureFillsTheOutput) {
  // The stand-in program: red whole, blue over it at 0.25, in linear light.
  Rendered r = Render(TopPlan(Transition(0.25f)));
  ASSERT_TRUE(r.result.frame) << r.result.error;
  EXPECT_TRUE(r.result.error.empty()) << r.result.error;
  auto srgb = [](double linear) { return 255.0 * (1.055 * std::pow(linear, 1 / 2.4) - 0.055); };
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {kW / 2, kH / 2}}) {
    const auto px = r.At(x, y);
    EXPECT_NEAR(px[0], srgb(0.75), 2.0);
    EXPECT_EQ(px[1], 0);
    EXPECT_NEAR(px[2], srgb(0.25), 2.0);
    EXPECT_EQ(px[3], 255);
  }
}

TEST_F(SmartTransitionRender, AFailedPackageCutsAtTheMidpoint) {
  struct Case {
    float progress;
    std::array<int, 4> shown;
  };
  FailPackage("dissolve", "The program ran out of memory.");
  for (const Case& c : {Case{0.0f, {255, 0, 0, 255}}, Case{0.49f, {255, 0, 0, 255}}, Case{0.5f, {0, 0, 255, 255}},
                        Case{1.0f, {0, 0, 255, 255}}}) {
    SCOPED_TRACE(c.progress);
    Rendered r = Render(TopPlan(Transition(c.progress)));
    ASSERT_TRUE(r.result.frame);
    EXPECT_EQ(r.result.error, "Smart Transition dissolve: The program ran out of memory.");
    ExpectEverywhere(r, c.shown);
  }
}

TEST_F(SmartTransitionRender, EnabledFallbackSidesAloneAreDrawn) {
  FailPackage("dissolve", "No.");
  ProgramSmartTransitionPlan smart = Transition(0.2f);  // a cut would show the red side
  smart.incomingFallback = {true, 0.5f, 0, 1.0f};
  Rendered r = Render(TopPlan(smart));
  ASSERT_TRUE(r.result.frame);
  // Blue at half opacity over the black background, encoded in sRGB.
  const int half = static_cast<int>(std::lround(255.0 * (1.055 * std::pow(0.5, 1 / 2.4) - 0.055)));
  for (auto [x, y] : {std::pair{0, 0}, {kW / 2, kH / 2}}) {
    const auto px = r.At(x, y);
    EXPECT_EQ(px[0], 0);
    EXPECT_NEAR(px[2], half, 2);
  }
  // Both enabled: red whole, then blue over it whole.
  smart.outgoingFallback = {true, 1.0f, 0, 1.0f};
  smart.incomingFallback = {true, 1.0f, 0, 1.0f};
  ExpectEverywhere(Render(TopPlan(smart)), {0, 0, 255, 255});
}

TEST_F(SmartTransitionRender, InputsFollowTheSidesAndTheirSecondMoments) {
  std::vector<gfx::TransitionRenderRequest> seen;
  renderer.Transitions().SetProgram("dissolve", [&seen](const gfx::TransitionRenderRequest& request,
                                                        gfx::VideoCompositor& compositor, std::string* error) {
    seen.push_back(request);
    return gfx::RenderDissolveTransition(request, compositor, error);
  });
  using Side = gfx::TransitionInputSide;
  using Moment = gfx::TransitionInputMoment;

  // No second-moment plans: two inputs, the main pictures.
  ProgramSmartTransitionPlan smart = Transition(0.3f);
  ASSERT_TRUE(Render(TopPlan(smart)).result.frame);
  ASSERT_EQ(seen.size(), 1u);
  const gfx::TransitionRenderRequest& two = seen[0];
  EXPECT_EQ(two.packageId, "dissolve");
  EXPECT_EQ(two.parameters, std::vector<float>{100.0f});
  EXPECT_EQ(two.time, 1000);
  EXPECT_EQ(two.seed, 77u);
  EXPECT_NEAR(two.progress, 0.3, 1e-6);
  EXPECT_EQ(two.width, kW);
  EXPECT_EQ(two.height, kH);
  ASSERT_EQ(two.inputs.size(), 2u);
  EXPECT_EQ(two.inputs[0].side, Side::Outgoing);
  EXPECT_EQ(two.inputs[1].side, Side::Incoming);
  for (const auto& in : two.inputs) {
    EXPECT_EQ(in.moment, Moment::Main);
    EXPECT_EQ(in.transfer, gfx::CompositeTransfer::Linear);
    EXPECT_TRUE(in.last);
    EXPECT_EQ(in.width, kW);
  }

  // Second moments planned as the main plans themselves: four inputs, the
  // second ones the very pictures of the first (each side rendered once).
  smart.outgoingInputPlan = smart.outgoingPlan;
  smart.incomingInputPlan = smart.incomingPlan;
  smart.outgoingInput = {0, 2, 0.25};
  smart.incomingInput = {1, 1, 0.0};
  ASSERT_TRUE(Render(TopPlan(smart)).result.frame);
  ASSERT_EQ(seen.size(), 2u);
  const gfx::TransitionRenderRequest& four = seen[1];
  ASSERT_EQ(four.inputs.size(), 4u);
  EXPECT_EQ(four.inputs[2].side, Side::Outgoing);
  EXPECT_EQ(four.inputs[2].moment, Moment::Position);
  EXPECT_DOUBLE_EQ(four.inputs[2].position, 0.25);
  EXPECT_EQ(four.inputs[2].picture.texture, four.inputs[0].picture.texture);
  EXPECT_EQ(four.inputs[3].side, Side::Incoming);
  EXPECT_EQ(four.inputs[3].moment, Moment::Boundary);
  EXPECT_EQ(four.inputs[3].picture.texture, four.inputs[1].picture.texture);

  // A second moment of its own is rendered apart from the main picture.
  smart.outgoingInputPlan = SidePlan(kBlue);
  ASSERT_TRUE(Render(TopPlan(smart)).result.frame);
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_EQ(seen[2].inputs.size(), 4u);
  EXPECT_NE(seen[2].inputs[2].picture.texture, seen[2].inputs[0].picture.texture);

  // A side without a plan leaves its input out.
  smart = Transition(0.3f);
  smart.outgoingPlan.reset();
  ASSERT_TRUE(Render(TopPlan(smart)).result.frame);
  ASSERT_EQ(seen.size(), 4u);
  ASSERT_EQ(seen[3].inputs.size(), 1u);
  EXPECT_EQ(seen[3].inputs[0].side, Side::Incoming);
}

TEST_F(SmartTransitionRender, ASideRendersWithItsOwnSettingsAndSaysSo) {
  std::vector<gfx::TransitionRenderRequest> seen;
  renderer.Transitions().SetProgram("dissolve", [&seen](const gfx::TransitionRenderRequest& request,
                                                        gfx::VideoCompositor& compositor, std::string* error) {
    seen.push_back(request);
    return gfx::RenderDissolveTransition(request, compositor, error);
  });
  ProgramSmartTransitionPlan smart = Transition(0.0f);
  smart.outgoingPlan->outputTransfer = project::color_code::kTransferSrgb;
  smart.outgoingPlan->surfaceBitDepth = 8;
  Rendered r = Render(TopPlan(smart));
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].inputs.size(), 2u);
  EXPECT_EQ(seen[0].inputs[0].transfer, gfx::CompositeTransfer::Srgb);
  EXPECT_EQ(seen[0].inputs[1].transfer, gfx::CompositeTransfer::Linear);
  ExpectEverywhere(r, {255, 0, 0, 255});  // read as what it holds: red stays red
}

TEST_F(SmartTransitionRender, AnUnknownPackageDrawsNothingAndSaysNothing) {
  ProgramSmartTransitionPlan smart = Transition(0.5f);
  smart.packageId = "noSuchPackage";
  Rendered r = Render(TopPlan(smart));
  EXPECT_FALSE(r.result.frame);
  EXPECT_TRUE(r.result.error.empty()) << r.result.error;
  EXPECT_TRUE(r.result.issues.empty());
  // Each frame's sweep steps the transition renderer's residency once.
  renderer.Sweep(stamp);
  renderer.Sweep(stamp + 1);
  EXPECT_EQ(renderer.Transitions().ResidencyStepsForTest(), 2u);
}

TEST_F(SmartTransitionRender, ASideOfAnotherShapeIsStretchedOverTheOutput) {
  FailPackage("dissolve", "No.");
  ProgramSmartTransitionPlan smart = Transition(0.0f);
  smart.outgoingPlan = SidePlan(kRed, 16, 40);  // tall and narrow
  ExpectEverywhere(Render(TopPlan(smart)), {255, 0, 0, 255});

  media::VideoFrame picture;
  picture.width = 16;
  picture.height = 40;
  picture.color.transfer = project::color_code::kTransferLinear;
  picture.color.primaries = project::color_code::kPrimariesBt709;
  const gfx::CompositeLayer layer = BuildTransitionLayer(picture, 1920, 1080);
  EXPECT_EQ(layer.position, (std::array<float, 2>{960.0f, 540.0f}));
  EXPECT_EQ(layer.anchor, (std::array<float, 2>{8.0f, 20.0f}));
  EXPECT_EQ(layer.scale, (std::array<float, 2>{120.0f, 27.0f}));
  EXPECT_EQ(layer.sourceTransfer, gfx::CompositeTransfer::Linear);
  EXPECT_EQ(layer.opacity, 1.0f);
}

}  // namespace
}  // namespace mt::engine
