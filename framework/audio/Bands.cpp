#include "framework/audio/Bands.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {

bool BandLayout::Usable() const noexcept {
  return bandCount >= 1 && bandCount <= 4096 && lowHz > 0.0f && std::isfinite(lowHz) && std::isfinite(highHz) &&
         highHz > lowHz;
}

double BandLayout::EdgeHz(std::uint32_t edge) const noexcept {
  if (!Usable() || edge > bandCount) return 0.0;
  if (edge == 0) return lowHz;
  if (edge == bandCount) return highHz;
  return lowHz * std::pow(static_cast<double>(highHz) / lowHz, static_cast<double>(edge) / bandCount);
}

double BandLayout::CenterHz(std::uint32_t band) const noexcept {
  if (!Usable() || band >= bandCount) return 0.0;
  return lowHz * std::pow(static_cast<double>(highHz) / lowHz, (band + 0.5) / bandCount);
}

double BandLayout::PositionOf(double hz) const noexcept {
  if (!Usable() || !(hz > 0.0)) return 0.0;
  return bandCount * std::log(hz / lowHz) / std::log(static_cast<double>(highHz) / lowHz);
}

namespace {

float LevelFromDecibels(double db, float floorDb, float ceilingDb) {
  return static_cast<float>(std::clamp((db - floorDb) / (static_cast<double>(ceilingDb) - floorDb), 0.0, 1.0));
}

}  // namespace

float BandLevelFromPower(double power, float floorDb, float ceilingDb) noexcept {
  if (!(power > 1e-30) || !(floorDb < ceilingDb)) return 0.0f;
  return LevelFromDecibels(10.0 * std::log10(power), floorDb, ceilingDb);
}

float BandLevelFromAmplitude(double amplitude, float floorDb, float ceilingDb) noexcept {
  return BandLevelFromPower(amplitude * amplitude, floorDb, ceilingDb);
}

float DecibelsFromBandLevel(float level, float floorDb, float ceilingDb) noexcept {
  if (!(ceilingDb > floorDb)) return floorDb;
  return floorDb + std::clamp(level, 0.0f, 1.0f) * (ceilingDb - floorDb);
}

bool MapSpectrumToBands(const SpectrumResult& spectrum, const BandLayout& layout, std::span<float> out, float floorDb,
                        float ceilingDb) {
  if (spectrum.sampleRate == 0 || spectrum.fftSize <= 1 || spectrum.power.size() != spectrum.fftSize / 2 + 1 ||
      spectrum.windowCount == 0 || !layout.Usable() || out.size() != layout.bandCount) {
    return false;
  }
  const double binHz = static_cast<double>(spectrum.sampleRate) / static_cast<double>(spectrum.fftSize);
  if (!(binHz > 0.0)) return false;
  const std::uint64_t lastBin = spectrum.fftSize / 2;
  for (std::uint32_t i = 0; i < layout.bandCount; ++i) {
    const double lo = layout.EdgeHz(i) / binHz;
    const double hi = layout.EdgeHz(i + 1) / binHz;
    if (!(lo < static_cast<double>(lastBin))) {
      out[i] = 0.0f;
      continue;
    }
    double loBin = std::floor(lo + 0.5);
    double hiBin = std::max(std::floor(hi + 0.5), loBin);
    loBin = std::clamp(loBin, 0.0, static_cast<double>(lastBin));
    hiBin = std::min(hiBin, static_cast<double>(lastBin));
    double sum = 0.0;
    std::uint64_t count = 0;
    for (auto k = static_cast<std::uint64_t>(loBin); k <= static_cast<std::uint64_t>(hiBin); ++k, ++count) {
      sum += spectrum.power[k];
    }
    const double mean = count > 0 ? sum / static_cast<double>(count) : 0.0;
    out[i] =
        (mean > 1e-30 && ceilingDb > floorDb) ? LevelFromDecibels(10.0 * std::log10(mean), floorDb, ceilingDb) : 0.0f;
  }
  return true;
}

