#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/ui/render/Renderer.h"

namespace zk::ui {
namespace {

using render::CommandKind;

constexpr zk::Color kBlue{0, 0, 1, 1};

struct Open {
  explicit Open(bool displayList, float dpi = 96, unsigned w = 128, unsigned h = 128) {
    EXPECT_TRUE(displayList ? r.InitializeOffscreenDisplayList(w, h, dpi) : r.InitializeOffscreen(w, h, dpi));
    EXPECT_TRUE(r.BeginDraw());
  }
  const std::vector<render::Command>& Commands() { return r.CurrentList()->commands; }
  Renderer r;
};

TEST(RendererWaveforms, ColumnBars) {
  struct Case {
    const char* name;
    float dpi;
    float min, max, rms;
    std::vector<zk::Rect> bars;  // peak first, then RMS
    std::vector<unsigned> alphas;
  };
  // The column is (10, 0, 4, 100): centre 50, half 49.
  const Case cases[] = {
      {"near-silence draws nothing", 96, -0.001f, 0.001f, 0.0f, {}, {}},
      {"RMS only", 96, 0, 0, 0.5f, {{10, 25.5f, 5, 49}}, {230}},
      {"peaks clamp to 98 % of the height", 96, -3, 2, 0, {{10, 1, 5, 98}}, {102}},
      {"scale 2 widens by half a point; bars keep at least half a point",
       192,
       -0.0025f,
       0.003f,
       0.003f,
       {{10, 49.853f, 4.5f, 0.5f}, {10, 49.5f, 4.5f, 1.0f}},
       {102, 230}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open o(true, c.dpi);
    o.r.DrawWaveformColumn({10, 0, 4, 100}, c.min, c.max, c.rms, kBlue);
    ASSERT_EQ(o.Commands().size(), c.bars.size());
    for (std::size_t i = 0; i < c.bars.size(); ++i) {
      const zk::Rect& r = o.Commands()[i].rect;
      EXPECT_NEAR(r.x, c.bars[i].x, 1e-3);
      EXPECT_NEAR(r.y, c.bars[i].y, 1e-3);
      EXPECT_NEAR(r.width, c.bars[i].width, 1e-3);
      EXPECT_NEAR(r.height, c.bars[i].height, 1e-3);
      EXPECT_EQ(o.Commands()[i].color >> 24, c.alphas[i]);
    }
  }
}

TEST(RendererWaveforms, EnvelopeResamplesToThePixelWidth) {
  {
    Open o(true);
    const Renderer::WaveformColumnSample one{-0.5f, 0.5f, 0.25f};
    o.r.DrawWaveformEnvelope({0, 0, 100, 50}, &one, 1, kBlue);
    ASSERT_EQ(o.Commands().size(), 200u);  // 100 equal columns, peak and RMS each
    EXPECT_EQ(o.Commands()[0].rect.height, o.Commands()[198].rect.height);
    EXPECT_FLOAT_EQ(o.Commands()[198].rect.x, 99.0f);
  }
  {
    // 1000 samples over 10 units: column i takes the largest of samples
    // 100i .. 100i + 99.
    std::vector<Renderer::WaveformColumnSample> samples(1000);
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = {0.1f, static_cast<float>(k) / 1000.0f, 0};
    Open o(true);
    o.r.DrawWaveformEnvelope({0, 0, 10, 100}, samples.data(), samples.size(), kBlue);
    ASSERT_EQ(o.Commands().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
      const float max = static_cast<float>(100 * i + 99) / 1000.0f;
      // A positive minimum is clamped to 0: every bar ends at the centre.
      EXPECT_NEAR(o.Commands()[i].rect.y, 50 - max * 49, 1e-3) << i;
      EXPECT_NEAR(o.Commands()[i].rect.y + o.Commands()[i].rect.height, 50, 1e-3) << i;
    }
  }
}

TEST(RendererWaveforms, PeakViewAndPlayhead) {
  struct Case {
    const char* name;
    float playhead;
    bool line;
    float x;
  };
  const Case cases[] = {{"playhead at the end is on the right edge", 1.0f, true, 50},
                        {"playhead at the start", 0.0f, true, 0},
                        {"just before the start draws none", -0.01f, false, 0},
                        {"just past the end draws none", 1.01f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open o(true);
    const float peaks[3] = {0.5f, 1.0f, 0.25f};
    o.r.DrawWaveform({0, 0, 50, 20}, peaks, 3, kBlue, {0, 0, 0, 1}, c.playhead);
    const auto& commands = o.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().kind, CommandKind::RoundedRect);
    EXPECT_EQ(commands.back().kind == CommandKind::Line, c.line);
    if (c.line) {
      EXPECT_FLOAT_EQ(commands.back().rect.x, c.x);
    }
  }
}

TEST(RendererWaveforms, ImmediateColumnsPaintPeaksThenRms) {
  Open o(false);
  const Renderer::WaveformColumn columns[2] = {{0, 2, -1, 1, 0.5f}, {2, 2, -1, 1, 0.5f}};
  o.r.countPaintOps = true;
  o.r.DrawWaveformColumns({0, 0, 4, 100}, columns, 2, {1, 1, 1, 1});
  EXPECT_EQ(o.r.paintOps.rects, 4u);
  std::uint32_t centre = 0;
  std::uint32_t edge = 0;
  std::memcpy(&centre, o.r.BitmapPixels() + 50 * o.r.RowPitch(), 4);
  std::memcpy(&edge, o.r.BitmapPixels() + 5 * o.r.RowPitch(), 4);
  EXPECT_EQ(edge >> 24, 102u);                               // peak bar alone, alpha 0.4
  EXPECT_EQ(centre >> 24, 102u + (230u * 153 + 127) / 255);  // RMS over peak
}

TEST(RendererWaveforms, SpectrogramColoursAndCaching) {
  EXPECT_EQ(SpectrogramColor(0.2f), 0xFF0E1C42u);  // exactly stop 1: (0.055, 0.11, 0.26) × 255 truncated
  EXPECT_EQ(SpectrogramColor(std::numeric_limits<float>::quiet_NaN()), SpectrogramColor(1.0f));
  const float t = 0.05f / 0.23f;
  const std::uint32_t mid = SpectrogramColor(0.5f);
  EXPECT_EQ((mid >> 16) & 0xFF, static_cast<std::uint32_t>((0.03f + (0.07f - 0.03f) * t) * 255.0f));
  EXPECT_EQ((mid >> 8) & 0xFF, static_cast<std::uint32_t>((0.36f + (0.72f - 0.36f) * t) * 255.0f));

  const float values[4] = {0, 0.25f, 0.5f, 1};
  int owner = 0;
  Open o(false);
  o.r.DrawSpectrogram({0, 0, 20, 20}, values, 2, 2, 1, &owner);
  o.r.DrawSpectrogram({0, 0, 20, 20}, values, 2, 2, 1, &owner);
  EXPECT_EQ(o.r.SpectrogramBuilds(), 1u);
  o.r.DrawSpectrogram({0, 0, 20, 20}, values, 2, 2, 2, &owner);
  EXPECT_EQ(o.r.SpectrogramBuilds(), 2u);

  Open l(true);
  l.r.DrawSpectrogram({0, 0, 20, 20}, values, 2, 2, 1, &owner);
  ASSERT_EQ(l.Commands().size(), 1u);  // only the rounded background
  EXPECT_EQ(l.Commands()[0].kind, CommandKind::RoundedRect);
}

}  // namespace
}  // namespace zk::ui
