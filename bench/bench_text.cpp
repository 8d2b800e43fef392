// Interface text: measuring and drawing 10,000 distinct strings (clip and bin names,
// one in ten Arabic or CJK), cold (a new renderer: empty caches, empty atlas) and warm
// (the same renderer again; the caches hold 2,048 entries, so a warm pass over 10,000
// strings still lays most of them out, while the atlas keeps their coverage). Beside
// it, the same strings shaped by HarfBuzz alone (no fallback, no caches): at the end
// the program prints the cost of a cold measurement over bare shaping.

#include <benchmark/benchmark.h>
#include <hb.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "framework/text/FontMatcher.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "support/PinnedFonts.h"

namespace {

using zk::ui::FontFamily;
using zk::ui::Renderer;
using zk::ui::TextKind;

constexpr int kStrings = 10000;

const std::vector<std::wstring>& Strings() {
  static const std::vector<std::wstring> strings = [] {
    const wchar_t* words[] = {L"Interview", L"B-roll", L"Drone", L"Sunset", L"Take", L"Voice", L"Music", L"Title"};
    const wchar_t* other[] = {L"\u0645\u0642\u0627\u0628\u0644\u0629", L"\u91C7\u8BBF\u955C\u5934"};
    std::vector<std::wstring> s;
    for (int i = 0; i < kStrings; ++i) {
      std::wstring text = L"Clip " + std::to_wstring(i) + L" " + words[i % 8] + L" " + words[(i / 8) % 8];
      if (i % 10 == 9) text += std::wstring(L" ") + other[(i / 10) % 2];
      s.push_back(std::move(text));
    }
    return s;
  }();
  return strings;
}

void Measure(Renderer& r) {
  for (const std::wstring& s : Strings()) {
    benchmark::DoNotOptimize(r.MeasureText(s, 13, false, 1000000, FontFamily::Ui, false, TextKind::Verbatim));
  }
}

void BM_MeasureCold(benchmark::State& state) {
  for (auto _ : state) {
    Renderer r;
    r.InitializeOffscreen(16, 16, 96);
    Measure(r);
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_MeasureWarm(benchmark::State& state) {
  Renderer r;
  r.InitializeOffscreen(16, 16, 96);
  Measure(r);
  for (auto _ : state) Measure(r);
  state.SetItemsProcessed(state.iterations() * kStrings);
}

// One frame drawing every string in rows over the target.
void Draw(Renderer& r) {
  r.BeginDraw();
  r.Clear({0, 0, 0, 1});
  int i = 0;
  for (const std::wstring& s : Strings()) {
    const float x = static_cast<float>((i % 4) * 256), y = static_cast<float>((i / 4) % 48 * 16);
    r.DrawText(s, {x, y, 250, 16}, {1, 1, 1, 1}, 13, false, zk::TextAlignment::Leading, zk::ParagraphAlignment::Center,
               true, FontFamily::Ui, false, TextKind::Verbatim);
    ++i;
  }
  r.EndDraw(nullptr, nullptr);
}

void BM_Draw(benchmark::State& state, bool displayList, bool warm) {
  std::unique_ptr<Renderer> kept;
  if (warm) {
    kept = std::make_unique<Renderer>();
    displayList ? kept->InitializeOffscreenDisplayList(1024, 768, 96) : kept->InitializeOffscreen(1024, 768, 96);
    Draw(*kept);
  }
  for (auto _ : state) {
    if (warm) {
      Draw(*kept);
    } else {
      Renderer r;
      displayList ? r.InitializeOffscreenDisplayList(1024, 768, 96) : r.InitializeOffscreen(1024, 768, 96);
      Draw(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
}

void BM_HarfBuzzShapeOnly(benchmark::State& state) {
  const std::shared_ptr<zk::text::FontFace> face = zk::text::ShippedFace("Inter-Regular");
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    for (const std::wstring& s : Strings()) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(s.data()), static_cast<int>(s.size()), 0,
                          static_cast<int>(s.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(face->Shaper(), buffer, nullptr, 0);
      benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
  }
  hb_buffer_destroy(buffer);
  state.SetItemsProcessed(state.iterations() * kStrings);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations > 0) seconds_[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto cold = seconds_.find("BM_MeasureCold"), peer = seconds_.find("BM_HarfBuzzShapeOnly");
    if (cold != seconds_.end() && peer != seconds_.end() && peer->second > 0) {
      std::printf("\ncold measurement / bare HarfBuzz shaping of the same 10,000 strings: %.2f\n",
                  cold->second / peer->second);
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  zk::test::PinTestFonts();
  benchmark::RegisterBenchmark("BM_HarfBuzzShapeOnly", BM_HarfBuzzShapeOnly)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_MeasureCold", BM_MeasureCold)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_MeasureWarm", BM_MeasureWarm)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DrawImmediateCold", BM_Draw, false, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DrawImmediateWarm", BM_Draw, false, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DrawDisplayListCold", BM_Draw, true, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DrawDisplayListWarm", BM_Draw, true, true)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
