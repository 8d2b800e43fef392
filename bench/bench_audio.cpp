// The audio layer's long-running analyses, each over one hour of 48 kHz
// stereo streamed in one-minute blocks (the worker feeds decoded audio the
// same way), and the speech denoiser's real-time factor.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "framework/audio/Loudness.h"
#include "framework/audio/PeakPyramid.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr int kMinutes = 60;

// One minute of stereo: a tone with noise, different in each channel.
const std::vector<float>& Minute() {
  static const std::vector<float> samples = [] {
    std::vector<float> v(static_cast<std::size_t>(kRate) * 60 * 2);
    std::mt19937 gen(5);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (std::size_t i = 0; i < v.size() / 2; ++i) {
      const auto tone = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
      v[2 * i] = tone + noise(gen);
      v[2 * i + 1] = 0.5f * tone + noise(gen);
    }
    return v;
  }();
  return samples;
}

void BM_LoudnessOneHourStereo(benchmark::State& state) {
  const auto& minute = Minute();
  for (auto _ : state) {
    zk::audio::LoudnessMeter meter(kRate, 2);
    for (int m = 0; m < kMinutes; ++m) meter.Push(minute.data(), minute.size() / 2);
    benchmark::DoNotOptimize(meter.Finish());
  }
  state.counters["audio_seconds_per_second"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoudnessOneHourStereo)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakPyramidOneHourStereo(benchmark::State& state) {
  const auto& minute = Minute();
  const std::uint32_t sizes[] = {256, 1024, 4096, 16384};
  for (auto _ : state) {
    zk::audio::PeakAccumulator accumulator(kRate, 2, sizes);
    for (int m = 0; m < kMinutes; ++m) accumulator.AppendInterleaved(minute.data(), minute.size() / 2);
    benchmark::DoNotOptimize(accumulator.Snapshot(true));
  }
  state.counters["audio_seconds_per_second"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeakPyramidOneHourStereo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
