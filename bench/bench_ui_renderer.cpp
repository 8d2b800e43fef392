// Frames drawn on the renderer's immediate path at 1920 by 1080: a
// settings-like page (panels, cards, rows, separators, switches, check marks,
// dashed guides, a dotted background) and a timeline lane of 4,000 waveform
// columns.

#include <benchmark/benchmark.h>

#include <cmath>

#include "framework/ui/render/Renderer.h"

namespace {

using zk::ui::Renderer;

constexpr zk::Color kPage{0.09f, 0.1f, 0.12f, 1};
constexpr zk::Color kCard{0.13f, 0.15f, 0.18f, 1};
constexpr zk::Color kEdge{0.25f, 0.27f, 0.3f, 1};
constexpr zk::Color kAccent{0.2f, 0.55f, 1.0f, 1};
constexpr zk::Color kInk{0.85f, 0.87f, 0.9f, 1};

void PaintSettingsPage(Renderer& r) {
  r.Clear(kPage);
  r.FillRectPattern({0, 0, 1920, 1080}, zk::ui::PatternId::SparseDot, {1, 1, 1, 0.04f}, {0, 0, 0, 0}, 1);
  r.FillRect({0, 0, 280, 1080}, kCard);  // sidebar
  for (int i = 0; i < 14; ++i) {
    const float y = 60.0f + static_cast<float>(i) * 40.0f;
    if (i == 3) r.FillRoundedRect({12, y - 4, 256, 32}, 6, kAccent);
    r.FillRoundedRect({24, y + 4, 16, 16}, 3, kEdge);
    r.FillRect({52, y + 8, 120, 8}, kInk);  // a label's place
  }
  for (int card = 0; card < 3; ++card) {
    const zk::Rect c{320, 40.0f + static_cast<float>(card) * 340.0f, 1540, 320};
    r.FillRoundedRect(c, 10, kCard);
    r.DrawRoundedRect(c, 10, kEdge, 1);
    r.PushClip(c);
    for (int row = 0; row < 7; ++row) {
      const float y = c.y + 20.0f + static_cast<float>(row) * 42.0f;
      r.FillRect({c.x + 24, y + 12, 260, 10}, kInk);
      r.DrawLine({c.x + 16, y + 40}, {c.x + c.width - 16, y + 40}, kEdge, 1);
      // A switch, a check box and a slider per row.
      r.FillRoundedRect({c.x + c.width - 90, y + 6, 44, 24}, 12, row % 2 ? kAccent : kEdge);
      r.FillCircle({c.x + c.width - (row % 2 ? 60.0f : 78.0f), y + 18}, 9, kInk);
      r.DrawRect({c.x + 700, y + 10, 16, 16}, kEdge, 1.5f);
      r.FillRoundedRect({c.x + 800, y + 16, 400, 4}, 2, kEdge);
      r.FillRoundedRect({c.x + 800, y + 16, 160.0f + 30.0f * static_cast<float>(row), 4}, 2, kAccent);
      r.FillCircle({c.x + 960 + 30.0f * static_cast<float>(row), y + 18}, 7, kInk);
    }
    r.DrawLineDashed({c.x + 12, c.y + c.height - 10}, {c.x + c.width - 12, c.y + c.height - 10}, kEdge, 1, 4, 0,
                     zk::ui::DashCap::Butt);
    r.PopClip();
  }
}

void BM_ImmediateSettingsPage(benchmark::State& state) {
  Renderer r;
  if (!r.InitializeOffscreen(1920, 1080, 96)) {
    state.SkipWithError("The offscreen renderer did not start.");
    return;
  }
  for (auto _ : state) {
    r.BeginDraw();
    PaintSettingsPage(r);
    r.EndDraw(nullptr, nullptr);
    benchmark::DoNotOptimize(r.BitmapPixels());
  }
}
BENCHMARK(BM_ImmediateSettingsPage)->Unit(benchmark::kMillisecond);

void BM_ImmediateWaveformLane(benchmark::State& state) {
  Renderer r;
  if (!r.InitializeOffscreen(1920, 1080, 96)) {
    state.SkipWithError("The offscreen renderer did not start.");
    return;
  }
  std::vector<Renderer::WaveformColumn> columns(4000);
  const float width = 1920.0f / 4000.0f;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const float t = static_cast<float>(i);
    const float level = 0.5f + 0.45f * std::sin(t * 0.013f) * std::cos(t * 0.0021f);
    columns[i] = {t * width, width, -level, level * 0.9f, level * 0.5f};
  }
  for (auto _ : state) {
    r.BeginDraw();
    r.Clear(kPage);
    r.FillRect({0, 400, 1920, 160}, kCard);
    r.DrawWaveformColumns({0, 400, 1920, 160}, columns.data(), columns.size(), kAccent);
    r.EndDraw(nullptr, nullptr);
    benchmark::DoNotOptimize(r.BitmapPixels());
  }
}
BENCHMARK(BM_ImmediateWaveformLane)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
