// Speed of the program frame road: plan, render (decode, convert, composite)
// and read back, through the program frame queue, for
//  - a plain 1080p cut (one H.264 clip, a picture the player could show as is),
//  - a 4-layer composite (a full-frame clip under three scaled pictures in picture),
//  - the first frame after a seek (alternating between two far apart times).
// Each benchmark also runs the ffmpeg program on the same input for the same
// job (decode to BGRA; the overlay filter graph; a seek and one frame) and
// reports our rate over its rate as "vs_ffmpeg" (above 1: faster than ffmpeg).
//
// The 1080p file is made once with the ffmpeg program (libx264, a key frame
// every 25 frames) in the temporary folder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/frames/ProgramFrameQueue.h"
#include "framework/platform/WorkerPool.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mt::engine::ProgramFrameQueue;

constexpr int64_t F(int64_t frames) {
  return frames * 10160640000;  // frames at 25 fps
}

constexpr int kFrames = 100;

fs::path File1080p() {
  const fs::path path = fs::temp_directory_path() / "vu-bench-program-1080p.mp4";
  if (!fs::exists(path)) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " +
        std::to_string(kFrames) +
        " -c:v libx264 -preset veryfast -g 25 -bf 0 -pix_fmt yuv420p -color_trc bt709 -color_primaries bt709 "
        "-colorspace bt709 " +
        path.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

// Seconds the ffmpeg program takes for `arguments`, or a negative value.
double FfmpegSeconds(const std::string& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Road {
  explicit Road(int pipLayers) : pool(0), gpu(std::make_shared<zk::ui::GpuDevice>(pool)) {
    device = zk::ui::GraphicsDevice::CreateOn(gpu);
    queue.Configure(device, nullptr, mt::engine::ProgramFrameWorkload::Interactive);
    mt::project::MediaItem media;
    media.id = 1;
    media.path = File1080p();
    media.width = 1920;
    media.height = 1080;
    media.videoStreams = 1;
    media.frameRate = {25, 1};
    media.duration = media.videoDuration = F(kFrames);
    project.AddMedia(media, 0);
    mt::project::Sequence sequence;
    sequence.Write().id = 100;
    for (int i = 0; i <= pipLayers; ++i) {
      mt::project::Track* track = sequence.AddVideoTrack(200 + i, L"V" + std::to_wstring(i + 1));
      mt::project::Clip clip;
      clip.id = 300 + i;
      clip.sourceId = 1;
      clip.sourceOut = clip.timelineDuration = F(kFrames);
      clip.motion.CenterIn(1920, 1080);
      if (i > 0) {
        clip.motion.scale = zk::ConstantCurve(30.0);
        clip.motion.positionX = zk::ConstantCurve(400.0 + 560.0 * (i - 1));
        clip.motion.positionY = zk::ConstantCurve(250.0);
      }
      track->Insert(std::move(clip));
    }
    sequenceId = sequence.Id();
    project.AddSequence(sequence, 0);
  }

  bool Frame(int64_t ticks) {
    ProgramFrameQueue::ProjectFrameRequest request;
    request.project = project;
    request.sequenceId = sequenceId;
    request.ticks = ticks;
    request.readBack = true;
    auto got = queue.WaitForCompleted(queue.RequestProjectFrame(std::move(request)), 60s);
    return got && got->frame && got->error.empty();
  }

  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  ProgramFrameQueue queue;
  mt::project::Project project;
  uint64_t sequenceId = 0;
};

void RunPlayback(benchmark::State& state, int pipLayers, const std::string& peerArguments) {
  if (File1080p().empty()) {
    state.SkipWithError("the ffmpeg program could not make the 1080p H.264 file");
    return;
  }
  Road road(pipLayers);
  int64_t frames = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kFrames; ++t) {
      if (!road.Frame(F(t))) {
        state.SkipWithError("a program frame failed");
        return;
      }
      ++frames;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  const double peer = FfmpegSeconds(peerArguments);
  if (peer > 0.0 && seconds > 0.0) {
    const double ours = static_cast<double>(frames) / seconds;
    state.counters["ffmpeg_fps"] = kFrames / peer;
    state.counters["vs_ffmpeg"] = ours / (kFrames / peer);
  }
}

void BM_ProgramFrames_Plain1080pCut(benchmark::State& state) {
  const std::string f = File1080p().string();
  RunPlayback(state, 0, "-i " + f + " -f rawvideo -pix_fmt bgra /dev/null");
}
BENCHMARK(BM_ProgramFrames_Plain1080pCut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ProgramFrames_FourLayerComposite(benchmark::State& state) {
  const std::string f = File1080p().string();
  std::string graph = "[0:v]format=bgra[b0];[0:v]scale=576:324,format=bgra[s];[s]split=3[p0][p1][p2];";
  graph += "[b0][p0]overlay=112:88[b1];[b1][p1]overlay=672:88[b2];[b2][p2]overlay=1232:88,format=bgra";
  RunPlayback(state, 3, "-i " + f + " -filter_complex '" + graph + "' -f rawvideo -pix_fmt bgra /dev/null");
}
BENCHMARK(BM_ProgramFrames_FourLayerComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ProgramFrames_FirstFrameAfterSeek(benchmark::State& state) {
  if (File1080p().empty()) {
    state.SkipWithError("the ffmpeg program could not make the 1080p H.264 file");
    return;
  }
  Road road(0);
  int64_t seeks = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    // Far apart and mid-group, so every request seeks and walks.
    const int64_t t = seeks % 2 == 0 ? F(87) : F(12);
    const auto start = std::chrono::steady_clock::now();
    if (!road.Frame(t)) {
      state.SkipWithError("a program frame failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++seeks;
  }
  state.counters["ms_per_seek"] = seeks > 0 ? 1000.0 * seconds / seeks : 0.0;
  const std::string f = File1080p().string();
  const double peer = FfmpegSeconds("-ss 3.48 -i " + f + " -frames:v 1 -f rawvideo -pix_fmt bgra /dev/null");
  if (peer > 0.0 && seeks > 0) {
    state.counters["ffmpeg_ms"] = 1000.0 * peer;
    state.counters["vs_ffmpeg"] = peer / (seconds / seeks);
  }
}
BENCHMARK(BM_ProgramFrames_FirstFrameAfterSeek)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
