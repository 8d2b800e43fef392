// Compositing full-screen 1080p layers with opacity and a blend mode on the
// processor graphics device, on one worker thread and on fifteen. Frames per
// second are the inverse of the time per iteration; the ratio of the two
// thread counts is the scaling.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/VideoCompositor.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_CompositeLayers(benchmark::State& state) {
  const auto layers = static_cast<int>(state.range(0));
  const auto threads = static_cast<std::size_t>(state.range(1));
  zk::platform::WorkerPool pool(threads);
  auto gpu = std::make_shared<zk::ui::GpuDevice>(pool);
  auto device = zk::ui::GraphicsDevice::CreateOn(gpu);
  mt::gfx::VideoCompositor compositor;
  compositor.Configure(device);

  std::vector<std::shared_ptr<zk::ui::GraphicsTexture>> textures;
  mt::gfx::CompositeRequest request;
  request.width = kWidth;
  request.height = kHeight;
  for (int i = 0; i < layers; ++i) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
      const std::size_t n = p / 4;
      pixels[p] = static_cast<std::uint8_t>((n * 7 + static_cast<std::size_t>(i) * 40) & 255);
      pixels[p + 1] = static_cast<std::uint8_t>((n / kWidth + static_cast<std::size_t>(i) * 20) & 255);
      pixels[p + 2] = static_cast<std::uint8_t>((n % kWidth) & 255);
      pixels[p + 3] = 255;
    }
    textures.push_back(device->CreateBgra8Texture(pixels.data(), kWidth, kHeight));
    mt::gfx::CompositeLayer layer;
    layer.source = {textures.back()->NativeTexture(), textures.back()};
    layer.sourceWidth = kWidth;
    layer.sourceHeight = kHeight;
    layer.anchor = {kWidth / 2.0f, kHeight / 2.0f};
    layer.position = {kWidth / 2.0f, kHeight / 2.0f};
    layer.opacity = 0.8f;
    layer.blendMode = i == 0 ? 0u : 2u;  // Screen over the first
    request.layers.push_back(layer);
  }
  for (auto _ : state) {
    auto surface = compositor.Composite(request, true);
    if (!surface) {
      state.SkipWithError(compositor.LastError().c_str());
      break;
    }
    benchmark::DoNotOptimize(surface->texture);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CompositeLayers)
    ->ArgsProduct({{1, 4, 16}, {1, 15}})
    ->ArgNames({"layers", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
