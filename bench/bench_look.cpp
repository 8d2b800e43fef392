// Frames per second of the processor look renderer on a 1920x1080 float frame
// under a cinematic preset (halation, so the pyramid is built; the log grade,
// print response, vignette and print grain), on one thread and on all cores.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>

#include "framework/look/LookPresetCatalog.h"
#include "framework/look/LookRender.h"
#include "framework/platform/WorkerPool.h"

namespace {

using namespace zk::look;

LookImage Frame() {
  LookImage image;
  image.width = 1920;
  image.height = 1080;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    image.pixels[i] = static_cast<float>(i % 5760) / 5760.0f * 0.9f + static_cast<float>(state >> 24) / 2560.0f;
  }
  return image;
}

void BM_RenderLookCinematic(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  zk::platform::WorkerPool pool(threads);
  const LookImage input = Frame();
  LookPayload payload = ResolveLookPreset(LookPresetCatalog()[FindLookPreset(L"Teal and Orange")]);
  payload.slots[LK_SEED] = 0.25f;
  LookImage image = input;
  for (auto _ : state) {
    state.PauseTiming();
    image.pixels = input.pixels;
    state.ResumeTiming();
    benchmark::DoNotOptimize(RenderLook(image, payload, &pool));
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderLookCinematic)
    ->Arg(1)
    ->Arg(static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
