// Audio drawing: waveform columns (one peak bar and one RMS bar per pixel
// column), envelopes resampled to the pixel width, simple peak views and
// spectrogram images.

#include <algorithm>
#include <cmath>

#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/RendererImpl.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

struct ColumnBars {
  bool peak = false;
  bool rms = false;
  zk::Rect peakRect;
  zk::Rect rmsRect;
};

// The bars of one column: x and width from the column, the vertical extent
// from `rect`; widened by one device pixel so neighbours overlap.
ColumnBars BarsOf(const zk::Rect& rect, float x, float width, float min, float max, float rms, float scale) {
  ColumnBars bars;
  if (!(width > 0.0f) || !(rect.height > 0.0f)) return bars;
  min = std::clamp(min, -1.0f, 0.0f);
  max = std::clamp(max, 0.0f, 1.0f);
  rms = std::clamp(rms, 0.0f, 1.0f);
  const float p = 1.0f / std::max(scale, 1.0f);
  const float centre = rect.y + rect.height * 0.5f;
  const float half = rect.height * 0.49f;
  const float w = width + p;
  if (max > 0.002f || min < -0.002f) {
    const float top = centre - max * half;
    const float bottom = centre - min * half;
    bars.peak = true;
    bars.peakRect = {x, top, w, std::max(bottom - top, p)};
  }
  if (rms > 0.002f) {
    const float h = std::max(half * rms, p);
    bars.rms = true;
    bars.rmsRect = {x, centre - h, w, 2.0f * h};
  }
  return bars;
}

struct Stop {
  float position, r, g, b;
};
constexpr Stop kSpectrogramStops[6] = {{0.0f, 0.025f, 0.035f, 0.07f},  {0.2f, 0.055f, 0.11f, 0.26f},
                                       {0.45f, 0.03f, 0.36f, 0.47f},   {0.68f, 0.07f, 0.72f, 0.70f},
                                       {0.86f, 0.945f, 0.745f, 0.29f}, {1.0f, 1.0f, 0.975f, 0.825f}};

}  // namespace

// A spectrogram magnitude (0..1; not-a-number counts as 1) as opaque BGRA.
std::uint32_t SpectrogramColor(float v) {
  if (std::isnan(v)) v = 1.0f;
  v = std::clamp(v, 0.0f, 1.0f);
  int segment = 4;
  if (v <= 0.2f) {
    segment = 0;
  } else if (v <= 0.45f) {
    segment = 1;
  } else if (v <= 0.68f) {
    segment = 2;
  } else if (v <= 0.86f) {
    segment = 3;
  }
  const Stop& lo = kSpectrogramStops[segment];
  const Stop& hi = kSpectrogramStops[segment + 1];
  const float t = (v - lo.position) / std::max(hi.position - lo.position, 0.0001f);
  auto channel = [t](float a, float b) { return static_cast<std::uint32_t>((a + (b - a) * t) * 255.0f); };
  return 0xFF000000u | (channel(lo.r, hi.r) << 16) | (channel(lo.g, hi.g) << 8) | channel(lo.b, hi.b);
}

void Renderer::DrawWaveformColumn(const zk::Rect& rect, float min, float max, float rms, const zk::Color& color) {
  const ColumnBars bars = BarsOf(rect, rect.x, rect.width, min, max, rms, scale_);
  if (bars.peak) FillRect(bars.peakRect, {color.r, color.g, color.b, 0.4f});
  if (bars.rms) FillRect(bars.rmsRect, {color.r, color.g, color.b, 0.9f});
}

void Renderer::DrawWaveformColumns(const zk::Rect& rect, const WaveformColumn* columns, std::size_t count,
                                   const zk::Color& color) {
  if (columns == nullptr || count == 0 || !(rect.height > 0.0f)) return;
  std::vector<zk::Rect> localPeaks;
  std::vector<zk::Rect> localRms;
  std::vector<zk::Rect>& peaks = impl_ != nullptr ? impl_->peakRects : localPeaks;
  std::vector<zk::Rect>& rmsBars = impl_ != nullptr ? impl_->rmsRects : localRms;
  peaks.clear();
  rmsBars.clear();
  peaks.reserve(count);
  rmsBars.reserve(count);
  const std::uint32_t peakColor = render::PackColor({color.r, color.g, color.b, 0.4f});
  const std::uint32_t rmsColor = render::PackColor({color.r, color.g, color.b, 0.9f});
  for (std::size_t i = 0; i < count; ++i) {
    const WaveformColumn& c = columns[i];
    const ColumnBars bars = BarsOf(rect, c.x, c.width, c.min, c.max, c.rms, scale_);
    if (bars.peak) {
      if (currentList_ != nullptr) currentList_->AddRect(bars.peakRect, peakColor);
      peaks.push_back(bars.peakRect);
    }
    if (bars.rms) {
      if (currentList_ != nullptr) currentList_->AddRect(bars.rmsRect, rmsColor);
      rmsBars.push_back(bars.rmsRect);
    }
  }
  if (countPaintOps) paintOps.rects += static_cast<std::uint32_t>(peaks.size() + rmsBars.size());
  if (!HasContext() || Suppressed(kSuppressShape)) return;
  const float o = CgOpacity();
  for (const zk::Rect& r : peaks) impl_->context->FillRect(r, {color.r, color.g, color.b, 0.4f * o});
  for (const zk::Rect& r : rmsBars) impl_->context->FillRect(r, {color.r, color.g, color.b, 0.9f * o});
}

