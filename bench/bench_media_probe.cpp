// Speed of probing many small files, as an import of a large folder does:
// 1,000 distinct files (copies of a tiny H.264 MP4, each its own inode) probed
// cold (FFmpeg opens and analyses every file, then the cache stores it) and
// warm (every file answered from its probe cache entry), and the FFmpeg probe
// alone. Reports files per second.
//
// The files are made once with the ffmpeg program in the temporary folder.

#include "media/probe/MediaProbe.h"
#include "media/probe/MediaProbeCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

const std::vector<fs::path>& SmallFiles() {
  static const std::vector<fs::path> files = [] {
    std::vector<fs::path> out;
    const fs::path dir = fs::temp_directory_path() / "vu-bench-probe-files";
    const fs::path source = dir / "source.mp4";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::exists(source)) {
      const std::string command =
          "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=64x48:rate=25 -f lavfi -i "
          "sine=sample_rate=48000 -t 0.4 -c:v libx264 -c:a aac " +
          source.string() + " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) return out;
    }
    for (int i = 0; i < kFiles; ++i) {
      const fs::path copy = dir / ("clip-" + std::to_string(i) + ".mp4");
      if (!fs::exists(copy)) fs::copy_file(source, copy, ec);
      out.push_back(copy);
    }
    return out;
  }();
  return files;
}

fs::path FreshCacheFolder() {
  const fs::path dir = fs::temp_directory_path() / "vu-bench-probe-cache";
  std::error_code ec;
  fs::remove_all(dir, ec);
  return dir;
}

void BM_ProbeCold(benchmark::State& state) {
  const auto& files = SmallFiles();
  if (files.size() != kFiles) {
    state.SkipWithError("the ffmpeg program could not make the files");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    mt::media::MediaProbeCache cache;
    cache.Configure(FreshCacheFolder(), 64u << 20);
    state.ResumeTiming();
    for (const fs::path& file : files) {
      mt::media::MediaProbeResult result;
      if (!cache.Lookup(file, &result)) {
        result = mt::media::ProbeMedia(file);
        if (!result.error.empty()) {
          state.SkipWithError(result.error.c_str());
          return;
        }
        cache.Store(file, result);
      }
      benchmark::DoNotOptimize(result.item.duration);
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

// The FFmpeg probe alone, without the cache's durable writes.
void BM_ProbeWithoutCache(benchmark::State& state) {
  const auto& files = SmallFiles();
  if (files.size() != kFiles) {
    state.SkipWithError("the ffmpeg program could not make the files");
    return;
  }
  for (auto _ : state) {
    for (const fs::path& file : files) {
      const mt::media::MediaProbeResult result = mt::media::ProbeMedia(file);
      benchmark::DoNotOptimize(result.item.duration);
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

void BM_ProbeWarm(benchmark::State& state) {
  const auto& files = SmallFiles();
  if (files.size() != kFiles) {
    state.SkipWithError("the ffmpeg program could not make the files");
    return;
  }
  mt::media::MediaProbeCache cache;
  cache.Configure(FreshCacheFolder(), 64u << 20);
  for (const fs::path& file : files) cache.Store(file, mt::media::ProbeMedia(file));
  for (auto _ : state) {
    for (const fs::path& file : files) {
      mt::media::MediaProbeResult result;
      if (!cache.Lookup(file, &result)) {
        state.SkipWithError("a warm lookup missed");
        return;
      }
      benchmark::DoNotOptimize(result.item.duration);
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ProbeCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ProbeWithoutCache)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ProbeWarm)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
