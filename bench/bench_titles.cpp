// Titles per frame at 1920x1080: a lower third (one line with a plate and a soft
// shadow) and a full-frame title (six centred lines of 96-pixel text with an outline),
// each cold (a new rasterizer: empty glyph caches and texture pools) and cached (the same
// rasterizer frame after frame, as a program frame worker keeps it). A frame ends when
// its texture has been written. Beside each, the ffmpeg program draws the same text with
// the same font file through its drawtext filter over a transparent 1920x1080 picture;
// its per-frame cost is the run with drawtext less the same run without it, and the
// counter "vs_ffmpeg" is our frame rate over its rate (above 1: faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/platform/FontCatalog.h"
#include "framework/platform/WorkerPool.h"
#include "framework/platform/linux/FontconfigCatalog.h"
#include "framework/ui/render/device/GpuWrites.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/titles/TitleRasterizer.h"
#include "support/PinnedFonts.h"

namespace {

using mt::gfx::TitleRasterizer;
using mt::gfx::TitleRenderRequest;

constexpr int kPeerFrames = 60;
// The face the shipped title family is served by on this platform.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const wchar_t* kLowerThird = L"Jordan Avery, field producer in Lisbon";
const wchar_t* kFullFrame =
    L"The long road home\nA film in six parts\nWritten and directed\nby Sam Okafor\nMusic by the\nHarbour Strings";

TitleRenderRequest LowerThird() {
  TitleRenderRequest r;
  r.width = 1920;
  r.height = 1080;
  r.text = kLowerThird;
  r.fontFamily = L"Urbanist";
  r.fontSize = 59.4f;
  r.boxX = 192.0f;
  r.boxY = 820.8f;
  r.boxWidth = 1536.0f;
  r.boxHeight = 151.2f;
  r.align = mt::gfx::kTitleAlignLeft;
  r.paddingLeft = r.paddingRight = 24.0f;
  r.paddingTop = r.paddingBottom = 12.0f;
  r.shadowEnabled = true;
  r.shadowOffsetY = 6.0f;
  r.shadowBlur = 8.0f;
  r.shadowOpacity = 60.0f;
  r.backgroundEnabled = true;
  r.backgroundColor = {0.0f, 0.0f, 0.0f, 0.75f};
  r.backgroundRadius = 4.0f;
  r.backgroundFit = mt::gfx::kTitleBackgroundText;
  return r;
}

TitleRenderRequest FullFrame() {
  TitleRenderRequest r;
  r.width = 1920;
  r.height = 1080;
  r.text = kFullFrame;
  r.fontFamily = L"Urbanist";
  r.fontSize = 96.0f;
  r.boxWidth = 1920.0f;
  r.boxHeight = 1080.0f;
  r.strokeEnabled = true;
  r.strokeWidth = 4.0f;
  return r;
}

struct Rig {
  Rig() : pool(15), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {
    zk::test::PinTestFonts();
    static const bool installed = [] {
      zk::platform::InstallFontCatalog(zk::platform::MakeFontconfigCatalog());
      return true;
    }();
    (void)installed;
  }
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

bool DrawOnce(TitleRasterizer& rasterizer, const TitleRenderRequest& request) {
  const std::optional<mt::gfx::TitleSurface> surface = rasterizer.Rasterize(request);
  if (!surface) return false;
  zk::ui::AwaitMetalGpuWrite(surface->texture);
  return true;
}

double FfmpegSeconds(const std::string& filter) {
  const auto start = std::chrono::steady_clock::now();
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=black@0.0:s=1920x1080:r=25,format=rgba "
      "-frames:v " +
      std::to_string(kPeerFrames) + (filter.empty() ? "" : " -vf '" + filter + "'") + " -f null - >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds a frame of drawtext costs the ffmpeg program, or a negative value.
double PeerFrameSeconds(const std::wstring& text, int size, const std::string& placement) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vu-bench-title.txt";
  {
    std::ofstream out(file);
    for (const wchar_t c : text) out << static_cast<char>(c);
  }
  const std::string drawtext = "drawtext=fontfile=" + std::string(kFontFile) + ":textfile=" + file.string() +
                               ":fontsize=" + std::to_string(size) + ":fontcolor=white:" + placement;
  const double with = FfmpegSeconds(drawtext);
  const double without = FfmpegSeconds("");
  std::filesystem::remove(file);
  if (with <= 0.0 || without <= 0.0 || with <= without) return -1.0;
  return (with - without) / kPeerFrames;
}

void Run(benchmark::State& state, const TitleRenderRequest& request, bool cached, double peerFrameSeconds) {
  Rig rig;
  std::unique_ptr<TitleRasterizer> kept;
  if (cached) {
    kept = std::make_unique<TitleRasterizer>();
    kept->Configure(rig.device);
    DrawOnce(*kept, request);
  }
  std::int64_t frames = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (cached) {
      ok = DrawOnce(*kept, request);
    } else {
      TitleRasterizer fresh;
      fresh.Configure(rig.device);
      ok = DrawOnce(fresh, request);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("a title frame failed");
      return;
    }
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  if (peerFrameSeconds > 0.0 && seconds > 0.0) {
    state.counters["ffmpeg_fps"] = 1.0 / peerFrameSeconds;
    state.counters["vs_ffmpeg"] = (static_cast<double>(frames) / seconds) * peerFrameSeconds;
  }
}

double LowerThirdPeer() {
  static const double seconds =
      PeerFrameSeconds(kLowerThird, 59, "x=216:y=860:box=1:boxcolor=black@0.75:boxborderw=12:shadowy=6");
  return seconds;
}

double FullFramePeer() {
  static const double seconds =
      PeerFrameSeconds(kFullFrame, 96, "x=(w-text_w)/2:y=(h-text_h)/2:borderw=4:bordercolor=black");
  return seconds;
}

void BM_Title_LowerThird_Cold(benchmark::State& state) {
  Run(state, LowerThird(), false, LowerThirdPeer());
}
void BM_Title_LowerThird_Cached(benchmark::State& state) {
  Run(state, LowerThird(), true, LowerThirdPeer());
}
void BM_Title_FullFrame_Cold(benchmark::State& state) {
  Run(state, FullFrame(), false, FullFramePeer());
}
void BM_Title_FullFrame_Cached(benchmark::State& state) {
  Run(state, FullFrame(), true, FullFramePeer());
}

BENCHMARK(BM_Title_LowerThird_Cold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Title_LowerThird_Cached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Title_FullFrame_Cold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Title_FullFrame_Cached)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
