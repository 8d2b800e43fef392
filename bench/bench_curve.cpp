// Curve evaluation: every animated parameter of every visible layer is evaluated per
// rendered frame, and the keyframe graph samples curves per drawn pixel.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/core/Curve.h"

namespace {

zk::Curve MakeCurve(int keyCount, zk::Interpolation interpolation) {
  zk::Curve c;
  for (int i = 0; i < keyCount; ++i) {
    c.SetKey(int64_t{i} * zk::kTicksPerSecond, (i % 7) * 1.5 - 3.0, interpolation);
  }
  return c;
}

// Sample times spread over the whole curve, in a fixed pseudo-random order so that
// the branch predictor does not learn the segment.
std::vector<int64_t> SampleTimes(int keyCount) {
  std::vector<int64_t> times;
  uint64_t x = 0x9E3779B97F4A7C15ull;
  const uint64_t span = static_cast<uint64_t>(keyCount - 1) * zk::kTicksPerSecond;  // inside the keys
  for (int i = 0; i < 4096; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    times.push_back(static_cast<int64_t>(x % span));
  }
  return times;
}

void BM_Evaluate(benchmark::State& state, zk::Interpolation interpolation) {
  const int keyCount = static_cast<int>(state.range(0));
  const zk::Curve c = MakeCurve(keyCount, interpolation);
  const std::vector<int64_t> times = SampleTimes(keyCount);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(c.Evaluate(times[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Evaluate, linear, zk::Interpolation::Linear)->Arg(2)->Arg(16)->Arg(1024);
BENCHMARK_CAPTURE(BM_Evaluate, bezier, zk::Interpolation::Bezier)->Arg(2)->Arg(16)->Arg(1024);
BENCHMARK_CAPTURE(BM_Evaluate, hold, zk::Interpolation::Hold)->Arg(16);

void BM_EvaluateVelocity(benchmark::State& state) {
  const zk::Curve c = MakeCurve(16, zk::Interpolation::Bezier);
  const std::vector<int64_t> times = SampleTimes(16);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(c.EvaluateVelocity(times[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateVelocity);

void BM_EvaluateConstant(benchmark::State& state) {
  zk::Curve c;
  c.constant = 100.0;
  int64_t t = 0;
  for (auto _ : state) benchmark::DoNotOptimize(c.Evaluate(t++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateConstant);

}  // namespace

BENCHMARK_MAIN();
