// Graphic clips are drawn by the graphic rasterizer at the layer's scene time and
// placed like any generated picture; the picture is kept across frames while its
// content stays the same, and a graphic that cannot be drawn is dropped with its issue.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frames/PlanRender.h"
#include "engine/frames/WorkerCaches.h"
#include "framework/core/Time.h"
#include "framework/platform/WorkerPool.h"
#include "gfx/raster/GraphicRasterizer.h"
#include "project/exporting/ColorInfo.h"
#include "support/GraphicFixtures.h"

namespace mt::engine {
namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr uint64_t kClip = 21;

struct Device {
  Device() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

project::GraphicNode Rect(const char* id, double x, double y, double w, double h, const char* parent = "") {
  project::GraphicNode n = support::MakeGraphicNode(id, project::GraphicNodeKind::Rectangle, parent);
  n.transform.positionX = zk::ConstantCurve(x);
  n.transform.positionY = zk::ConstantCurve(y);
  n.shape.width = zk::ConstantCurve(w);
  n.shape.height = zk::ConstantCurve(h);
  n.fill.kind = project::GraphicPaintKind::Solid;
  n.fill.color.green = zk::ConstantCurve(0.0);
  n.fill.color.blue = zk::ConstantCurve(0.0);
  return n;
}

// A rectangle that slides right over the first second of the graphic.
project::GraphicNode SlidingRect() {
  project::GraphicNode n = Rect("slide", 16, 24, 20, 20);
  n.transform.positionX.SetKey(0, 16.0, zk::Interpolation::Linear);
  n.transform.positionX.SetKey(zk::kTicksPerSecond, 48.0, zk::Interpolation::Linear);
  return n;
}

class GraphicLayer : public ::testing::Test {
 protected:
  GraphicLayer() {
    renderer.Configure(d.device, nullptr, nullptr, nullptr);
    definition = support::ValidGraphicDefinition(7);
    definition.canvasWidth = kW;
    definition.canvasHeight = kH;
    definition.nodes = {Rect("box", 32, 24, 32, 24)};
  }

  ProgramFramePlan Plan(int64_t sceneTime, uint64_t definitionId = 7) const {
    ProgramFramePlan plan;
    plan.canvasWidth = plan.outputWidth = kW;
    plan.canvasHeight = plan.outputHeight = kH;
    plan.outputTransfer = project::color_code::kTransferSrgb;
    plan.graphicDefinitions = std::make_shared<const std::vector<project::GraphicDefinition>>(
        std::vector<project::GraphicDefinition>{definition});
    ProgramVideoLayerPlan layer;
    layer.graphic = true;
    layer.role = ProgramLayerRole::Generated;
    layer.sourceTime = sceneTime;
    layer.clip.id = kClip;
    layer.clip.kind = project::ClipKind::Graphic;
    layer.clip.timelineDuration = 5 * zk::kTicksPerSecond;
    layer.clip.MutableExtras().graphic.definitionId = definitionId;
    layer.clip.motion.CenterIn(kW, kH);
    plan.layers.push_back(std::move(layer));
    return plan;
  }

  RenderedPlan Render(const ProgramFramePlan& plan, std::vector<uint8_t>* bgra) {
    PlanRenderRequest request;
    request.readBack = true;
    request.frameStamp = ++stamp;
    RenderedPlan got = renderer.Render(plan, request);
    bgra->clear();
    if (got.frame && got.frame->nativeBuffer) {
      EXPECT_TRUE(d.device->ReadBgra8(got.frame->nativeBuffer, kW, kH, bgra));
    }
    renderer.Sweep(stamp);
    return got;
  }

  // The rasterizer's own picture of the same request, read back.
  std::vector<uint8_t> Reference(int64_t sceneTime) {
    gfx::GraphicRasterizer rasterizer;
    rasterizer.Configure(d.device);
    project::GraphicInstance instance;
    instance.definitionId = definition.id;
    gfx::GraphicRenderRequest request;
    request.width = kW;
    request.height = kH;
    request.time = sceneTime;
    request.quality = 1;
    request.definition = &definition;
    request.instance = &instance;
    const std::optional<gfx::GraphicSurface> surface = rasterizer.Rasterize(request);
    EXPECT_TRUE(surface) << rasterizer.LastError();
    std::vector<uint8_t> bgra;
    if (surface) {
      EXPECT_TRUE(d.device->ReadBgra8(surface->texture, surface->width, surface->height, &bgra));
    }
    return bgra;
  }

