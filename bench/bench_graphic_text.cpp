// Graphic text per frame at 1920x1080 through the title text plate provider, fonts pinned
// as in the tests: a lower third of two lines drawn cold (a new rasterizer and provider,
// so the glyph checks and texture pools start empty) and warm; and a line whose words
// move, drawn interactively (argument 0: unit plates from the plate cache) or for a final
// render (argument 1: every plate drawn afresh).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Time.h"
#include "framework/platform/FontCatalog.h"
#include "framework/platform/WorkerPool.h"
#include "framework/platform/linux/FontconfigCatalog.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/GraphicRasterizer.h"
#include "gfx/raster/titles/TitleTextPlateProvider.h"
#include "support/PinnedFonts.h"

namespace {

using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;

GraphicNode Line(const char* id, std::wstring text, double y, double size) {
  GraphicNode n;
  n.id = id;
  n.name = L"Line";
  n.kind = GraphicNodeKind::Text;
  n.text.text = std::move(text);
  n.text.fontAssetId = "urbanist";
  n.text.size = zk::ConstantCurve(size);
  n.text.align = 0;
  n.text.pointText = true;
  n.fill.kind = mt::project::GraphicPaintKind::Solid;
  n.transform.positionX = zk::ConstantCurve(160.0);
  n.transform.positionY = zk::ConstantCurve(y);
  mt::project::GraphicFilter shadow;
  shadow.enabled = true;
  shadow.offsetY = zk::ConstantCurve(4.0);
  shadow.radius = zk::ConstantCurve(6.0);
  n.filters.push_back(shadow);
  return n;
}

mt::project::GraphicDefinition LowerThird() {
  mt::project::GraphicDefinition d;
  d.id = 1;
  d.presetId = "bench.lower-third";
  d.sourceHash = std::string(64, 'a');
  d.name = L"Lower Third";
  d.defaultDuration = 5 * zk::kTicksPerSecond;
  mt::project::GraphicFontAsset font;
  font.id = "urbanist";
  font.family = L"Urbanist";
  font.assetPath = "embedded://fonts/Urbanist";
  font.sha256 = std::string(64, 'a');
  font.licenseId = "OFL-1.1";
  font.copyright = "Copyright";
  font.sourceUrl = "https://fonts.example/urbanist";
  font.supportedScripts = {"Latn"};
  d.fonts.push_back(font);
  d.nodes.push_back(Line("name", L"Marguerite Okonkwo-Delacroix", 900.0, 72.0));
  d.nodes.push_back(Line("role", L"Director of Field Research, Northern Estuaries", 970.0, 40.0));
  return d;
}

// Every word of the text moves up while it fades in.
std::vector<mt::gfx::TextUnitProgramFrame> Words(const mt::project::GraphicDefinition&, const GraphicNode& node,
                                                 int64_t) {
  std::vector<mt::gfx::TextUnitProgramFrame> frames;
  const std::wstring& text = node.text.text;
  uint32_t begin = 0;
  for (uint32_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != L' ') continue;
    if (i > begin) {
      mt::gfx::TextUnitProgramFrame f;
      f.begin = begin;
      f.end = i;
      f.frame.offsetY = 0.01 * static_cast<double>(frames.size() + 1);
      f.frame.opacity = 0.5;
      frames.push_back(f);
    }
    begin = i + 1;
  }
  return frames;
}

struct Rig {
  Rig() : pool(15), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {
    zk::test::PinTestFonts();
    static const bool installed = [] {
      zk::platform::InstallFontCatalog(zk::platform::MakeFontconfigCatalog());
      return true;
    }();
    (void)installed;
    instance.definitionId = 1;
  }
  mt::gfx::GraphicRenderRequest Request(int32_t quality) const {
    mt::gfx::GraphicRenderRequest r;
    r.width = 1920;
    r.height = 1080;
    r.quality = quality;
    r.definition = &definition;
    r.instance = &instance;
    return r;
  }
  std::unique_ptr<mt::gfx::GraphicRasterizer> Rasterizer(bool movingWords) const {
    auto r = std::make_unique<mt::gfx::GraphicRasterizer>();
    r->Configure(device);
    r->SetTextPlates(mt::gfx::MakeTitleTextPlates(movingWords ? mt::gfx::TextUnitFrameSource(Words)
                                                              : mt::gfx::TextUnitFrameSource()));
    return r;
  }
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  mt::project::GraphicDefinition definition = LowerThird();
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

void BM_GraphicLowerThirdCold(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    state.PauseTiming();
    auto rasterizer = rig.Rasterizer(false);
    state.ResumeTiming();
    if (!Finish(rig, *rasterizer, rig.Request(0), state)) break;
  }
}

void BM_GraphicLowerThirdWarm(benchmark::State& state) {
  Rig rig;
  auto rasterizer = rig.Rasterizer(false);
  if (!Finish(rig, *rasterizer, rig.Request(0), state)) return;
  for (auto _ : state) {
    if (!Finish(rig, *rasterizer, rig.Request(0), state)) break;
  }
}

void BM_GraphicMovingWords(benchmark::State& state) {
  Rig rig;
  for (GraphicNode& node : rig.definition.nodes) node.text.program = mt::project::TitleUnitProgram{};
  auto rasterizer = rig.Rasterizer(true);
  const int32_t quality = static_cast<int32_t>(state.range(0));
  if (!Finish(rig, *rasterizer, rig.Request(quality), state)) return;
  for (auto _ : state) {
    if (!Finish(rig, *rasterizer, rig.Request(quality), state)) break;
  }
}

}  // namespace

BENCHMARK(BM_GraphicLowerThirdCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphicLowerThirdWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphicMovingWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
