#pragma once

// Quiet stretches of analysed audio, for silence removal, duck-under planning,
// cut-point placement and skip-silence playback. Plain functions over finished
// tracks; any thread. Ranges come in time order and never overlap.

#include <vector>

#include "framework/audio/FeatureTrack.h"
#include "framework/audio/VoiceActivity.h"

namespace zk::audio {

struct SilenceSettings {
  float belowLoudDb = 32.0f;  // quiet: this far below the typical loud level
  float hysteresisDb = 0.0f;  // a quiet run ends this far above the quiet threshold
  double minimumSilenceSeconds = 0.35;
  double leadInSeconds = 0.1;       // moved off each range's start
  double leadOutSeconds = 0.12;     // moved off each range's end
  double minimumKeepSeconds = 0.2;  // ranges closer than this merge
};

struct VadSettings {
  float speechProbability = 0.5f;    // clamped to 0.05..0.95
  float releaseProbability = 0.35f;  // at least 0.02, at most speechProbability
  double minimumSilenceSeconds = 0.35;
  double leadInSeconds = 0.1;
  double leadOutSeconds = 0.12;
  double minimumKeepSeconds = 0.2;
};

struct SilenceRange {
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const SilenceRange&, const SilenceRange&) = default;
};

struct SilenceSkip {
  bool found = false;
  double resumeAt = 0.0;     // end of the silence
  double skipSeconds = 0.0;  // from the asked time to resumeAt
};

std::vector<SilenceRange> FindSilence(const FeatureTrack& track, const SilenceSettings& settings);
// The quietest row start within `radius` seconds of `time` (the time itself
// when nothing can be measured).
double QuietestNear(const FeatureTrack& track, double time, double radius);
std::vector<SilenceRange> FindSilenceFromVad(const VadTrack& track, const VadSettings& settings);
SilenceSkip SkipSilenceAt(const VadTrack& track, double time, const VadSettings& settings);

}  // namespace zk::audio
