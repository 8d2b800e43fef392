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
#include "framework/audio/SpeechDenoise.h"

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

// One minute of stereo at 48 kHz in 480-frame blocks (10 ms, an audio
// callback's size); the real-time factor is audio seconds per second of work.
void BM_DenoiseRealTimeFactor(benchmark::State& state) {
  const auto& minute = Minute();
  zk::audio::DenoiseSettings settings;
  settings.mode = static_cast<zk::audio::DenoiseMode>(state.range(0));
  std::vector<float> out(minute.size());
  for (auto _ : state) {
    zk::audio::SpeechDenoise denoiser;
    denoiser.Prepare(kRate, 2, settings);
    for (std::size_t at = 0; at < minute.size() / 2; at += 480) {
      denoiser.Process(minute.data() + 2 * at, out.data() + 2 * at, 480);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["real_time_factor"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DenoiseRealTimeFactor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
