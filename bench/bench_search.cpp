// Fuzzy scoring of a typed query over a large list of command and media names.
#include "framework/platform/Search.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> MakeNames(size_t count) {
  static const wchar_t* kWords[] = {L"Open",  L"Project", L"Clip",  L"Export",  L"Timeline", L"Marker",
                                    L"Audio", L"Video",   L"Title", L"Caption", L"Effect",   L"Colour"};
  std::vector<std::wstring> names;
  names.reserve(count);
  uint32_t seed = 12345;
  for (size_t i = 0; i < count; ++i) {
    std::wstring name;
    for (int w = 0; w < 3; ++w) {
      seed = seed * 1664525u + 1013904223u;
      if (w) name += L' ';
      name += kWords[(seed >> 16) % 12];
    }
    name += L" " + std::to_wstring(i);
    names.push_back(std::move(name));
  }
  return names;
}

void BM_FuzzyNormalizedOver50k(benchmark::State& state) {
  using namespace zk::platform::search;
  std::vector<std::wstring> names = MakeNames(50000);
  for (auto& n : names) n = NormalizeCommandSearchText(n);
  const std::wstring query = NormalizeCommandSearchText(L"exp tim");
  for (auto _ : state) {
    int64_t total = 0;
    for (const auto& n : names) total += FuzzyCommandScoreNormalized(query, n);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_FuzzyNormalizedOver50k)->Unit(benchmark::kMillisecond);

void BM_FuzzyPreparedWithMaskOver50k(benchmark::State& state) {
  using namespace zk::platform::search;
  std::vector<std::wstring> names = MakeNames(50000);
  std::vector<uint64_t> masks;
  for (const auto& n : names) masks.push_back(PaletteCharacterMask(n));
  const std::wstring query = NormalizeCommandSearchText(L"exp tim");
  const uint64_t queryMask = PaletteCharacterMask(query);
  for (auto _ : state) {
    int64_t total = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      if ((masks[i] & queryMask) != queryMask) continue;
      total += FuzzyCommandScorePreparedQuery(query, names[i]);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_FuzzyPreparedWithMaskOver50k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
