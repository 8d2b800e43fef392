#include "gfx/raster/GraphicRasterizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "framework/core/Hash.h"
#include "framework/core/Time.h"
#include "framework/platform/WorkerPool.h"
#include "support/GraphicFixtures.h"

namespace {

using mt::gfx::GraphicRasterizer;
using mt::gfx::GraphicRenderRequest;
using mt::gfx::GraphicSurface;
using mt::project::GraphicDefinition;
using mt::project::GraphicInstance;
using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;
using zk::ui::GraphicsDevice;

struct Rig {
  Rig() : pool(4), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(GraphicsDevice::CreateOn(gpu)) {
    instance.definitionId = 1;
    definition = support::ValidGraphicDefinition();
    rasterizer.Configure(device);
  }

  GraphicRenderRequest Request(int w, int h, bool gpuShapes = true) const {
    GraphicRenderRequest r;
    r.width = w;
    r.height = h;
    r.gpuShapes = gpuShapes;
    r.definition = &definition;
    r.instance = &instance;
    return r;
  }

  std::vector<uint8_t> Read(const GraphicSurface& s) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(device->ReadBgra8(s.texture, s.width, s.height, &out));
    return out;
  }

  std::vector<uint8_t> Render(int w, int h, bool gpuShapes = true) {
    auto surface = rasterizer.Rasterize(Request(w, h, gpuShapes));
    EXPECT_TRUE(surface) << rasterizer.LastError();
    return surface ? Read(*surface) : std::vector<uint8_t>{};
  }

  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<GraphicsDevice> device;
  GraphicDefinition definition;
  GraphicInstance instance;
  GraphicRasterizer rasterizer;
};

GraphicNode Rect(const char* id, double x, double y, double w, double h, const char* parent = "") {
  GraphicNode n = support::MakeGraphicNode(id, GraphicNodeKind::Rectangle, parent);
  n.transform.positionX = zk::ConstantCurve(x);
  n.transform.positionY = zk::ConstantCurve(y);
  n.shape.width = zk::ConstantCurve(w);
  n.shape.height = zk::ConstantCurve(h);
  n.fill.kind = mt::project::GraphicPaintKind::Solid;
  n.fill.color.green = zk::ConstantCurve(0.0);
  n.fill.color.blue = zk::ConstantCurve(0.0);
  return n;
}

GraphicNode Group(const char* id, double opacity, const char* parent = "") {
  GraphicNode n = support::MakeGraphicNode(id, GraphicNodeKind::Group, parent);
  n.opacity = zk::ConstantCurve(opacity);
  return n;
}

uint8_t Alpha(const std::vector<uint8_t>& p, int w, int x, int y) {
  return p[(static_cast<size_t>(y) * w + x) * 4 + 3];
}

TEST(GraphicRasterizerTest, IncompleteRequestsFail) {
  Rig rig;
  GraphicRasterizer unconfigured;
  EXPECT_FALSE(unconfigured.Rasterize(rig.Request(64, 64)));
  EXPECT_EQ(unconfigured.LastError(), "The Graphic render request is incomplete.");
  struct Case {
    const char* name;
    GraphicRenderRequest request;
  };
  GraphicRenderRequest noDefinition = rig.Request(64, 64);
  noDefinition.definition = nullptr;
  GraphicRenderRequest noInstance = rig.Request(64, 64);
  noInstance.instance = nullptr;
  const Case cases[] = {{"zero width", rig.Request(0, 1080)},
                        {"negative height", rig.Request(10, -1)},
                        {"no definition", noDefinition},
                        {"no instance", noInstance}};
  for (const Case& c : cases) {
    EXPECT_FALSE(rig.rasterizer.Rasterize(c.request)) << c.name;
    EXPECT_EQ(rig.rasterizer.LastError(), "The Graphic render request is incomplete.") << c.name;
  }
  rig.definition.nodes = {Rect("r", 960, 540, 200, 200)};
  EXPECT_TRUE(rig.rasterizer.Rasterize(rig.Request(64, 36)));
  EXPECT_TRUE(rig.rasterizer.LastError().empty()) << "a success clears the last error";
}

