// Speed of the decoding road: a 1080p H.264 file decoded to BGRA frames (the
// video decoder with FFmpeg's frame and slice threads and its libswscale
// conversion), and the YUV to BGRA kernel on one 1080p picture, on one thread
// and on every core. bench/decode_vs_ffmpeg.sh runs the decode beside the
// ffmpeg program on the same file and prints the ratio.
//
// The 1080p file is made once with the ffmpeg program (libx264) in the
// temporary folder, or taken from VU_BENCH_H264_1080P.

#include "framework/platform/WorkerPool.h"
#include "media/decode/GpuVideoConverter.h"
#include "media/decode/VideoDecoder.h"
#include "project/MediaItem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 120;

fs::path H264File() {
  if (const char* given = std::getenv("VU_BENCH_H264_1080P")) return given;
  const fs::path path = fs::temp_directory_path() / "vu-bench-h264-1080p.mp4";
  if (!fs::exists(path)) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v " +
        std::to_string(kFrames) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p " + path.string() +
        " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

void BM_DecodeH264_1080p_ToBgra(benchmark::State& state) {
  const fs::path file = H264File();
  if (file.empty()) {
    state.SkipWithError("the ffmpeg program could not make the 1080p H.264 file");
    return;
  }
  mt::project::MediaItem item;
  item.path = file;
  int64_t frames = 0;
  for (auto _ : state) {
    mt::media::VideoDecoder decoder;
    if (!decoder.Open(item, nullptr, nullptr)) {
      state.SkipWithError(decoder.LastError().c_str());
      return;
    }
    while (auto frame = decoder.DecodeNext()) {
      benchmark::DoNotOptimize(frame->pixels->data());
      ++frames;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeH264_1080p_ToBgra)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

mt::media::BiPlanarYuvSurface Surface1080p(int bitDepth) {
  mt::media::BiPlanarYuvSurface s;
  s.width = 1920;
  s.height = 1080;
  s.chromaWidth = 960;
  s.chromaHeight = 540;
  s.bitDepth = bitDepth;
  const int bytes = bitDepth > 8 ? 2 : 1;
  s.lumaStride = s.width * bytes;
  s.chromaStride = s.chromaWidth * 2 * bytes;
  s.luma.resize(static_cast<size_t>(s.lumaStride) * s.height);
  s.chroma.resize(static_cast<size_t>(s.chromaStride) * s.chromaHeight);
  for (size_t i = 0; i < s.luma.size(); ++i) s.luma[i] = static_cast<uint8_t>(i * 31 + 7);
  for (size_t i = 0; i < s.chroma.size(); ++i) s.chroma[i] = static_cast<uint8_t>(i * 17 + 3);
  return s;
}

// Argument 0: bit depth; argument 1: threads (0 = every core).
void BM_YuvToBgra_1080p(benchmark::State& state) {
  const auto surface = Surface1080p(static_cast<int>(state.range(0)));
  const size_t threads =
      state.range(1) == 0 ? std::max(1u, std::thread::hardware_concurrency()) : static_cast<size_t>(state.range(1));
  zk::platform::WorkerPool pool(threads);
  std::vector<uint8_t> out(static_cast<size_t>(4 * surface.width * surface.height));
  const mt::media::YuvConversionParams params{2, false, surface.bitDepth};
  for (auto _ : state) {
    mt::media::ConvertYuvToBgra(surface, params, out.data(), 4 * surface.width, threads > 1 ? &pool : nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = static_cast<double>(threads);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_YuvToBgra_1080p)
    ->Args({8, 1})
    ->Args({8, 0})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
