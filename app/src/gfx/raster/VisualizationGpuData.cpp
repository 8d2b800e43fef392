#include "gfx/raster/VisualizationGpuData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt::gfx {
namespace {

float Finite(double v) {
  return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

}  // namespace

void VisualizationGpuData::Set(const VisualizationInput& input, int32_t width, int32_t height) {
  const auto& s = input.settings;
  const int bands = std::clamp(s.bands, 1, kMaxBands);
  const int historyRows = std::clamp(s.HistoryRows(), 0, kMaxHistoryRows);
  const size_t samples = input.waveform.size();
  const int waveform = static_cast<int>(std::min<size_t>(samples, kMaxWaveform));

  double pulse = 0.0;
  if (input.beatValid) pulse = std::exp(-std::max(input.secondsSinceBeat, 0.0) / std::max(s.beatFalloff, 0.02));
  pulse = std::min(pulse + s.onsetAmount * input.onset, 1.0);
  double push = 0.0;
  if (input.beatValid && s.beatResponse != 0) {
    const double phase = input.beatPhase;
    const double number = static_cast<double>(input.beatIndex % 65536);
    push = s.beatAmount * 0.35 * (phase + number - std::sin(2.0 * std::numbers::pi * phase) / (2.0 * std::numbers::pi));
  }
  const double motion = (input.clockTime + push) * s.speed;
  const double cursor = static_cast<double>(waveform) * input.playheadIndex / std::max<double>(samples, 1.0);

  const double slots[kConstants] = {static_cast<double>(width),
                                    static_cast<double>(height),
                                    input.clockTime,
                                    static_cast<double>(s.style),
                                    static_cast<double>(bands),
                                    static_cast<double>(historyRows),
                                    static_cast<double>(waveform),
                                    static_cast<double>(s.colorAlong),
                                    input.level * s.reaction,
                                    input.low * s.reaction * s.amplitude,
                                    input.mid * s.reaction,
                                    input.high * s.reaction,
                                    s.fill,
                                    s.innerRadius,
                                    s.size,
                                    s.glow,
                                    static_cast<double>(s.mirror),
                                    static_cast<double>(s.channels),
                                    s.roundCaps ? 1.0 : 0.0,
                                    s.peakHold ? 1.0 : 0.0,
                                    pulse,
                                    static_cast<double>(s.beatResponse),
                                    s.beatAmount,
                                    s.rings ? 1.0 : 0.0,
                                    s.perspective,
                                    cursor,
                                    input.resting ? 1.0 : 0.0,
                                    input.onset,
                                    motion,
                                    static_cast<double>(s.shape),
                                    s.sway,
                                    s.symmetric ? 1.0 : 0.0,
                                    s.intensity,
                                    s.amplitude,
                                    s.reaction,
                                    s.speed,
                                    static_cast<double>(s.edge),
                                    static_cast<double>(s.align),
                                    s.length,
                                    s.fade,
                                    s.height,
                                    s.blur,
                                    s.baseline,
                                    s.ambient};
  for (int i = 0; i < kConstants; ++i) constants[static_cast<size_t>(i)] = Finite(slots[i]);

  std::fill(texture.begin(), texture.end(), 0.0f);
  const std::vector<float>* series[4] = {&input.bandLevels, &input.peakBandLevels, &input.leftBandLevels,
                                         &input.rightBandLevels};
  for (int c = 0; c < 4; ++c) {
    const int n = std::min(bands, static_cast<int>(series[c]->size()));
    for (int i = 0; i < n; ++i) Texel(i, 0)[c] = Finite((*series[c])[static_cast<size_t>(i)]);
  }
  for (int r = 0; r < historyRows; ++r) {
    for (int i = 0; i < bands; ++i) {
      const size_t at = static_cast<size_t>(r) * bands + i;
      if (at < input.history.size()) Texel(i, kHistoryRow + r)[0] = Finite(input.history[at]);
    }
  }
  for (int k = 0; k < waveform; ++k) {
    const size_t start = static_cast<size_t>(static_cast<double>(samples) * k / waveform);
    const size_t end = std::max(static_cast<size_t>(static_cast<double>(samples) * (k + 1) / waveform), start + 1);
    double lo = 1.0, hi = -1.0;
    for (size_t j = start; j < end && j < samples; ++j) {
      const float a = input.waveform[j].first;
      const float b = input.waveform[j].second;
      lo = std::min(lo, std::isfinite(a) ? static_cast<double>(a) : 0.0);
      hi = std::max(hi, std::isfinite(b) ? static_cast<double>(b) : 0.0);
    }
    float* texel = Texel(k % kTextureWidth, kWaveformRow + k / kTextureWidth);
    texel[0] = Finite(lo);
    texel[1] = Finite(hi);
  }
  for (int e = 0; e < VisualizationRamp::kEntries; ++e) {
    float* texel = Texel(e % kTextureWidth, kRampRow + e / kTextureWidth);
    for (int c = 0; c < 4; ++c) texel[c] = Finite(input.ramp.rgba[static_cast<size_t>(e) * 4 + c]);
  }
  for (int k = 0; k < 4; ++k) {
    float* texel = Texel(k, kBeatRow);
    if (static_cast<size_t>(k) < input.recentBeatAges.size()) {
      texel[0] = Finite(input.recentBeatAges[static_cast<size_t>(k)]);
      const uint64_t number =
          static_cast<size_t>(k) < input.recentBeatIndices.size() ? input.recentBeatIndices[static_cast<size_t>(k)] : 0;
      texel[1] = static_cast<float>(number % 65536);
    } else {
      texel[0] = -1.0f;
      texel[1] = 0.0f;
    }
  }
}

void VisualizationPlateSize(int32_t style, int32_t width, int32_t height, int32_t* plateWidth, int32_t* plateHeight) {
  int32_t w = width < 2 ? 1 : width;
  int32_t h = height < 2 ? 1 : height;
  const bool heavy = style == 4 || style == 5 || style == 7 || style == 32;
  const int32_t limit = heavy ? 1080 : 2160;
  if (h > limit) {
    w = std::max(1, static_cast<int32_t>(std::lround(static_cast<double>(limit) / h * w)));
    h = limit;
  }
  if (plateWidth != nullptr) *plateWidth = w;
  if (plateHeight != nullptr) *plateHeight = h;
}

}  // namespace mt::gfx