TEST(GraphicRasterizerTest, AHiddenGraphicIsTheSharedTransparentTextureWithoutACompositor) {
  Rig rig;
  GraphicNode hidden = Rect("r", 960, 540, 200, 200);
  hidden.visible = false;
  GraphicNode clear = Rect("c", 960, 540, 200, 200);
  clear.opacity = zk::ConstantCurve(0.0);
  rig.definition.nodes = {hidden, clear};
  const auto first = rig.rasterizer.Rasterize(rig.Request(32, 18));
  const auto second = rig.rasterizer.Rasterize(rig.Request(32, 18));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->texture, second->texture);
  EXPECT_EQ(rig.rasterizer.CompositeCalls(), 0u);
  for (uint8_t b : rig.Read(*first)) ASSERT_EQ(b, 0);
  const auto other = rig.rasterizer.Rasterize(rig.Request(16, 9));
  ASSERT_TRUE(other);
  EXPECT_NE(other->texture, first->texture) << "another size gets its own texture";
  EXPECT_EQ(first->matrix, 1);
  EXPECT_EQ(first->primaries, 2);
  EXPECT_EQ(first->bitDepth, 8);
}

TEST(GraphicRasterizerTest, FrameQuantizingRendersTheStartOfTheFrame) {
  Rig rig;
  GraphicNode moving = Rect("r", 0, 540, 200, 1080);
  moving.transform.positionX.SetKey(0, 0.0, zk::Interpolation::Linear);
  moving.transform.positionX.SetKey(zk::kTicksPerSecond, 1920.0, zk::Interpolation::Linear);
  rig.definition.nodes = {moving};
  rig.definition.frameRate = {25, 1};
  rig.definition.frameQuantize = true;
  const int64_t frame = zk::kTicksPerSecond / 25;
  GraphicRenderRequest inside = rig.Request(96, 54, false);
  inside.time = frame * 10 + frame / 2;
  GraphicRenderRequest start = inside;
  start.time = frame * 10;
  const auto a = rig.rasterizer.Rasterize(inside);
  ASSERT_TRUE(a);
  const auto pixelsA = rig.Read(*a);
  const auto b = rig.rasterizer.Rasterize(start);
  ASSERT_TRUE(b);
  EXPECT_EQ(pixelsA, rig.Read(*b));
  rig.definition.frameQuantize = false;
  const auto c = rig.rasterizer.Rasterize(inside);
  ASSERT_TRUE(c);
  EXPECT_NE(pixelsA, rig.Read(*c)) << "without quantizing the moment itself is drawn";
}

TEST(GraphicRasterizerTest, MalformedNodeListsAndUnsupportedFiltersFailWithTheirSentences) {
  Rig rig;
  GraphicNode groupFilter = Group("g", 100);
  groupFilter.filters.emplace_back();  // disabled still counts
  GraphicNode inner = Rect("r", 10, 10, 10, 10);
  inner.filters.emplace_back();
  inner.filters.back().kind = mt::project::GraphicFilterKind::InnerShadow;
  inner.filters.back().enabled = true;
  GraphicNode bevelOff = Rect("r", 10, 10, 10, 10);
  bevelOff.filters.emplace_back();
  bevelOff.filters.back().kind = mt::project::GraphicFilterKind::Bevel;
  GraphicNode dashes = Rect("r", 10, 10, 10, 10);
  dashes.stroke.enabled = true;
  dashes.stroke.width = zk::ConstantCurve(1.0);
  dashes.stroke.paint.kind = mt::project::GraphicPaintKind::Solid;
  dashes.stroke.dashPattern.assign(65538, zk::ConstantCurve(1.0));
  struct Case {
    const char* name;
    std::vector<GraphicNode> nodes;
    const char* message;
  };
  const Case cases[] = {
      {"a node before its parent group",
       {Rect("r", 10, 10, 10, 10, "g"), Group("g", 100)},
       "A Graphic node lost its parent group."},
      {"a parent that is a shape",
       {Rect("s", 10, 10, 10, 10), Rect("r", 10, 10, 10, 10, "s")},
       "A Graphic node lost its parent group."},
      {"a filter on a group", {groupFilter}, "Graphic group filters are not supported yet."},
      {"an enabled inner shadow", {inner}, "Inner shadow and bevel Graphic filters are not supported yet."},
      {"a disabled bevel", {bevelOff}, ""},
      {"dashes over the work limit", {dashes}, "The Graphic dashed stroke exceeds the contour work limit."},
  };
  for (const Case& c : cases) {
    const auto result = rig.rasterizer.RasterizeNodes(rig.Request(64, 64, false), c.nodes);
    EXPECT_EQ(result.has_value(), std::string(c.message).empty()) << c.name;
    EXPECT_EQ(rig.rasterizer.LastError(), c.message) << c.name;
  }
}

