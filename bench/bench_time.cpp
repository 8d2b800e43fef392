// Time-code formatting and parsing: the ruler labels and time fields run these per
// visible tick mark and per keystroke.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/core/Time.h"

namespace {

constexpr zk::Rational kNtsc{30000, 1001};
constexpr zk::Rational k25{25, 1};

std::vector<int64_t> SpreadTicks(zk::Rational rate) {
  std::vector<int64_t> ticks;
  for (int64_t frame = 0; frame < 4096; ++frame) ticks.push_back(zk::FrameToTicks(frame * 977 + 13, rate));
  return ticks;
}

void BM_TicksToTimeCode(benchmark::State& state, zk::Rational rate) {
  const std::vector<int64_t> ticks = SpreadTicks(rate);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zk::TicksToTimeCode(ticks[i++ & 4095], rate));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_TicksToTimeCode, drop_frame, kNtsc);
BENCHMARK_CAPTURE(BM_TicksToTimeCode, non_drop, k25);

void BM_FormatTimeCode(benchmark::State& state) {
  const std::vector<int64_t> ticks = SpreadTicks(kNtsc);
  size_t i = 0;
  for (auto _ : state) {
    std::wstring text = zk::FormatTimeCode(zk::TicksToTimeCode(ticks[i++ & 4095], kNtsc));
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatTimeCode);

void BM_FormatDurationShort(benchmark::State& state) {
  const std::vector<int64_t> ticks = SpreadTicks(k25);
  size_t i = 0;
  for (auto _ : state) {
    std::wstring text = zk::FormatDurationShort(ticks[i++ & 4095]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDurationShort);

void BM_ParseTimeCode(benchmark::State& state) {
  std::vector<std::wstring> labels;
  for (int64_t t : SpreadTicks(kNtsc)) labels.push_back(zk::FormatTimeCode(zk::TicksToTimeCode(t, kNtsc)));
  size_t i = 0;
  int64_t out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zk::ParseTimeCode(labels[i++ & 4095], kNtsc, &out));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTimeCode);

void BM_ParseTimeCodeEntry(benchmark::State& state) {
  const std::wstring entries[] = {L"+12", L"-3", L".250", L"1000", L"2..", L" 01:02:03;04 "};
  size_t i = 0;
  int64_t out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zk::ParseTimeCodeEntry(entries[i++ % 6], kNtsc, 1000000, &out));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTimeCodeEntry);

void BM_FrameRoundTrip(benchmark::State& state) {
  const std::vector<int64_t> ticks = SpreadTicks(kNtsc);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zk::SnapToNearestFrame(ticks[i++ & 4095] + 12345, kNtsc));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameRoundTrip);

}  // namespace

BENCHMARK_MAIN();
