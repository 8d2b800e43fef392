// Rendering a 50-node motion graphic at 1920x1080 through the Graphic rasterizer, per
// frame: cold (a new rasterizer, so every shape is drawn and uploaded), cached (the same
// frame again, every shape from the caches) and moving (the graphic slides by whole
// pixels each frame, which the shape caches still serve). Shapes go through processor
// coverage (argument 0) or the shape kernel (argument 1).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/core/Time.h"
#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/GraphicRasterizer.h"

namespace {

using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;
using mt::project::GraphicPaintKind;

GraphicNode Shape(int i, GraphicNodeKind kind, const char* parent) {
  GraphicNode n;
  n.id = "n" + std::to_string(i);
  n.parentId = parent;
  n.name = L"Node";
  n.kind = kind;
  n.transform.positionX = zk::ConstantCurve(120.0 + (i % 10) * 170.0);
  n.transform.positionY = zk::ConstantCurve(120.0 + (i / 10) * 200.0);
  n.transform.rotation = zk::ConstantCurve(i * 7.0);
  n.shape.width = zk::ConstantCurve(140.0 + (i % 3) * 20.0);
  n.shape.height = zk::ConstantCurve(90.0 + (i % 4) * 15.0);
  n.shape.cornerRadius = zk::ConstantCurve(i % 2 == 0 ? 18.0 : 0.0);
  n.fill.kind = i % 5 == 0 ? GraphicPaintKind::LinearGradient : GraphicPaintKind::Solid;
  n.fill.color.red = zk::ConstantCurve((i % 7) / 7.0);
  n.fill.stops.resize(2);
  n.fill.stops[1].offset = zk::ConstantCurve(1.0);
  n.fill.stops[1].color.blue = zk::ConstantCurve(0.2);
  if (i % 3 == 0) {
    n.stroke.enabled = true;
    n.stroke.width = zk::ConstantCurve(6.0);
    n.stroke.paint.kind = GraphicPaintKind::Solid;
    if (i % 6 == 0) n.stroke.dashPattern = {zk::ConstantCurve(20.0), zk::ConstantCurve(10.0)};
  }
  if (kind == GraphicNodeKind::Path) {
    mt::project::GraphicPathContour c;
    c.closed = true;
    c.startX = zk::ConstantCurve(-70.0);
    for (int k = 1; k <= 5; ++k) {
      const double a = k * 2.0 * M_PI / 5.0 * 2.0;
      mt::project::GraphicPathSegment s;
      s.endX = s.control2X = zk::ConstantCurve(-70.0 * std::cos(a));
      s.endY = s.control2Y = zk::ConstantCurve(70.0 * std::sin(a));
      s.control1X = zk::ConstantCurve(-50.0 * std::cos(a - 0.6));
      s.control1Y = zk::ConstantCurve(50.0 * std::sin(a - 0.6));
      c.segments.push_back(s);
    }
    n.path.contours.push_back(c);
    n.path.nonzeroFill = true;
  }
  return n;
}

mt::project::GraphicDefinition FiftyNodes() {
  mt::project::GraphicDefinition d;
  d.id = 1;
  d.presetId = "bench.fifty";
  d.sourceHash = std::string(64, 'a');
  d.name = L"Fifty";
  d.defaultDuration = 10 * zk::kTicksPerSecond;
  GraphicNode group;
  group.id = "g";
  group.name = L"Group";
  group.opacity = zk::ConstantCurve(80.0);
  GraphicNode slide;  // moves everything by 4 canvas pixels a frame
  slide.id = "slide";
  slide.name = L"Slide";
  slide.transform.positionX.SetKey(0, 0.0, zk::Interpolation::Linear);
  slide.transform.positionX.SetKey(zk::kTicksPerSecond, 100.0, zk::Interpolation::Linear);
  d.nodes.push_back(slide);
  group.parentId = "slide";
  d.nodes.push_back(group);
  const GraphicNodeKind kinds[3] = {GraphicNodeKind::Rectangle, GraphicNodeKind::Ellipse, GraphicNodeKind::Path};
  for (int i = 0; i < 48; ++i) d.nodes.push_back(Shape(i, kinds[i % 3], i < 24 ? "g" : "slide"));
  return d;
}

struct Rig {
  Rig() : pool(15), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {
    instance.definitionId = 1;
  }
  mt::gfx::GraphicRenderRequest Request(bool gpuShapes, int64_t time) const {
    mt::gfx::GraphicRenderRequest r;
    r.width = 1920;
    r.height = 1080;
    r.time = time;
    r.gpuShapes = gpuShapes;
    r.definition = &definition;
    r.instance = &instance;
    return r;
  }
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  mt::project::GraphicDefinition definition = FiftyNodes();
  mt::project::GraphicInstance instance;
};

// Waits for the picture so that the time covers every pass of the frame.
bool Finish(Rig& rig, mt::gfx::GraphicRasterizer& r, const mt::gfx::GraphicRenderRequest& request,
            benchmark::State& state) {
  auto surface = r.Rasterize(request);
  if (!surface) {
    state.SkipWithError(r.LastError().c_str());
    return false;
  }
  std::vector<uint8_t> pixels;
  rig.device->ReadBgra8(surface->texture, surface->width, surface->height, &pixels);
  benchmark::DoNotOptimize(pixels.data());
  return true;
}

void BM_FiftyNodeGraphicCold(benchmark::State& state) {
  Rig rig;
  const bool gpuShapes = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rasterizer = std::make_unique<mt::gfx::GraphicRasterizer>();
    rasterizer->Configure(rig.device);
    state.ResumeTiming();
    if (!Finish(rig, *rasterizer, rig.Request(gpuShapes, 0), state)) break;
  }
}

void BM_FiftyNodeGraphicCached(benchmark::State& state) {
  Rig rig;
  const bool gpuShapes = state.range(0) != 0;
  mt::gfx::GraphicRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  if (!Finish(rig, rasterizer, rig.Request(gpuShapes, 0), state)) return;
  for (auto _ : state) {
    if (!Finish(rig, rasterizer, rig.Request(gpuShapes, 0), state)) break;
  }
}

void BM_FiftyNodeGraphicMoving(benchmark::State& state) {
  Rig rig;
  const bool gpuShapes = state.range(0) != 0;
  mt::gfx::GraphicRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  const int64_t step = zk::kTicksPerSecond / 25;  // 4 canvas pixels, 4 output pixels
  int64_t frame = 0;
  for (auto _ : state) {
    if (!Finish(rig, rasterizer, rig.Request(gpuShapes, (frame++ % 25) * step), state)) break;
  }
}

}  // namespace

BENCHMARK(BM_FiftyNodeGraphicCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiftyNodeGraphicCached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiftyNodeGraphicMoving)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