TEST(GraphicRasterizerTest, ShapesOutsideTheOutputCostOnlyTheirBounds) {
  Rig rig;
  rig.definition.nodes = {Rect("r", -500, -500, 100, 100)};
  ASSERT_TRUE(rig.rasterizer.Rasterize(rig.Request(64, 36)));
  const auto stats = rig.rasterizer.GetShapeRasterStats();
  EXPECT_EQ(stats.cpu_shapes + stats.gpu_shapes + stats.gpu_shape_hits, 0);
  EXPECT_EQ(rig.rasterizer.CachedShapeCount() + rig.rasterizer.CachedGpuShapeCount(), 0u);
}

TEST(GraphicRasterizerTest, WholePixelMovesHitTheShapeCaches) {
  for (bool gpuShapes : {true, false}) {
    Rig rig;
    rig.definition.nodes = {Rect("r", 10.25 * 20, 540, 300, 300)};  // 20 canvas units = 1 output pixel
    ASSERT_TRUE(rig.rasterizer.Rasterize(rig.Request(96, 54, gpuShapes)));
    rig.definition.nodes = {Rect("r", 11.25 * 20, 540, 300, 300)};
    const auto moved = rig.rasterizer.Rasterize(rig.Request(96, 54, gpuShapes));
    ASSERT_TRUE(moved);
    const auto stats = rig.rasterizer.GetShapeRasterStats();
    if (gpuShapes) {
      EXPECT_EQ(stats.gpu_shapes, 1);
      EXPECT_EQ(stats.gpu_shape_hits, 1);
      EXPECT_EQ(stats.cpu_shapes, 0);
    } else {
      EXPECT_EQ(stats.cpu_shapes, 1) << "the second render reused the uploaded texture";
      EXPECT_EQ(stats.gpu_shapes + stats.gpu_shape_hits, 0) << "no GPU counter moves";
      EXPECT_EQ(stats.shape_flush_us, 0);
    }
    const auto pixels = rig.Read(*moved);
    EXPECT_EQ(Alpha(pixels, 96, 2, 27), 0) << "the box now starts at x 3.75";
    EXPECT_EQ(Alpha(pixels, 96, 10, 27), 255) << "drawn at its new place";
    rig.rasterizer.ResetShapeRasterStats();
    EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().cpu_shapes + rig.rasterizer.GetShapeRasterStats().gpu_shapes, 0);
  }
}

TEST(GraphicRasterizerTest, GroupsAreIsolatedOnlyWhenTheirOpacityMustApplyAsAWhole) {
  Rig rig;
  // Output 96 × 54 is a twentieth of the canvas.
  const auto render = [&](std::vector<GraphicNode> nodes) {
    rig.rasterizer.ResetShapeRasterStats();
    rig.definition.nodes = std::move(nodes);
    return rig.Render(96, 54, false);
  };
  const auto one = render({Group("g", 50), Rect("a", 960, 540, 400, 400, "g")});
  EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().isolated_groups, 0);
  EXPECT_NEAR(Alpha(one, 96, 48, 27), 128, 1);
  const auto two = render({Group("g", 50), Rect("a", 900, 540, 400, 400, "g"), Rect("b", 1020, 540, 400, 400, "g")});
  EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().isolated_groups, 1);
  EXPECT_NEAR(Alpha(two, 96, 48, 27), 128, 1) << "the overlap is not darker: the group is drawn as a whole";
  GraphicNode screen = Group("g", 100);
  screen.blend = 2;
  render({screen, Rect("a", 960, 540, 400, 400, "g")});
  EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().isolated_groups, 1);
}

