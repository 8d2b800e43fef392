#include "engine/frames/ProgramFramePlan.h"

#include <gtest/gtest.h>

#include <functional>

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
    plan.canvasWidth = c.baseW;
    plan.canvasHeight = c.baseH;
    plan.outputWidth = c.outW;
    plan.outputHeight = c.outH;
    ApplyProgramFrameOutputDivisor(plan, c.divisor);
    EXPECT_EQ(plan.outputWidth, c.w) << c.baseW << " / " << c.divisor;
    EXPECT_EQ(plan.outputHeight, c.h) << c.baseH << " / " << c.divisor;
  }
  auto nested = std::make_shared<ProgramFramePlan>();
  nested->canvasWidth = 3840;
  nested->canvasHeight = 2160;
  ProgramFramePlan host;
  host.canvasWidth = 1920;
  host.canvasHeight = 1080;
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
  nested.nestingClipId = 7;
  nested.nestedCanvasWidth = 3840;
  nested.nestedCanvasHeight = 2160;
  nested.nestedPlacement.scaleX = 0.4f;
  nested.nestedPlacement.scaleY = -0.4f;
  EXPECT_EQ(GeneratedRasterFor(nested, 1920, 1080, 1920, 1080), (GeneratedRaster{1920, 1080, 3840, 2160, 3840, 2160}));
  nested.nestedPlacement.scaleX = 10.0f;  // above every step: 4, limited to 8192 pixels
  EXPECT_EQ(GeneratedRasterFor(nested, 1920, 1080, 1920, 1080), (GeneratedRaster{8192, 4608, 3840, 2160, 3840, 2160}));
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

ProgramVideoLayerPlan VideoLayer() {
  ProgramVideoLayerPlan layer;
  layer.media.id = 1;
  layer.clip.id = 10;
  layer.clip.timelineDuration = 1000;
  layer.clip.motion.CenterIn(1920, 1080);
  return layer;
}

ProgramVideoLayerPlan TitleLayer() {
  ProgramVideoLayerPlan layer;
  layer.title = true;
  layer.role = ProgramLayerRole::Generated;
  return layer;
}

ProgramFramePlan PlanOf(std::vector<ProgramVideoLayerPlan> layers) {
  ProgramFramePlan plan;
  plan.canvasWidth = plan.outputWidth = 1920;
  plan.canvasHeight = plan.outputHeight = 1080;
  plan.layers = std::move(layers);
  return plan;
}

TEST(ClassifyProgramFrame, TableOfChanges) {
  struct Case {
    const char* name;
    std::function<void(ProgramFramePlan&)> change;
    int32_t expected;
  };
  const Case cases[] = {
      {"video under a title", [](ProgramFramePlan&) {}, 0},
      {"output turned", [](ProgramFramePlan& p) { p.outputRotationDegrees = 90; }, 2},
      {"output turned whole", [](ProgramFramePlan& p) { p.outputRotationDegrees = 720; }, 0},
      {"opacity keyed",
       [](ProgramFramePlan& p) { p.layers[0].clip.opacity.SetKey(0, 100.0, zk::Interpolation::Linear); }, 1},
      {"cropped", [](ProgramFramePlan& p) { p.layers[0].clip.crop.left = zk::ConstantCurve(5.0); }, 1},
      {"second video", [](ProgramFramePlan& p) { p.layers.push_back(VideoLayer()); }, 2},
      {"particle above",
       [](ProgramFramePlan& p) {
         ProgramVideoLayerPlan particle;
         particle.particle = true;
         p.layers.push_back(particle);
       },
       0},
      {"outer motion moved", [](ProgramFramePlan& p) { p.layers[0].nestedMotionIsDefault = false; }, 1},
      {"nested opacity nearly whole", [](ProgramFramePlan& p) { p.layers[0].nestedOpacity = 0.9995f; }, 0},
      {"nested opacity below", [](ProgramFramePlan& p) { p.layers[0].nestedOpacity = 0.998f; }, 1},
      {"transition opacity", [](ProgramFramePlan& p) { p.layers[0].transitionOpacity = 0.5f; }, 2},
      {"an issue", [](ProgramFramePlan& p) { p.layers[0].issue = ProgramFrameIssue{}; }, 2},
      {"moved", [](ProgramFramePlan& p) { p.layers[0].clip.motion.positionX = zk::ConstantCurve(3.0); }, 1},
      {"no layers", [](ProgramFramePlan& p) { p.layers.clear(); }, 2},
  };
  for (const Case& c : cases) {
    ProgramFramePlan plan = PlanOf({VideoLayer(), TitleLayer()});
    c.change(plan);
    EXPECT_EQ(ClassifyProgramFrame(plan), c.expected) << c.name;
  }
}

