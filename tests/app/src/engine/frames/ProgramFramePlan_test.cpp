#include "engine/frames/ProgramFramePlan.h"

#include <gtest/gtest.h>

namespace mt::engine {
namespace {

TEST(ApplyProgramFrameOutputDivisor, DividesTheBaseSizeAndCopiesNestedPlans) {
  struct Case {
    int32_t baseW, baseH, outW, outH, divisor, w, h;
  };
  const Case cases[] = {
      {1920, 1080, 480, 270, 0, 1920, 1080},  // 0 restores the base
      {1920, 1080, 480, 270, 1, 1920, 1080},  //
      {1920, 1080, 0, 0, 3, 640, 360},        //
      {1, 1, 1, 1, 4, 1, 1},                  // never below 1
      {0, 0, 1000, 500, 2, 500, 250},         // no base: the current output
      {1921, 1081, 0, 0, 2, 960, 540},        // truncated
  };
  for (const Case& c : cases) {
    ProgramFramePlan plan;
    plan.baseWidth = c.baseW;
    plan.baseHeight = c.baseH;
    plan.outputWidth = c.outW;
    plan.outputHeight = c.outH;
    ApplyProgramFrameOutputDivisor(plan, c.divisor);
    EXPECT_EQ(plan.outputWidth, c.w) << c.baseW << " / " << c.divisor;
    EXPECT_EQ(plan.outputHeight, c.h) << c.baseH << " / " << c.divisor;
  }
  auto nested = std::make_shared<ProgramFramePlan>();
  nested->baseWidth = 3840;
  nested->baseHeight = 2160;
  ProgramFramePlan host;
  host.baseWidth = 1920;
  host.baseHeight = 1080;
  host.layers.resize(2);
  host.layers[1].nestedPlan = nested;
  ApplyProgramFrameOutputDivisor(host, 2);
  ASSERT_NE(host.layers[1].nestedPlan, nested);
  EXPECT_EQ(host.layers[1].nestedPlan->outputWidth, 1920);
  EXPECT_EQ(nested->outputWidth, 0);  // the shared plan is left alone
}

TEST(GeneratedRasterFor, NestedLayersTakeAScaleStep) {
  ProgramVideoLayerPlan plain;
  EXPECT_EQ(GeneratedRasterFor(plain, 1920, 1080, 960, 540), (GeneratedRaster{960, 540, 1920, 1080, 0, 0}));
  EXPECT_EQ(GeneratedRasterFor(plain, 0, 1, 1, 0), (GeneratedRaster{1, 1, 1, 1, 0, 0}));
  ProgramVideoLayerPlan nested;
  nested.flattenedFromClipId = 7;
  nested.nestedCanvasWidth = 3840;
  nested.nestedCanvasHeight = 2160;
  nested.outerPlacement.scaleX = 0.4f;
  nested.outerPlacement.scaleY = -0.4f;
  EXPECT_EQ(GeneratedRasterFor(nested, 1920, 1080, 1920, 1080), (GeneratedRaster{1920, 1080, 3840, 2160, 3840, 2160}));
  nested.outerPlacement.scaleX = 10.0f;  // above every step: 4, limited to 8192 pixels
  EXPECT_EQ(GeneratedRasterFor(nested, 1920, 1080, 1920, 1080), (GeneratedRaster{8192, 4608, 3840, 2160, 3840, 2160}));
}

}  // namespace
}  // namespace mt::engine