TEST(GraphicRasterizerTest, ALetterboxedCanvasIsCroppedToItself) {
  Rig rig;
  rig.definition.nodes = {Rect("big", 960, 540, 8000, 8000)};
  const auto fit = rig.Render(108, 108, false);
  // Scale 0.05625, offset (0, 23.625): the canvas covers rows 24 to 84.
  EXPECT_EQ(Alpha(fit, 108, 54, 10), 0);
  EXPECT_EQ(Alpha(fit, 108, 54, 54), 255);
  EXPECT_EQ(Alpha(fit, 108, 54, 100), 0);
  rig.definition.fit = mt::project::GraphicFitMode::Stretch;
  const auto stretch = rig.Render(108, 108, false);
  EXPECT_EQ(Alpha(stretch, 108, 54, 10), 255);
}

TEST(GraphicRasterizerTest, ConfiguringAnotherDeviceEmptiesTheShapeCaches) {
  Rig rig;
  rig.definition.nodes = {Rect("r", 960, 540, 300, 300), Rect("s", 400, 300, 200, 100)};
  ASSERT_TRUE(rig.rasterizer.Rasterize(rig.Request(96, 54, false)));
  ASSERT_TRUE(rig.rasterizer.Rasterize(rig.Request(96, 54, true)));
  EXPECT_EQ(rig.rasterizer.CachedShapeCount(), 2u);
  EXPECT_EQ(rig.rasterizer.CachedGpuShapeCount(), 2u);
  rig.rasterizer.Configure(rig.device);
  EXPECT_EQ(rig.rasterizer.CachedShapeCount(), 2u) << "the same device keeps them";
  rig.rasterizer.Configure(GraphicsDevice::CreateOn(rig.gpu));
  EXPECT_EQ(rig.rasterizer.CachedShapeCount(), 0u);
  EXPECT_EQ(rig.rasterizer.CachedGpuShapeCount(), 0u);
}

class FakeText : public mt::gfx::GraphicTextPlates {
 public:
  explicit FakeText(std::shared_ptr<zk::ui::GraphicsTexture> plate) : plate_(std::move(plate)) {}
  void Configure(std::shared_ptr<GraphicsDevice> device) override { configured = device != nullptr; }
  bool AppendTextLayers(const mt::gfx::GraphicTextPlateRequest& request, std::vector<mt::gfx::CompositeLayer>& layers,
                        std::string& error) override {
    lastOpacity = request.layer.opacity;
    lastX = request.transform.tx;
    if (request.node->text.text == L"fail") {
      error = "The text cannot be drawn.";
      return false;
    }
    mt::gfx::CompositeLayer layer = request.layer;
    layer.source = {plate_->NativeTexture(), plate_};
    layer.sourceWidth = plate_->width;
    layer.sourceHeight = plate_->height;
    layers.push_back(layer);
    return true;
  }
  bool configured = false;
  float lastOpacity = 0;
  double lastX = 0;

 private:
  std::shared_ptr<zk::ui::GraphicsTexture> plate_;
};

TEST(GraphicRasterizerTest, TextGoesThroughTheTextPlateProvider) {
  Rig rig;
  GraphicNode text = support::MakeGraphicNode("t", GraphicNodeKind::Text);
  text.text.text = L"Hello";
  text.opacity = zk::ConstantCurve(40.0);
  text.transform.positionX = zk::ConstantCurve(200.0);
  EXPECT_FALSE(rig.rasterizer.RasterizeNodes(rig.Request(96, 54), {text}));
  EXPECT_EQ(rig.rasterizer.LastError(), "Graphic text cannot be drawn, because this build has no title renderer.");

  const std::vector<uint8_t> white(4 * 4 * 4, 255);
  auto provider = std::make_unique<FakeText>(rig.device->CreateBgra8Texture(white.data(), 4, 4));
  FakeText* fake = provider.get();
  rig.rasterizer.SetTextPlates(std::move(provider));
  EXPECT_TRUE(fake->configured);
  const auto surface = rig.rasterizer.RasterizeNodes(rig.Request(96, 54), {text});
  ASSERT_TRUE(surface) << rig.rasterizer.LastError();
  EXPECT_FLOAT_EQ(fake->lastOpacity, 0.4f);
  EXPECT_DOUBLE_EQ(fake->lastX, 10.0) << "node units placed on the output";
  EXPECT_NEAR(Alpha(rig.Read(*surface), 96, 1, 1), 102, 1);
  text.text.text = L"fail";
  EXPECT_FALSE(rig.rasterizer.RasterizeNodes(rig.Request(96, 54), {text}));
  EXPECT_EQ(rig.rasterizer.LastError(), "The text cannot be drawn.");
}