bool ResampleBands(std::span<const float> in, const BandLayout& from, const BandLayout& to, std::span<float> out) {
  if (!from.Usable() || !to.Usable() || in.size() != from.bandCount || out.size() != to.bandCount) return false;
  const double sourceCount = from.bandCount;
  for (std::uint32_t i = 0; i < to.bandCount; ++i) {
    const double loEdge = to.EdgeHz(i);
    const double hiEdge = i + 1 == to.bandCount ? static_cast<double>(to.highHz) : to.EdgeHz(i + 1);
    const double a = std::max(loEdge > 0.0 ? from.PositionOf(loEdge) : 0.0, 0.0);
    const double b = std::min(hiEdge > 0.0 ? from.PositionOf(hiEdge) : 0.0, sourceCount);
    if (b <= a) {
      out[i] = 0.0f;
      continue;
    }
    double sum = 0.0;
    double weights = 0.0;
    const auto end = static_cast<std::uint32_t>(std::min(std::ceil(b), sourceCount));
    for (auto j = static_cast<std::uint32_t>(std::floor(a)); j < end; ++j) {
      const double w = std::min(j + 1.0, b) - std::max(static_cast<double>(j), a);
      if (w <= 0.0) continue;
      sum += w * in[j];
      weights += w;
    }
    out[i] = weights > 0.0 ? static_cast<float>(sum / weights) : 0.0f;
  }
  return true;
}

void SmoothBands(std::span<float> levels, float amount, std::span<float> scratch) {
  const std::size_t n = levels.size();
  if (n < 3 || !(amount > 0.0f) || scratch.size() < n) return;
  amount = std::min(amount, 1.0f);
  const int passes = static_cast<int>(2.0f * amount + 0.0001f) + 1;
  const float side = amount / 4.0f;
  const float centre = 1.0f - 2.0f * side;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t k = 0; k < n; ++k) {
      const float left = k == 0 ? levels[k] : levels[k - 1];
      const float right = k + 1 == n ? levels[k] : levels[k + 1];
      scratch[k] = side * left + centre * levels[k] + side * right;
    }
    std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n), levels.begin());
  }
}

void BandBallistics::Resize(std::size_t bands) {
  levels_.assign(bands, 0.0f);
  peaks_.assign(bands, 0.0f);
  holdTimes_.assign(bands, 0.0f);
}

void BandBallistics::SetAttackSeconds(float s) noexcept {
  attackSeconds_ = s > 0.0f ? s : 0.0f;
}
void BandBallistics::SetReleaseSeconds(float s) noexcept {
  releaseSeconds_ = s > 0.0f ? s : 0.0f;
}
void BandBallistics::SetPeakHold(float hold, float fall) noexcept {
  peakHoldSeconds_ = hold > 0.0f ? hold : 0.0f;
  peakFallSeconds_ = fall > 0.0f ? fall : 0.0f;
}

void BandBallistics::Update(std::span<const float> targets, float dt) noexcept {
  if (!(dt > 0.0f) || targets.size() != levels_.size()) return;
  for (std::size_t i = 0; i < levels_.size(); ++i) {
    const float t = std::clamp(targets[i], 0.0f, 1.0f);
    float& level = levels_[i];
    if (level < t) {
      level = attackSeconds_ == 0.0f ? t : std::min(t, level + dt / attackSeconds_);
    } else {
      level = releaseSeconds_ == 0.0f ? t : std::max(t, level - dt / releaseSeconds_);
    }
    float& peak = peaks_[i];
    if (peakHoldSeconds_ <= 0.0f || level >= peak) {
      peak = level;
      holdTimes_[i] = 0.0f;
    } else {
      holdTimes_[i] += dt;
      if (holdTimes_[i] > peakHoldSeconds_) {
        const float fall = peakFallSeconds_ == 0.0f ? 1.0f : dt / peakFallSeconds_;
        peak = std::max(level, peak - fall);
      }
    }
  }
}

void BandBallistics::Reset() noexcept {
  std::fill(levels_.begin(), levels_.end(), 0.0f);
  std::fill(peaks_.begin(), peaks_.end(), 0.0f);
  std::fill(holdTimes_.begin(), holdTimes_.end(), 0.0f);
}

}  // namespace zk::audio
