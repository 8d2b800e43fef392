#pragma once

// Loudness after ITU-R BS.1770 / EBU R 128: K-weighted mean square in 100 ms
// blocks, gated integrated loudness over 400 ms windows (absolute gate -70
// LUFS, relative gate 10 LU below), the loudest 3 s and 400 ms windows, a true
// peak from four-times oversampling and the sample peak. Every loudness or
// decibel result has the floor -160, which also stands for nothing measurable.
// Every channel weighs 1.0. A meter belongs to one thread; the functions on
// block energies are pure. Nothing reports errors.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zk::audio {

inline constexpr double kLoudnessFloor = -160.0;

struct LoudnessMeasurement {
  float integratedLufs = -160.0f;
  float shortTermMaxLufs = -160.0f;
  float momentaryMaxLufs = -160.0f;
  float truePeakDbtp = -160.0f;
  float samplePeakDb = -160.0f;
  std::uint64_t frames = 0;
  std::uint32_t channels = 0;
  std::uint32_t sampleRate = 0;
};

double LoudnessForEnergy(double energy) noexcept;
double EnergyForLoudness(double lufs) noexcept;
float DecibelsForAmplitude(double amplitude) noexcept;

// Over 100 ms block energies.
float IntegratedLoudness(std::span<const double> blockEnergies) noexcept;
float MaximumShortTermLoudness(std::span<const double> blockEnergies) noexcept;
float MaximumMomentaryLoudness(std::span<const double> blockEnergies) noexcept;

// High shelf then high-pass, recomputed for the actual rate (0 is taken as 48 kHz).
class KWeightingFilter {
 public:
  struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Process(double x) noexcept;
  };
  explicit KWeightingFilter(std::uint32_t sampleRate);
  double Process(double x) noexcept { return stage2_.Process(stage1_.Process(x)); }
  void Reset() noexcept;

 private:
  Biquad stage1_;
  Biquad stage2_;
};

// Four-phase, 16-tap windowed-sinc interpolator; phase 0 reproduces the sample
// pushed seven steps earlier, so after Flush the true peak is at least the
// sample peak.
class TruePeakMeter {
 public:
  static constexpr int kPhases = 4;
  static constexpr int kTaps = 16;

  explicit TruePeakMeter(std::uint32_t channels);
  void Push(std::uint32_t channel, float x) noexcept;
  void Flush() noexcept;
  double TruePeak() const noexcept { return truePeak_; }

 private:
  // Tap j of all four phases side by side, so that the four sums run together
  // (each still adds its taps in order 0..15).
  std::array<std::array<double, kPhases>, kTaps> taps_{};
  // Per channel the last 16 samples twice over, so that the window newest
  // first is always contiguous at [head, head + 16) and nothing shifts.
  struct History {
    std::array<double, 2 * kTaps> ring{};
    int head = 0;
  };
  std::vector<History> history_;
  double truePeak_ = 0.0;
};

class LoudnessMeter {
 public:
  LoudnessMeter(std::uint32_t sampleRate, std::uint32_t channels);
  // Interleaved frames; non-finite samples are skipped entirely.
  void Push(const float* frames, std::uint64_t count);
  // Call once, at the end.
  LoudnessMeasurement Finish();

  std::uint64_t BlockFrames() const noexcept { return blockFrames_; }
  const std::vector<double>& BlockEnergies() const noexcept { return blockEnergies_; }

 private:
  std::uint32_t sampleRate_;
  std::uint32_t channels_;
  std::uint64_t blockFrames_;
  std::vector<KWeightingFilter> filters_;
  TruePeakMeter truePeak_;
  std::vector<double> blockEnergies_;
  double blockSum_ = 0.0;
  std::uint64_t blockFill_ = 0;
  std::uint64_t framesMeasured_ = 0;
  double samplePeak_ = 0.0;
};

// Measures interleaved samples in one call; all floors for 0 channels or rate.
LoudnessMeasurement MeasureLoudness(std::span<const float> samples, std::uint32_t channels, std::uint32_t sampleRate);

}  // namespace zk::audio