TEST(GraphicRasterizerTest, VideoSlotsShowTheirPictureOrFallBackToThePlaceholder) {
  Rig rig;
  rig.definition.parameters = {support::MakeGraphicParameter("clip", mt::project::GraphicParameterType::Media)};
  GraphicNode slot = Rect("v", 960, 540, 960, 540);
  slot.kind = GraphicNodeKind::Video;
  slot.video.parameterId = "clip";
  std::vector<uint8_t> blue(8 * 8 * 4, 0);
  for (size_t i = 0; i < blue.size(); i += 4) blue[i] = blue[i + 3] = 255;
  auto picture = rig.device->CreateBgra8Texture(blue.data(), 8, 8);
  GraphicRenderRequest request = rig.Request(96, 54, false);
  mt::gfx::GraphicMediaFrame frame;
  frame.name = "clip";
  frame.texture = picture->NativeTexture();
  frame.owner = picture;
  frame.width = 8;
  frame.height = 8;
  request.mediaFrames = {frame};
  const auto filled = rig.rasterizer.RasterizeNodes(request, {slot});
  ASSERT_TRUE(filled) << rig.rasterizer.LastError();
  const auto pixels = rig.Read(*filled);
  const uint8_t* centre = &pixels[(27 * 96 + 48) * 4];
  EXPECT_GT(centre[0], 200) << "the picture's blue";
  EXPECT_EQ(centre[2], 0);
  slot.transform.skewX = zk::ConstantCurve(10.0);
  const auto skewed = rig.rasterizer.RasterizeNodes(request, {slot});
  ASSERT_TRUE(skewed) << "a refused slot is no failure";
  EXPECT_GE(rig.Read(*skewed)[(27 * 96 + 48) * 4 + 2], 250) << "the placeholder's red fill";
}

// Golden renders: the same small Graphic drawn through processor coverage and through
// the shape kernel, hashed. The road is deterministic, so any change to coverage, paints,
// the kernel or the composite shows here.
TEST(GraphicRasterizerTest, SmallRendersMatchTheirGoldenHashes) {
  Rig rig;
  GraphicNode ellipse = Rect("e", 700, 500, 900, 600);
  ellipse.kind = GraphicNodeKind::Ellipse;
  ellipse.fill.kind = mt::project::GraphicPaintKind::LinearGradient;
  ellipse.fill.stops.resize(2);
  ellipse.fill.stops[1].offset = zk::ConstantCurve(1.0);
  ellipse.fill.stops[1].color.red = zk::ConstantCurve(0.0);
  GraphicNode box = Rect("b", 1300, 600, 700, 500);
  box.shape.cornerRadius = zk::ConstantCurve(80.0);
  box.opacity = zk::ConstantCurve(70.0);
  box.stroke.enabled = true;
  box.stroke.width = zk::ConstantCurve(30.0);
  box.stroke.paint.kind = mt::project::GraphicPaintKind::Solid;
  box.stroke.dashPattern = {zk::ConstantCurve(120.0), zk::ConstantCurve(60.0)};
  rig.definition.nodes = {ellipse, box};
  const auto cpu = rig.Render(96, 54, false);
  const auto gpu = rig.Render(96, 54, true);
  const auto hash = [](const std::vector<uint8_t>& p) {
    return zk::XxHash64(std::string_view(reinterpret_cast<const char*>(p.data()), p.size()));
  };
  EXPECT_EQ(hash(cpu), 0x45a04d1e52d2f3dcull) << std::hex << hash(cpu);
  EXPECT_EQ(hash(gpu), 0x26d785bfbb7d5c88ull) << std::hex << hash(gpu);
  ASSERT_EQ(cpu.size(), gpu.size());
  double difference = 0;
  for (size_t i = 0; i < cpu.size(); ++i) difference += std::abs(static_cast<int>(cpu[i]) - static_cast<int>(gpu[i]));
  EXPECT_LT(difference / static_cast<double>(cpu.size()), 3.0) << "both roads draw the same Graphic";
  size_t drawn = 0;
  for (size_t i = 3; i < cpu.size(); i += 4) drawn += cpu[i] != 0;
  EXPECT_GT(drawn, 1000u);
}

}  // namespace

