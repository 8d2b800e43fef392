#pragma once

// A compact per-row digest of audio for visualizations, animate-from-audio,
// silence finding and the feature report. A row covers 512 sample frames and
// holds, per channel, 64 band levels (30 Hz .. 16 kHz, geometric) and a signal
// level, and for the mono mix a peak level, an onset strength and eight
// (minimum, maximum) waveform pairs, one per 64 frames. The track carries four
// summary levels and a beat grid.
//
// Levels are normalised levels (floor -90 dB, ceiling 0 dB) stored as bytes:
// 0 at or below 0, 255 at or above 1, else trunc(level x 255 + 0.5); a byte b
// reads back as b / 255. Row r starts at r x 512 / sampleRate seconds.
//
// A builder belongs to one thread; a finished track is an immutable value read
// by any thread. Nothing reports errors: bad input gives empty or default
// results, and callers check Valid().

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/audio/Bands.h"
#include "framework/audio/BeatDetector.h"
#include "framework/audio/Spectrum.h"

namespace zk::audio {

inline constexpr std::uint32_t kFeatureFramesPerRow = 512;
inline constexpr std::uint32_t kFeatureFftSize = 2048;
inline constexpr std::uint32_t kFeatureBands = 64;
inline constexpr std::uint32_t kFeatureWavePairs = 8;
inline constexpr std::uint64_t kFeatureMaxRows = 8'000'000;
inline constexpr std::uint64_t kFeatureMaxBeats = 1'000'000;

BandLayout FeatureBandLayout();

struct FeatureBeatGrid {
  double bpm = 0.0;  // 0: no grid
  double confidence = 0.0;
  std::vector<double> beats;  // seconds, strictly increasing
  friend bool operator==(const FeatureBeatGrid&, const FeatureBeatGrid&) = default;
};

struct FeatureTrack {
  std::uint32_t sampleRate = 0;
  std::uint32_t channels = 0;
  std::uint64_t frameCount = 0;
  bool complete = false;
  float peakBandLevel = 0.0f;
  float typicalBandLevel = 0.0f;
  float peakChannelLevel = 0.0f;
  float typicalChannelLevel = 0.0f;
  FeatureBeatGrid beatGrid;
  std::vector<std::uint8_t> bands;          // row, channel, band
  std::vector<std::uint8_t> channelLevels;  // row, channel
  std::vector<std::uint8_t> peakLevels;     // row; its length is the row count
  std::vector<std::uint16_t> onsets;        // row; 65535 at the strongest onset
  std::vector<std::int8_t> wave;            // row x 16: eight (min, max) pairs, x 127

  std::size_t Rows() const noexcept { return peakLevels.size(); }
  double SecondsPerRow() const noexcept;
  double Duration() const noexcept;
  double RowAt(double seconds) const noexcept;
  std::size_t ByteSize() const noexcept;
  bool Valid() const noexcept;

  friend bool operator==(const FeatureTrack&, const FeatureTrack&) = default;
};

class FeatureBuilder {
 public:
  // One analysed row: 147 bytes.
  struct Row {
    std::uint8_t bands[2 * kFeatureBands] = {};  // channel 0, then 1 (zero for mono)
    std::uint8_t channelLevels[2] = {};
    std::uint8_t peakLevel = 0;
    std::int8_t wave[2 * kFeatureWavePairs] = {};
  };

  // Valid for rate 1..768000 and 1 or 2 channels; an invalid builder ignores
  // all input. `rowCap` exists for tests of the cap; the system uses the default.
  FeatureBuilder(std::uint32_t sampleRate, std::uint32_t channels, std::uint64_t rowCap = kFeatureMaxRows);

  // Interleaved frames. Past the row cap the frames are counted and still
  // reach the beat detector, but their samples are discarded, so the queues
  // never grow without bound.
  void AppendInterleaved(const float* samples, std::uint64_t frames);
  // The track of everything appended; the builder is unchanged.
  FeatureTrack Finish(bool complete) const;

  bool Valid() const noexcept { return valid_; }
  std::size_t QueuedSamples() const noexcept { return queues_[0].size(); }
  std::size_t RowCount() const noexcept { return rows_.size(); }

 private:
  Row AnalyzeRow(SpectrumAccumulator& spectrum, std::size_t offset, std::size_t available) const;

  std::uint32_t sampleRate_;
  std::uint32_t channels_;
  std::uint64_t frameCount_ = 0;
  std::uint64_t rowCap_;
  bool valid_;
  std::vector<float> queues_[2];
  std::vector<Row> rows_;
  SpectrumAccumulator spectrum_;
  BeatDetector::OnsetAccumulator onsets_;
  std::vector<float> mono_;
};

struct WaveSpan {
  float min = 0.0f;
  float max = 0.0f;
};

struct BeatContext {
  bool valid = false;
  std::int64_t beatIndex = -1;  // last beat at or before the time; -1 before the first
  double phase = 0.0;           // 0..1 between the previous and the next beat
  double sincePrevious = 0.0;
  double untilNext = 0.0;
};

struct FeatureSampleRequest {
  double seconds = 0.0;
  float attackSeconds = 0.0f;   // rows this long after the time count, weighted down linearly
  float releaseSeconds = 0.0f;  // rows this long before the time count, weighted down linearly
  bool perChannel = false;
  const FeatureBeatGrid* beatGrid = nullptr;  // null: the track's own
};

struct FeatureSample {
  bool valid = false;
  std::uint32_t channels = 0;
  float bands[kFeatureBands] = {};
  float channelBands[2][kFeatureBands] = {};
  float channelLevels[2] = {};
  float level = 0.0f;
  float peak = 0.0f;
  float onset = 0.0f;
  float low = 0.0f;
  float mid = 0.0f;
  float high = 0.0f;
  BeatContext beat;
};

bool SampleFeatureBands(const FeatureTrack& track, double seconds, std::span<float> out);
bool SampleFeatureWave(const FeatureTrack& track, double startSeconds, double spanSeconds, std::span<WaveSpan> out);
FeatureSample SampleFeatures(const FeatureTrack& track, const FeatureSampleRequest& request);
BeatContext BeatContextAt(const FeatureBeatGrid& grid, double seconds);

}  // namespace zk::audio