  // The largest difference of a colour channel; the program picture has nothing
  // beneath the graphic, so its premultiplied colours are what shows.
  static int ColourDistance(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
    return worst;
  }

  static int Red(const std::vector<uint8_t>& bgra, int x, int y) {
    return bgra[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4 + 2];
  }

  Device d;
  PlanRenderer renderer;
  project::GraphicDefinition definition;
  uint64_t stamp = 0;
};

TEST_F(GraphicLayer, ShowsTheRasterizersPictureWhereTheSlateUsedToBe) {
  definition.nodes = {Rect("box", 32, 24, 32, 24), SlidingRect()};
  for (const int64_t time : {int64_t{0}, zk::kTicksPerSecond / 2, zk::kTicksPerSecond}) {
    SCOPED_TRACE(time);
    std::vector<uint8_t> bgra;
    const RenderedPlan got = Render(Plan(time), &bgra);
    EXPECT_TRUE(got.error.empty()) << got.error;
    EXPECT_TRUE(got.issues.empty());
    ASSERT_EQ(bgra.size(), static_cast<size_t>(kW) * kH * 4);
    const std::vector<uint8_t> reference = Reference(time);
    ASSERT_EQ(reference.size(), bgra.size());
    EXPECT_LE(ColourDistance(bgra, reference), 2);
    EXPECT_GT(Red(bgra, kW / 2, kH / 2), 250) << "the box is drawn";
    EXPECT_LT(Red(bgra, 1, 1), 3) << "outside the shapes nothing is";
  }
  // The slide moved: the pictures of two times differ where it went.
  std::vector<uint8_t> early, late;
  Render(Plan(0), &early);
  Render(Plan(zk::kTicksPerSecond), &late);
  EXPECT_GT(Red(early, 8, 24), 250);
  EXPECT_LT(Red(late, 8, 24), 3);
}

TEST_F(GraphicLayer, AStillGraphicIsDrawnOnceAcrossFrames) {
  std::vector<uint8_t> first, again;
  Render(Plan(0), &first);
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 1u);
  EXPECT_EQ(renderer.GraphicSurfaceStats().entries, 1u);
  EXPECT_EQ(renderer.GraphicSurfaceStats().bytes, static_cast<uint64_t>(kW) * kH * 4);
  Render(Plan(0), &again);
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 1u) << "the kept picture is reused";
  EXPECT_EQ(again, first);
  // A new scene time, then a changed definition under the same id, draw again.
  Render(Plan(zk::kTicksPerSecond), &again);
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 2u);
  definition.nodes = {Rect("box", 16, 12, 8, 8)};
  Render(Plan(zk::kTicksPerSecond), &again);
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 3u);
  EXPECT_LT(Red(again, kW / 2, kH / 2), 3) << "the new content shows, not the kept picture";
  // Idle past the sweep's limit, the picture is released and drawn again.
  for (uint64_t i = 0; i < kSurfaceCacheIdleFrames + 2; ++i) renderer.Sweep(++stamp);
  EXPECT_EQ(renderer.GraphicSurfaceStats().entries, 0u);
  EXPECT_EQ(renderer.GraphicSurfaceStats().evictions, 1u);
  Render(Plan(zk::kTicksPerSecond), &again);
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 4u);
}

