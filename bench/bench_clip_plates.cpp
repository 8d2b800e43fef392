// Speed of clip plates: a paused 1080p still under a strong blur, placed at
// 60 %, rendered and read back 30 times through the plan renderer
//  - with plates (the first frame composites the plate, the rest draw it),
//  - without (every frame blurs the still again),
// beside the ffmpeg program doing the same job on the same still (looped,
// blurred, scaled and padded to 1080p, 30 BGRA frames). Reports frames a
// second, "vs_unplated" (plated rate over unplated rate) and "vs_ffmpeg" (our
// rate over ffmpeg's; above 1: faster).
//
// The still is made once with the ffmpeg program in the temporary folder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/frames/PlanRender.h"
#include "framework/platform/WorkerPool.h"
#include "project/effects/MakeEffect.h"
#include "project/exporting/ColorInfo.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 30;
constexpr int64_t kSecond = 254016000000;

fs::path Still1080p() {
  const fs::path path = fs::temp_directory_path() / "vu-bench-plates-1080p.png";
  if (!fs::exists(path)) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080 -frames:v 1 " +
        path.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

double FfmpegSeconds(const std::string& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

mt::engine::ProgramFramePlan Plan(const fs::path& still) {
  mt::engine::ProgramFramePlan plan;
  plan.canvasWidth = plan.outputWidth = 1920;
  plan.canvasHeight = plan.outputHeight = 1080;
  plan.outputTransfer = mt::project::color_code::kTransferSrgb;
  mt::engine::ProgramVideoLayerPlan layer;
  layer.media.id = 1;
  layer.media.path = still;
  layer.media.width = 1920;
  layer.media.height = 1080;
  layer.media.videoStreams = 1;
  layer.media.stillImage = true;
  layer.media.duration = layer.media.videoDuration = 10 * kSecond;
  layer.clip.id = 2;
  layer.clip.sourceId = 1;
  layer.clip.timelineDuration = layer.clip.sourceOut = 10 * kSecond;
  layer.clip.motion.CenterIn(1920, 1080);
  layer.clip.motion.scale = zk::ConstantCurve(60.0);
  mt::project::Effect blur = mt::project::MakeEffect(mt::project::EffectType::GaussianBlur, 3);
  blur.Find(L"Radius")->value = zk::ConstantCurve(24.0);
  layer.clip.effects.push_back(blur);
  plan.layers.push_back(std::move(layer));
  return plan;
}

// Frames a second over kFrames paused frames, or a negative value.
double RenderPaused(bool plates) {
  zk::platform::WorkerPool pool(0);
  auto device = zk::ui::GraphicsDevice::CreateOn(std::make_shared<zk::ui::GpuDevice>(pool));
  mt::engine::PlanRenderer renderer;
  renderer.Configure(device, nullptr, nullptr, nullptr);
  const mt::engine::ProgramFramePlan plan = Plan(Still1080p());
  std::vector<uint8_t> bgra;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    mt::engine::PlanRenderRequest request;
    request.readBack = !plates;  // a read-back frame never plates
    request.frameStamp = static_cast<uint64_t>(i + 1);
    const mt::engine::RenderedPlan got = renderer.Render(plan, request);
    if (!got.frame || !device->ReadBgra8(got.frame->nativeBuffer, 1920, 1080, &bgra)) return -1.0;
    renderer.Sweep(request.frameStamp);
  }
  return kFrames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ClipPlates_PausedBlurredStill(benchmark::State& state) {
  if (Still1080p().empty()) {
    state.SkipWithError("the ffmpeg program could not make the 1080p still");
    return;
  }
  double plated = 0.0;
  double unplated = 0.0;
  for (auto _ : state) {
    plated = RenderPaused(true);
    unplated = RenderPaused(false);
  }
  if (plated <= 0.0 || unplated <= 0.0) {
    state.SkipWithError("a frame failed");
    return;
  }
  state.counters["plated_fps"] = plated;
  state.counters["unplated_fps"] = unplated;
  state.counters["vs_unplated"] = plated / unplated;
  const double peer = FfmpegSeconds("-loop 1 -i " + Still1080p().string() + " -frames:v " + std::to_string(kFrames) +
                                    " -vf gblur=sigma=12,scale=1152:648,pad=1920:1080:384:216 -f rawvideo "
                                    "-pix_fmt bgra /dev/null");
  if (peer > 0.0) {
    state.counters["ffmpeg_fps"] = kFrames / peer;
    state.counters["vs_ffmpeg"] = plated / (kFrames / peer);
  }
}
BENCHMARK(BM_ClipPlates_PausedBlurredStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
