#include "framework/audio/Spectrum.h"

#include "framework/audio/Fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace zk::audio {

bool IsSpectrumFftSize(std::uint64_t size) noexcept {
  return size >= 2 && (size & (size - 1)) == 0;
}

float SpectrumResult::BinFrequency(std::uint64_t bin) const noexcept {
  if (fftSize == 0 || bin >= power.size()) return 0.0f;
  return static_cast<float>(static_cast<double>(bin) * sampleRate / static_cast<double>(fftSize));
}

float SpectrumResult::Decibels(std::uint64_t bin, float floorDb) const noexcept {
  if (bin >= power.size()) return floorDb;
  return std::max(floorDb, 10.0f * std::log10(std::max(power[bin], 1e-30f)));
}

SpectrumAccumulator::SpectrumAccumulator(std::uint32_t sampleRate, std::uint64_t fftSize)
    : sampleRate_(sampleRate), fftSize_(fftSize) {
  if (sampleRate == 0 || !IsSpectrumFftSize(fftSize)) return;
  const std::size_t n = static_cast<std::size_t>(fftSize);
  window_.resize(n);
  if (n == 2) {
    window_[0] = window_[1] = 1.0f;
  } else {
    const float twoPi = static_cast<float>(2.0 * std::numbers::pi);
    for (std::size_t i = 0; i < n; ++i) {
      window_[i] = 0.5f - 0.5f * std::cos(twoPi * static_cast<float>(i) / static_cast<float>(n - 1));
    }
  }
  for (float w : window_) windowSum_ += w;
  valid_ = windowSum_ > 0.0f;
  if (!valid_) {
    window_.clear();
    return;
  }
  re_.resize(n);
  im_.resize(n);
  powerSum_.assign(n / 2 + 1, 0.0);
}

bool SpectrumAccumulator::AddWindow(std::span<const float> samples) noexcept {
  if (!valid_ || samples.size() != fftSize_) return false;
  const std::size_t n = static_cast<std::size_t>(fftSize_);
  for (std::size_t i = 0; i < n; ++i) {
    re_[i] = samples[i] * window_[i];
    im_[i] = 0.0f;
  }
  FftRadix2(re_.data(), im_.data(), n, false);
  const std::size_t last = n / 2;
  for (std::size_t k = 0; k <= last; ++k) {
    const float scale = (k == 0 || k == last) ? 1.0f : 2.0f;
    const float amplitude = scale * std::hypot(re_[k], im_[k]) / windowSum_;
    powerSum_[k] += static_cast<double>(amplitude) * static_cast<double>(amplitude);
  }
  ++windowCount_;
  return true;
}

SpectrumResult SpectrumAccumulator::Finish() const {
  SpectrumResult result;
  result.sampleRate = sampleRate_;
  result.fftSize = fftSize_;
  result.windowCount = windowCount_;
  if (!valid_) return result;
  result.power.resize(powerSum_.size(), 0.0f);
  if (windowCount_ == 0) return result;
  const double inverse = 1.0 / static_cast<double>(windowCount_);
  for (std::size_t k = 0; k < powerSum_.size(); ++k) result.power[k] = static_cast<float>(powerSum_[k] * inverse);
  return result;
}

void SpectrumAccumulator::Reset() noexcept {
  std::fill(powerSum_.begin(), powerSum_.end(), 0.0);
  windowCount_ = 0;
}

}  // namespace zk::audio