void Renderer::DrawWaveformEnvelope(const zk::Rect& rect, const WaveformColumnSample* samples, std::size_t count,
                                    const zk::Color& color) {
  if (!(rect.width > 0.0f) || count == 0 || samples == nullptr || !(rect.height > 0.0f)) return;
  const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(rect.width)), 1);
  std::vector<WaveformColumn> local;
  std::vector<WaveformColumn>& columns = impl_ != nullptr ? impl_->envelopeColumns : local;
  columns.resize(n);
  const float w = rect.width / static_cast<float>(n);
  const float total = static_cast<float>(count);
  for (std::size_t i = 0; i < n; ++i) {
    const float start = std::max(total * static_cast<float>(i) / static_cast<float>(n), 0.0f);
    const float end = std::max(total * static_cast<float>(i + 1) / static_cast<float>(n), start);
    float mn = 0.0f, mx = 0.0f, rms = 0.0f;
    if (end - start >= 1.0f) {
      const std::size_t from = static_cast<std::size_t>(std::floor(start));
      const std::size_t to = std::min(static_cast<std::size_t>(std::ceil(end)), count);
      for (std::size_t k = from; k < to; ++k) {
        mn = std::min(mn, samples[k].min);
        mx = std::max(mx, samples[k].max);
        rms = std::max(rms, samples[k].rms);
      }
    } else {
      const float c = std::min((start + end) * 0.5f, total - 1.0f);
      const std::size_t k = static_cast<std::size_t>(std::floor(c));
      const std::size_t k2 = std::min(k + 1, count - 1);
      const float t = c - static_cast<float>(k);
      mn = samples[k].min + (samples[k2].min - samples[k].min) * t;
      mx = samples[k].max + (samples[k2].max - samples[k].max) * t;
      rms = samples[k].rms + (samples[k2].rms - samples[k].rms) * t;
    }
    const float x0 = rect.x + static_cast<float>(i) * w;
    const float x1 = i + 1 == n ? rect.x + rect.width : rect.x + static_cast<float>(i + 1) * w;
    columns[i] = {x0, x1 - x0, std::clamp(mn, -1.0f, 0.0f), std::clamp(mx, 0.0f, 1.0f), std::clamp(rms, 0.0f, 1.0f)};
  }
  DrawWaveformColumns(rect, columns.data(), columns.size(), color);
}

void Renderer::DrawWaveform(const zk::Rect& rect, const float* peaks, std::size_t count, const zk::Color& barColor,
                            const zk::Color& background, float playhead) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  FillRoundedRect(rect, 4.0f, background);
  if (peaks != nullptr && count != 0) {
    const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(rect.width)), 1);
    const float w = rect.width / static_cast<float>(n);
    const double f = static_cast<double>(count) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t from = static_cast<std::size_t>(std::floor(f * static_cast<double>(i)));
      const std::size_t to =
          std::min(std::max(static_cast<std::size_t>(std::floor(f * static_cast<double>(i + 1))), from + 1), count);
      float m = 0.0f;
      for (std::size_t k = from; k < to; ++k) m = std::max(m, peaks[k]);
      m = std::clamp(m, 0.0f, 1.0f);
      const float x0 = rect.x + static_cast<float>(i) * w;
      const float x1 = i + 1 == n ? rect.x + rect.width : rect.x + static_cast<float>(i + 1) * w;
      DrawWaveformColumn({x0, rect.y, x1 - x0, rect.height}, -m, m, m, barColor);
    }
  }
  if (playhead >= 0.0f && playhead <= 1.0f) {
    const float x = rect.x + playhead * rect.width;
    DrawLine({x, rect.y}, {x, rect.y + rect.height}, GetTheme().playhead, 1.5f);
  }
}

void Renderer::DrawSpectrogram(const zk::Rect& rect, const float* values, std::size_t columns, std::size_t rows,
                               std::uint64_t revision, const void* owner) {
  FillRoundedRect(rect, 4.0f, GetTheme().waveformBackground);
  if (!HasContext() || columns == 0 || rows == 0 || values == nullptr || owner == nullptr) return;
  Impl::SpectrogramImage& entry = impl_->spectrograms[owner];
  if (entry.pixels.empty() || entry.revision != revision || entry.columns != columns || entry.rows != rows) {
    std::vector<std::uint32_t> pixels;
    try {
      pixels.resize(columns * rows);
    } catch (const std::bad_alloc&) {
      return;
    }
    for (std::size_t i = 0; i < columns * rows; ++i) pixels[i] = SpectrogramColor(values[i]);
    entry.pixels = std::move(pixels);
    entry.revision = revision;
    entry.columns = columns;
    entry.rows = rows;
    impl_->spectrogramBuilds += 1;
  }
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetInterpolation(raster::Interpolation::High);
  c.SetAlpha(CgOpacity());
  c.DrawImage({entry.pixels.data(), static_cast<int>(columns), static_cast<int>(rows), columns, true}, rect);
  c.Restore();
}

std::uint64_t Renderer::SpectrogramBuilds() const {
  return impl_ ? impl_->spectrogramBuilds : 0;
}

}  // namespace zk::ui
