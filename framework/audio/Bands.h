#pragma once

// Logarithmically spaced frequency bands and normalised levels.
//
// A normalised level maps decibels linearly onto 0..1 between a floor and a
// ceiling, clamped: level = clamp((dB - floor) / (ceiling - floor), 0, 1).
// Band i of a layout runs from edge i to edge i + 1; edges are spaced
// geometrically from lowHz to highHz, so every band spans the same ratio.
// Plain functions and small values; refusals are silent (false, 0, no change).

#include <cstdint>
#include <span>
#include <vector>

#include "framework/audio/Spectrum.h"

namespace zk::audio {

struct BandLayout {
  std::uint32_t bandCount = 0;  // 1 to 4096 when usable
  float lowHz = 0.0f;           // > 0, finite
  float highHz = 0.0f;          // finite, > lowHz

  bool Usable() const noexcept;
  // Edge 0 is exactly lowHz and edge bandCount exactly highHz; 0 past the end.
  double EdgeHz(std::uint32_t edge) const noexcept;
  double CenterHz(std::uint32_t band) const noexcept;
  // Fractional band position of a frequency; 0 for hz <= 0.
  double PositionOf(double hz) const noexcept;

  friend bool operator==(const BandLayout&, const BandLayout&) = default;
};

float BandLevelFromPower(double power, float floorDb, float ceilingDb) noexcept;
float BandLevelFromAmplitude(double amplitude, float floorDb, float ceilingDb) noexcept;
float DecibelsFromBandLevel(float level, float floorDb, float ceilingDb) noexcept;

// Mean power of the nearest bins of each band as a level; false (out untouched)
// when the spectrum, layout or out size does not fit.
bool MapSpectrumToBands(const SpectrumResult& spectrum, const BandLayout& layout, std::span<float> out, float floorDb,
                        float ceilingDb);
// Carries levels between layouts, each destination band the overlap-weighted
// mean of the source bands it covers.
bool ResampleBands(std::span<const float> in, const BandLayout& from, const BandLayout& to, std::span<float> out);
// Blurs levels across neighbouring bands with the kernel (s, 1 - 2s, s),
// s = amount / 4, one to three passes.
void SmoothBands(std::span<float> levels, float amount, std::span<float> scratch);

// Meter ballistics per band: linear attack and release in level units per
// second, then a peak that holds and falls.
class BandBallistics {
 public:
  explicit BandBallistics(std::size_t bands = 0) { Resize(bands); }
  void Resize(std::size_t bands);
  void SetAttackSeconds(float seconds) noexcept;
  void SetReleaseSeconds(float seconds) noexcept;
  void SetPeakHold(float holdSeconds, float fallSeconds) noexcept;
  void Update(std::span<const float> targets, float dtSeconds) noexcept;
  void Reset() noexcept;

  const std::vector<float>& Levels() const noexcept { return levels_; }
  const std::vector<float>& Peaks() const noexcept { return peaks_; }

 private:
  std::vector<float> levels_;
  std::vector<float> peaks_;
  std::vector<float> holdTimes_;
  float attackSeconds_ = 0.01f;
  float releaseSeconds_ = 0.35f;
  float peakHoldSeconds_ = 0.0f;
  float peakFallSeconds_ = 1.2f;
};

}  // namespace zk::audio
