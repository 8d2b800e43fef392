#include "engine/frames/LayerPlacement.h"

#include <gtest/gtest.h>

namespace mt::engine {
namespace {

project::Motion DefaultMotion(int w, int h) {
  project::Motion m;
  m.CenterIn(w, h);
  return m;
}

project::MediaItem Media(int w, int h) {
  project::MediaItem media;
  media.width = w;
  media.height = h;
  return media;
}

constexpr PlacementSource kMedia{false, true};

TEST(PlaceVideoLayer, DefaultMotionAtFullAndHalfOutput) {
  const project::Motion m = DefaultMotion(1920, 1080);
  const project::MediaItem media = Media(1920, 1080);
  const LayerPlacement full = PlaceVideoLayer(m, media, 1920, 1080, 1920, 1080, 1920, 1080, 0, kMedia);
  EXPECT_EQ(full, (LayerPlacement{960, 540, 960, 540, 1, 1, 0}));
  const LayerPlacement half = PlaceVideoLayer(m, media, 1920, 1080, 1920, 1080, 960, 540, 0, kMedia);
  EXPECT_EQ(half, (LayerPlacement{480, 270, 960, 540, 0.5f, 0.5f, 0}));
}

TEST(PlaceVideoLayer, TurnedMediaFitsOnItsDisplayedSize) {
  project::Motion m = DefaultMotion(1920, 1080);
  m.scaleMode = project::ScaleMode::AspectFit;
  m.rotation = zk::ConstantCurve(5.0);
  project::MediaItem media = Media(1920, 1080);
  media.interpretation.rotation = project::MediaRotation::Clockwise90;
  const LayerPlacement p = PlaceVideoLayer(m, media, 1920, 1080, 1920, 1080, 1920, 1080, 0, kMedia);
  EXPECT_FLOAT_EQ(p.scaleX, 0.5625f);
  EXPECT_FLOAT_EQ(p.scaleY, 0.5625f);
  EXPECT_FLOAT_EQ(p.rotation, 95.0f);
}

TEST(PlaceVideoLayer, PixelAspectFallsBackAndIsClamped) {
  project::Motion m = DefaultMotion(1920, 1080);
  project::MediaItem media = Media(1440, 1080);
  media.pixelAspect = {4, 3};
  media.interpretation.pixelAspect = {0, 1};  // a zero part: the probed ratio
  EXPECT_NEAR(PlaceVideoLayer(m, media, 1440, 1080, 1920, 1080, 1920, 1080, 0, kMedia).scaleX, 4.0f / 3.0f, 1e-6f);
  media.interpretation.pixelAspect = {20, 1};
  EXPECT_FLOAT_EQ(PlaceVideoLayer(m, media, 1440, 1080, 1920, 1080, 1920, 1080, 0, kMedia).scaleX, 10.0f);
}

TEST(PlaceVideoLayer, ProxyFramesCoverTheFullSizeArea) {
  project::Motion m = DefaultMotion(1920, 1080);
  m.anchorX = zk::ConstantCurve(100.0);  // not the default motion
  m.anchorY = zk::ConstantCurve(200.0);
  project::MediaItem media = Media(1920, 1080);
  media.optimizedState = project::OptimizedMediaState::Ready;
  media.optimizedPath = "proxy.mov";
  const LayerPlacement p = PlaceVideoLayer(m, media, 960, 540, 1920, 1080, 1920, 1080, 0, kMedia);
  EXPECT_FLOAT_EQ(p.anchorX, 50.0f);
  EXPECT_FLOAT_EQ(p.anchorY, 100.0f);
  EXPECT_FLOAT_EQ(p.scaleX, 2.0f);
  media.optimizedPath.clear();
  const LayerPlacement plain = PlaceVideoLayer(m, media, 960, 540, 1920, 1080, 1920, 1080, 0, kMedia);
  EXPECT_FLOAT_EQ(plain.anchorX, 100.0f);
  EXPECT_FLOAT_EQ(plain.scaleX, 1.0f);
}

TEST(SnapVectorEdge, Ladder) {
  const std::pair<int, int> cases[] = {{-5, 1},      {1, 1},       {2, 32},      {33, 64},    {1920, 1920},
                                       {1921, 2048}, {7680, 7680}, {7681, 8192}, {9000, 8192}};
  for (const auto& [edge, snapped] : cases) EXPECT_EQ(SnapVectorEdge(edge), snapped) << edge;
}

TEST(VectorRasterTarget, SnapsTheLongestEdge) {
  project::Motion m = DefaultMotion(1920, 1080);
  m.scale = zk::ConstantCurve(310.0);
  const RasterSize size = VectorRasterTarget(m, Media(100, 50), 1920, 1080, 1920, 1080, 0);
  EXPECT_EQ(size, (RasterSize{384, 192}));
}

TEST(LayerConversionTarget, ReducesByLadderSteps) {
  const auto target = [](double scalePercent, int sw) {
    project::Motion m = DefaultMotion(1920, 1080);
    m.scale = zk::ConstantCurve(scalePercent);
    return LayerConversionTarget(m, Media(sw, 1080), sw, 1080, 1920, 1080, 1920, 1080, 0, kMedia).width;
  };
  EXPECT_EQ(target(60.0, 1919), 1438);
  EXPECT_EQ(target(80.0, 1919), 1919);
  EXPECT_EQ(target(120.0, 1919), 1919);
  EXPECT_EQ(target(10.0, 2), 2);
  project::Motion m;
  EXPECT_EQ(LayerConversionTarget(m, Media(0, 0), 0, 10, 10, 10, 10, 10, 0, kMedia), (RasterSize{0, 0}));
}

TEST(ComposeLayerPlacement, NestedInsideATurnedHost) {
  const LayerPlacement outer{100, 100, 50, 50, 2, 2, 90};
  const LayerPlacement inner{60, 50, 5, 6, 0.5f, 0.5f, 10};
  const LayerPlacement r = ComposeLayerPlacement(outer, inner);
  EXPECT_NEAR(r.positionX, 100.0f, 1e-4f);  // 20 pixels right turned to 20 down
  EXPECT_NEAR(r.positionY, 120.0f, 1e-4f);
  EXPECT_EQ(r.anchorX, 5.0f);
  EXPECT_EQ(r.scaleX, 1.0f);
  EXPECT_EQ(r.rotation, 100.0f);
  const LayerPlacement restated = RestatePlacementForSurface(inner, 100, 100, 50, 200);
  EXPECT_EQ(restated.anchorX, 2.5f);
  EXPECT_EQ(restated.anchorY, 12.0f);
  EXPECT_EQ(restated.scaleX, 1.0f);
  EXPECT_EQ(restated.scaleY, 0.25f);
  EXPECT_EQ(RestatePlacementForSurface(inner, 0, 100, 50, 200), inner);
}

TEST(ScaleTitleForOutput, MeasurementsFollowTheirAxis) {
  project::TitleText title;
  title.fontSize = 100.0;
  title.boxX = 200.0;
  title.boxY = 100.0;
  title.lineHeight = 1.4;
  const project::TitleText r = ScaleTitleForOutput(title, 1920, 1080, 960, 270);
  EXPECT_DOUBLE_EQ(r.fontSize, 25.0);  // the smaller of the two ratios
  EXPECT_DOUBLE_EQ(r.boxX, 100.0);
  EXPECT_DOUBLE_EQ(r.boxY, 25.0);
  EXPECT_DOUBLE_EQ(r.lineHeight, 1.4);
}

TEST(ApplyProgramOutputRotation, TurnsPositionsAndSize) {
  gfx::CompositeRequest request;
  request.width = 200;
  request.height = 100;
  request.layers.resize(1);
  request.layers[0].position = {150, 50};
  gfx::CompositeRequest turned = request;
  ApplyProgramOutputRotation(turned, -90);  // as 270
  EXPECT_EQ(turned.width, 100);
  EXPECT_EQ(turned.height, 200);
  EXPECT_EQ(turned.layers[0].position[0], 50.0f);
  EXPECT_EQ(turned.layers[0].position[1], 50.0f);
  EXPECT_EQ(turned.layers[0].rotationDegrees, 270.0f);
  gfx::CompositeRequest same = request;
  ApplyProgramOutputRotation(same, 45);
  EXPECT_EQ(same.width, 200);
  EXPECT_EQ(same.layers[0].position[0], 150.0f);
  ApplyProgramOutputRotation(same, 180);
  EXPECT_EQ(same.layers[0].position[0], 50.0f);
  EXPECT_EQ(same.layers[0].position[1], 50.0f);
}

}  // namespace
}  // namespace mt::engine
