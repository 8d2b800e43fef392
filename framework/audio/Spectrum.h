#pragma once

// An averaged single-sided power spectrum of fixed-size windows of mono
// samples: Hann window, in-place radix-2 FFT in single precision, amplitudes
// normalised by the window sum so that a full-scale sine at a bin centre reads
// power 1. Value-like; one thread at a time; refusals are silent.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zk::audio {

// True for powers of two from 2 upward.
bool IsSpectrumFftSize(std::uint64_t size) noexcept;

struct SpectrumResult {
  std::uint32_t sampleRate = 0;
  std::uint64_t fftSize = 0;
  std::uint64_t windowCount = 0;
  std::vector<float> power;  // N/2 + 1 bins; bin k lies at k x sampleRate / N Hz

  // 0 for an invalid bin index or size.
  float BinFrequency(std::uint64_t bin) const noexcept;
  // max(floorDb, 10 log10(max(power, 1e-30))); floorDb for an invalid bin.
  float Decibels(std::uint64_t bin, float floorDb) const noexcept;
};

class SpectrumAccumulator {
 public:
  // Invalid (refusing every window, allocating nothing) for rate 0 or a size
  // that is no FFT size.
  SpectrumAccumulator(std::uint32_t sampleRate, std::uint64_t fftSize);
  SpectrumAccumulator(const SpectrumAccumulator&) = delete;
  SpectrumAccumulator& operator=(const SpectrumAccumulator&) = delete;

  bool Valid() const noexcept { return valid_; }
  std::uint64_t FftSize() const noexcept { return fftSize_; }
  std::uint64_t WindowCount() const noexcept { return windowCount_; }
  float WindowSum() const noexcept { return windowSum_; }
  const std::vector<float>& Window() const noexcept { return window_; }

  // Transforms and accumulates one window of exactly FftSize() samples;
  // allocates nothing. False (nothing changed) otherwise.
  bool AddWindow(std::span<const float> samples) noexcept;
  // The mean power per bin (zeros before any window; empty when invalid).
  SpectrumResult Finish() const;
  void Reset() noexcept;

 private:
  std::uint32_t sampleRate_;
  std::uint64_t fftSize_;
  bool valid_ = false;
  float windowSum_ = 0.0f;
  std::uint64_t windowCount_ = 0;
  std::vector<float> window_;
  std::vector<float> re_;
  std::vector<float> im_;
  std::vector<double> powerSum_;
};

}  // namespace zk::audio
