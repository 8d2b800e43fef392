#pragma once

// Splits mono audio into a low (< 250 Hz), mid and high (> 4 kHz) band with
// fourth-order Linkwitz-Riley crossovers (two cascaded Butterworth sections per
// edge), for the three-band waveform. One thread at a time; nothing allocates.

#include <cstddef>
#include <cstdint>

namespace zk::audio {

class BandSplitter {
 public:
  // One second-order section, transposed direct form II, a0 normalised to 1.
  struct Biquad {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    // A non-finite output or state resets the state and yields 0.
    float Process(float x) noexcept;
    void Reset() noexcept { z1 = z2 = 0; }
  };

  static constexpr float kLowCrossoverHz = 250.0f;
  static constexpr float kHighCrossoverHz = 4000.0f;

  explicit BandSplitter(std::uint32_t sampleRate);

  // Any out pointer may be null. A non-finite input counts as 0; a sample rate
  // of 0 gives silence in every band.
  void Process(float sample, float* low, float* mid, float* high) noexcept;
  // Writes low, mid, high interleaved (three floats per input sample).
  void ProcessMono(const float* samples, std::size_t count, float* out) noexcept;
  void Reset() noexcept;

  // Rate 0 or a cutoff that is not positive and finite: silent section; cutoff
  // at or above Nyquist: pass-through.
  static Biquad MakeLowPass(std::uint32_t sampleRate, float cutoffHz) noexcept;
  // Rate 0, non-finite cutoff or cutoff at or above Nyquist: silent section;
  // cutoff at or below 0: pass-through.
  static Biquad MakeHighPass(std::uint32_t sampleRate, float cutoffHz) noexcept;

 private:
  std::uint32_t sampleRate_;
  Biquad sections_[8];  // low: 0-1; high: 2-3; mid: 4-7
};

}  // namespace zk::audio
