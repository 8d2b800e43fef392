#pragma once
// Generated audio for the planner tests: speech-like bursts (a voiced tone with
// harmonics, its level moving with the syllables) between silent gaps, and the
// feature track framework/audio makes of it; and an envelope source over fixed tracks.

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/audio/FeatureTrack.h"
#include "framework/audio/VoiceActivity.h"
#include "project/planners/AudioEnvelopeSource.h"

namespace mt::project::testing {

struct Burst {
  double start = 0.0;  // seconds
  double end = 0.0;
};

// Mono samples at `rate` lasting `seconds`: the bursts sound, the rest is digital silence.
inline std::vector<float> SpeechBursts(uint32_t rate, double seconds, const std::vector<Burst>& bursts) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.0f);
  const double twoPi = 2.0 * std::numbers::pi;
  for (const Burst& b : bursts) {
    for (size_t i = static_cast<size_t>(b.start * rate); i < static_cast<size_t>(b.end * rate) && i < samples.size();
         ++i) {
      const double t = static_cast<double>(i) / rate;
      const double syllables = 0.7 + 0.3 * std::sin(twoPi * 4.0 * t);
      const double voice =
          std::sin(twoPi * 180.0 * t) + 0.5 * std::sin(twoPi * 360.0 * t) + 0.25 * std::sin(twoPi * 720.0 * t);
      samples[i] = static_cast<float>(0.3 * syllables * voice);
    }
  }
  return samples;
}

inline std::shared_ptr<const zk::audio::FeatureTrack> FeaturesOf(const std::vector<float>& mono, uint32_t rate) {
  zk::audio::FeatureBuilder builder(rate, 1);
  builder.AppendInterleaved(mono.data(), mono.size());
  return std::make_shared<const zk::audio::FeatureTrack>(builder.Finish(true));
}

// An envelope source over fixed tracks, keyed by media id (any stream).
class FixedEnvelopes : public AudioEnvelopeSource {
 public:
  std::map<uint64_t, std::shared_ptr<const zk::audio::FeatureTrack>> features;
  std::map<uint64_t, std::shared_ptr<const zk::audio::VadTrack>> vads;
  std::set<uint64_t> analyzing;
  std::set<uint64_t> analyzingVad;
  std::set<uint64_t> inaudible;
  std::map<uint64_t, std::wstring> errors;
  double progress = 0.0;

  std::shared_ptr<const zk::audio::FeatureTrack> For(uint64_t id, int32_t) const override {
    const auto it = features.find(id);
    return it == features.end() ? nullptr : it->second;
  }
  bool IsAudible(uint64_t id) const override { return !inaudible.contains(id); }
  bool IsAnalyzing(uint64_t id, int32_t) const override { return analyzing.contains(id); }
  std::wstring AnalysisError(uint64_t id, int32_t) const override {
    const auto it = errors.find(id);
    return it == errors.end() ? std::wstring() : it->second;
  }
  double ProgressSeconds(uint64_t, int32_t) const override { return progress; }
  std::shared_ptr<const zk::audio::VadTrack> ForVad(uint64_t id, int32_t) const override {
    const auto it = vads.find(id);
    return it == vads.end() ? nullptr : it->second;
  }
  bool IsAnalyzingVad(uint64_t id, int32_t) const override { return analyzingVad.contains(id); }
};

}  // namespace mt::project::testing
