#pragma once

// Tempo and beats of music from its onset envelope:
//   1. every 512 samples, the spectral flux of a 1024-sample window (how much
//      the magnitude spectrum grew since the previous window);
//   2. the tempo is the autocorrelation lag of the detrended envelope that
//      scores best in the tempo range, counting its double and triple lags;
//   3. beats lie on a grid of that period at the phase with the most onset
//      energy, each moved to a nearby strong onset when there is one.
// Envelope frame i covers samples 512 i .. 512 i + 1023 and sits at time
// i / (rate / 512) s. A bpm of 0 means no tempo was found. One thread.

#include <cstdint>
#include <span>
#include <vector>

#include "framework/audio/Spectrum.h"

namespace zk::audio {

struct BeatDetectParams {
  double minimumBpm = 70.0;     // at least 20
  double maximumBpm = 180.0;    // above the minimum, at most 400
  double sensitivity = 0.5;     // 0..1: raises the onset level a beat needs to snap
  double markersPerBeat = 1.0;  // above 0
};

struct BeatDetectResult {
  double bpm = 0.0;
  std::vector<double> beats;  // seconds from the first sample, strictly increasing
  double confidence = 0.0;    // 0..1
};

class BeatDetector {
 public:
  static constexpr std::uint32_t kWindow = 1024;
  static constexpr std::uint32_t kHop = 512;

  class OnsetAccumulator {
   public:
    explicit OnsetAccumulator(std::uint32_t sampleRate);
    // Mono samples; ignored when invalid or empty.
    void Push(std::span<const float> samples);
    // The detrended envelope; empty when invalid or no window was analysed.
    std::vector<float> Envelope() const;
    BeatDetectResult Finish(const BeatDetectParams& params) const;
    bool Valid() const noexcept { return valid_; }
    std::uint64_t SamplesPushed() const noexcept { return samplesPushed_; }

   private:
    void Analyse(std::span<const float> window);

    SpectrumAccumulator spectrum_;
    std::vector<float> pending_;
    std::vector<float> previousMagnitudes_;
    std::vector<float> envelope_;
    std::uint32_t sampleRate_;
    std::uint64_t samplesPushed_ = 0;
    bool valid_;
  };

  static std::vector<float> OnsetEnvelope(std::span<const float> samples, std::uint32_t sampleRate);
  static BeatDetectResult Analyze(std::span<const float> samples, std::uint32_t sampleRate,
                                  const BeatDetectParams& params);
};

}  // namespace zk::audio