namespace {

TEST(GraphicRasterizerTest, SurfacesOverTheBudgetAreRetriedWithIsolationByEstimate) {
  Rig rig;
  rig.definition.canvasWidth = 4200;
  rig.definition.canvasHeight = 4000;
  // A group at half opacity over two rectangles in opposite corners: its surface would
  // span the whole 4200 × 4000 output, 16 bytes a pixel over the budget.
  rig.definition.nodes = {Group("g", 50), Rect("a", 10, 10, 20, 20, "g"), Rect("b", 4190, 3990, 20, 20, "g")};
  rig.rasterizer.ResetShapeRasterStats();
  const auto surface = rig.rasterizer.Rasterize(rig.Request(4200, 4000, false));
  ASSERT_TRUE(surface) << rig.rasterizer.LastError();
  const auto stats = rig.rasterizer.GetShapeRasterStats();
  EXPECT_EQ(stats.isolated_groups, 0) << "the failed attempt's count is rolled back";
  EXPECT_EQ(stats.flattened_groups, 1);
  const auto pixels = rig.Read(*surface);
  EXPECT_NEAR(Alpha(pixels, 4200, 10, 10), 128, 1) << "the flattened group's opacity reaches its child";

  // A 100 × 100 group in the same output is cropped to its box and fits.
  rig.definition.nodes = {Group("g", 50), Rect("a", 100, 100, 50, 50, "g"), Rect("b", 150, 150, 50, 50, "g")};
  rig.rasterizer.ResetShapeRasterStats();
  ASSERT_TRUE(rig.rasterizer.Rasterize(rig.Request(4200, 4000, false)));
  EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().isolated_groups, 1);
  EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().flattened_groups, 0);
}

}  // namespace

namespace {

TEST(GraphicRasterizerTest, AShapeTooLargeForAGroupSurfaceRetriesButNotAtTheTopLevel) {
  Rig rig;
  rig.definition.canvasWidth = 4200;
  rig.definition.canvasHeight = 4000;
  // 4200 × 4000 pixels at 16 bytes each exceed the budget inside a group's surface.
  const GraphicNode huge = Rect("huge", 2100, 2000, 4200, 4000, "g");
  GraphicNode top = huge;
  top.parentId.clear();
  struct Case {
    const char* name;
    std::vector<GraphicNode> nodes;
    int64_t isolated;
    int64_t flattened;
  };
  const Case cases[] = {
      {"inside an isolated group", {Group("g", 50), huge, Rect("b", 10, 10, 20, 20, "g")}, 0, 1},
      {"at the top level", {top, Rect("b", 10, 10, 20, 20)}, 0, 0},
  };
  for (const Case& c : cases) {
    rig.definition.nodes = c.nodes;
    rig.rasterizer.ResetShapeRasterStats();
    ASSERT_TRUE(rig.rasterizer.Rasterize(rig.Request(4200, 4000, false)))
        << c.name << ": " << rig.rasterizer.LastError();
    EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().isolated_groups, c.isolated) << c.name;
    EXPECT_EQ(rig.rasterizer.GetShapeRasterStats().flattened_groups, c.flattened) << c.name;
  }
}

}  // namespace