TEST(StripProgramOverlayLayers, RemovesOverlaysAndCopiesSharedNestedPlans) {
  ProgramFramePlan onlyOverlays = PlanOf({TitleLayer(), TitleLayer()});
  EXPECT_EQ(StripProgramOverlayLayers(onlyOverlays), 2);
  EXPECT_TRUE(onlyOverlays.layers.empty());

  auto shared = std::make_shared<const ProgramFramePlan>(PlanOf({VideoLayer(), TitleLayer()}));
  ProgramVideoLayerPlan nested = VideoLayer();
  nested.nestedPlan = shared;
  ProgramFramePlan a = PlanOf({nested, TitleLayer()});
  const ProgramFramePlan b = a;
  StripProgramOverlayLayers(a);
  ASSERT_EQ(a.layers.size(), 1u);
  EXPECT_EQ(a.layers[0].nestedPlan->layers.size(), 1u);
  EXPECT_EQ(b.layers[0].nestedPlan->layers.size(), 2u);
  EXPECT_EQ(shared->layers.size(), 2u);
}

TEST(OverlayOrder, RemainderAndMerge) {
  ProgramFramePlan empty = PlanOf({});
  EXPECT_FALSE(RemainderIgnoresTimelinePreview(empty));
  EXPECT_TRUE(OverlaysSitAboveRemainder(empty));
  EXPECT_FALSE(OverlaysSitAboveRemainder(PlanOf({VideoLayer(), TitleLayer(), VideoLayer()})));
  ProgramVideoLayerPlan particle;
  particle.particle = true;
  EXPECT_TRUE(OverlaysSitAboveRemainder(PlanOf({VideoLayer(), VideoLayer(), TitleLayer(), particle})));
  EXPECT_TRUE(RemainderIgnoresTimelinePreview(PlanOf({VideoLayer(), TitleLayer()})));  // class 0 is cheap
  EXPECT_FALSE(RemainderIgnoresTimelinePreview(PlanOf({VideoLayer(), VideoLayer()})));
  EXPECT_TRUE(RemainderIgnoresTimelinePreview(PlanOf({TitleLayer()})));

  ProgramFramePlan live = PlanOf({VideoLayer(), VideoLayer(), TitleLayer()});
  live.time = 77;
  live.toneMappingEnabled = true;
  ProgramFramePlan onto = PlanOf({});
  MergeLiveOverlaysOntoRemainder(onto, live);
  EXPECT_EQ(onto.layers.size(), 3u);
  EXPECT_EQ(onto.time, 77);

  ProgramVideoLayerPlan preview = VideoLayer();
  preview.clip.id = 99;
  preview.role = ProgramLayerRole::Nested;
  ProgramFramePlan segment = PlanOf({preview});
  MergeLiveOverlaysOntoRemainder(segment, live);
  ASSERT_EQ(segment.layers.size(), 2u);
  EXPECT_EQ(segment.layers[0].clip.id, 99u);
  EXPECT_EQ(segment.layers[0].role, ProgramLayerRole::Media);
  EXPECT_EQ(segment.layers[0].clip.motion.scaleMode, project::ScaleMode::Stretch);
  EXPECT_TRUE(segment.layers[1].title);
  EXPECT_EQ(segment.time, 77);
  EXPECT_TRUE(segment.toneMappingEnabled);
  EXPECT_EQ(segment.frameClass, 2);
}

}  // namespace
}  // namespace mt::engine
