#pragma once

// Waveform summaries at several resolutions. For each level (a number of
// frames per bin) and each channel, a bin holds the minimum, maximum and RMS of
// its samples. Coarse levels serve zoomed-out timelines, fine ones zoomed-in.
//
//   level 0 (256 frames/bin):  |b0|b1|b2|b3|...      bins stored bin-major:
//   level 1 (1024 frames/bin): |    b0     |  ...    entry = bin x channels + channel
//
// A level covering F frames holds ceil(F / frames per bin) bins per channel;
// the last may cover fewer frames. A pyramid is an immutable value once built
// and may be read from any thread; an accumulator belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zk::audio {

struct PeakBin {
  float minimum = 0.0f;
  float maximum = 0.0f;
  float rms = 0.0f;
  friend bool operator==(const PeakBin&, const PeakBin&) = default;
};

struct PeakLevel {
  std::uint32_t framesPerBin = 0;
  std::vector<PeakBin> bins;  // bin-major
  friend bool operator==(const PeakLevel&, const PeakLevel&) = default;
};

struct PeakPyramid {
  std::uint32_t sampleRate = 0;
  std::uint32_t channels = 0;
  std::uint64_t frames = 0;       // frames covered
  std::vector<PeakLevel> levels;  // strictly increasing frames per bin
  bool complete = false;          // false for a snapshot of a source still being read

  bool Empty() const noexcept;
  std::uint64_t BinCount(std::size_t level) const noexcept;
  // A level index past the last is clamped to the last; 0 without levels.
  double FramesPerBin(std::size_t level) const noexcept;
  double SecondsPerBin(std::size_t level) const noexcept;
  // The coarsest level whose frames per bin is at most the density; 0 when the
  // density is below the first level's, NaN, or there are no levels.
  std::size_t LevelFor(double framesPerPixel) const noexcept;
  std::uint64_t BinForFrame(std::uint64_t frame, std::size_t level) const noexcept;
  const PeakBin* At(std::size_t level, std::uint64_t bin, std::uint32_t channel) const noexcept;
  const PeakBin* AtFrame(std::uint64_t frame, std::size_t level, std::uint32_t channel) const noexcept;

  friend bool operator==(const PeakPyramid&, const PeakPyramid&) = default;
};

// Builds a pyramid incrementally from interleaved float frames; Snapshot hands
// out a pyramid of everything so far while accumulation goes on.
class PeakAccumulator {
 public:
  // Rate and channels below 1 become 1. A bin size becomes a level only when it
  // is non-zero and larger than the last accepted one; with none accepted there
  // is one level of 1 frame per bin.
  PeakAccumulator(std::uint32_t sampleRate, std::uint32_t channels, std::span<const std::uint32_t> binSizes);

  // Non-finite samples count as 0. Null samples or 0 frames do nothing.
  void AppendInterleaved(const float* samples, std::uint64_t frames);
  PeakPyramid Snapshot(bool complete) const;

 private:
  struct LevelState {
    std::uint32_t framesPerBin = 1;
    std::uint32_t count = 0;
    std::vector<float> minimum;
    std::vector<float> maximum;
    std::vector<double> sumSquares;
    std::vector<PeakBin> bins;
  };
  void Flush(LevelState& level);
  static void AppendPartial(const LevelState& level, std::uint32_t channels, std::vector<PeakBin>& bins);

  std::uint32_t sampleRate_;
  std::uint32_t channels_;
  std::uint64_t frames_ = 0;
  std::vector<LevelState> levels_;
};

// A complete pyramid of interleaved samples in one call. Chained sizes (each a
// multiple of the one before) are derived from the finest level, reading the
// samples once; other sequences take every level from the samples directly.
PeakPyramid BuildPeakPyramid(const float* samples, std::uint64_t frames, std::uint32_t sampleRate,
                             std::uint32_t channels, std::span<const std::uint32_t> binSizes);

}  // namespace zk::audio