TEST_F(GraphicLayer, AGraphicThatCannotBeDrawnIsDroppedWithItsIssue) {
  // A shape cannot parent another node.
  definition.nodes = {Rect("s", 32, 24, 10, 10), Rect("r", 32, 24, 10, 10, "s")};
  std::wstring slateText;
  renderer.SetSlateRasterizer([&](const project::TitleText& title, int32_t width, int32_t height) {
    slateText = title.text;
    SlatePicture green;
    green.width = width;
    green.height = height;
    green.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < green.pixels.size(); i += 4) {
      green.pixels[i + 1] = 255;
      green.pixels[i + 3] = 255;
    }
    return std::optional<SlatePicture>(std::move(green));
  });
  std::vector<uint8_t> bgra;
  const RenderedPlan got = Render(Plan(0), &bgra);
  EXPECT_EQ(got.error, "A Graphic node has an invalid or forward parent.");
  ASSERT_EQ(got.issues.size(), 1u);
  const ProgramFrameIssue& issue = got.issues[0];
  EXPECT_EQ(issue.kind, ProgramFrameIssueKind::GraphicUnavailable);
  EXPECT_EQ(issue.clipId, kClip);
  EXPECT_EQ(issue.detail, "A Graphic node has an invalid or forward parent.");
  EXPECT_EQ(issue.title, L"Lower Third could not be drawn");
  EXPECT_EQ(issue.remedy, L"Check the Graphic's source assets and reduce its render size or complexity, then retry.");
  EXPECT_TRUE(slateText.empty()) << "no slate stands in for a failed graphic";
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 1u);
  EXPECT_EQ(renderer.GraphicSurfaceStats().bytes, 0u) << "nothing was kept of the failed drawing";
}

TEST_F(GraphicLayer, SlotsShowTheirDecodedMediaOrTheGraphicsStandIn) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the ffmpeg program is not installed (packages.txt lists it)";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("graphic-slot-" + std::to_string(static_cast<long long>(::getpid())));
  std::filesystem::create_directories(dir);
  const std::filesystem::path blue = dir / "blue.png";
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=blue:size=16x16 "
      "-frames:v 1 '" +
      blue.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg could not make the picture";
  definition.parameters = {support::MakeGraphicParameter("clip", project::GraphicParameterType::Media)};
  project::GraphicNode video = Rect("v", 32, 24, 32, 24);  // its red fill stands in for missing media
  video.kind = project::GraphicNodeKind::Video;
  video.video.parameterId = "clip";
  definition.nodes = {video};
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool missing;
    bool shown;
  };
  for (const Case& c : {Case{"decoded", blue, false, true}, Case{"marked missing", blue, true, false},
                        Case{"undecodable", dir / "absent.png", false, false}}) {
    SCOPED_TRACE(c.name);
    ProgramFramePlan plan = Plan(0);
    ProgramVideoLayerPlan::GraphicSlot slot;
    slot.slotId = "clip";
    slot.missing = c.missing;
    slot.media.id = 4;
    slot.media.path = c.path;
    slot.media.width = slot.media.height = 16;
    slot.media.videoStreams = 1;
    slot.media.stillImage = true;
    slot.media.duration = slot.media.videoDuration = 10 * zk::kTicksPerSecond;
    plan.layers[0].graphicSlots = {slot};
    std::vector<uint8_t> bgra;
    const RenderedPlan got = Render(plan, &bgra);
    EXPECT_TRUE(got.error.empty()) << got.error;
    ASSERT_EQ(bgra.size(), static_cast<size_t>(kW) * kH * 4);
    const size_t centre = (static_cast<size_t>(kH / 2) * kW + kW / 2) * 4;
    EXPECT_EQ(bgra[centre] > 200, c.shown) << "blue " << int(bgra[centre]);
    EXPECT_EQ(bgra[centre + 2] > 250, !c.shown) << "red " << int(bgra[centre + 2]);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(GraphicLayer, AMissingDefinitionDropsTheLayerWithAnError) {
  std::vector<uint8_t> bgra;
  const RenderedPlan got = Render(Plan(0, 99), &bgra);
  EXPECT_EQ(got.error, "The Graphic definition snapshot is missing from the render plan.");
  EXPECT_EQ(renderer.GraphicRasterizesForTest(), 0u);
  ProgramFramePlan noSnapshot = Plan(0);
  noSnapshot.graphicDefinitions.reset();
  EXPECT_EQ(Render(noSnapshot, &bgra).error, "The Graphic definition snapshot is missing from the render plan.");
}

}  // namespace
}  // namespace mt::engine
