#pragma once
// What the music visualization painter draws one frame from: the resolved settings, the
// band levels of the sound (overall, peak-held, per channel), the history rows of the
// scrolling styles, a waveform window, level summaries, the beat position and a colour
// ramp. Built by the engine from the sound's audio features (or as a calm resting
// spectrum before the sound is analysed); read by the painter.
//
// Plain values; any thread.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "project/presets/VisualizationSettings.h"

namespace mt::gfx {

// 256 RGBA colours of four floats, indexed by level (0 at entry 0, 1 at entry 255).
struct VisualizationRamp {
  static constexpr int kEntries = 256;
  std::array<float, kEntries * 4> rgba{};

  // White fading to a warm tint: entry i = (1, 1 - 0.15 i/255, 1 - 0.35 i/255, 1), for
  // visualizations without a colour gradient.
  static VisualizationRamp Neutral();
  // The colour at `level` (clamped to 0..1; not a number reads as 0), linear between the
  // two nearest entries, into out[0..3]. A null output does nothing.
  void Sample(double level, float* out) const;

  friend bool operator==(const VisualizationRamp&, const VisualizationRamp&) = default;
};

struct VisualizationInput {
  mt::project::VisualizationSettings settings;
  std::vector<float> bandLevels;  // one per output band, 0..1
  std::vector<float> peakBandLevels;
  std::vector<float> leftBandLevels;
  std::vector<float> rightBandLevels;
  std::vector<float> history;                     // rows x bands, newest row first
  std::vector<std::pair<float, float>> waveform;  // (minimum, maximum), -1..1
  int32_t playheadIndex = 0;                      // the waveform point of the audio time
  float level = 0.0f;
  float energy = 0.0f;
  float low = 0.0f;
  float mid = 0.0f;
  float high = 0.0f;
  float onset = 0.0f;
  bool beatValid = false;
  double beatPhase = 0.0;  // seconds since the beat / beat period
  double secondsSinceBeat = 0.0;
  double secondsToNextBeat = 0.0;
  double beatPeriod = 0.5;  // seconds
  int64_t beatIndex = -1;
  std::vector<float> recentBeatAges;  // seconds, newest first, at most four
  std::vector<uint64_t> recentBeatIndices;
  double clockTime = 0.0;  // seconds of the effect's running time
  VisualizationRamp ramp;
  bool resting = false;  // the resting spectrum, not analysed audio
};

}  // namespace mt::gfx
