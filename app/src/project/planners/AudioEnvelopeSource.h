#pragma once
// How the audio planners read cached audio analysis without owning the caches: per media
// id (or nested sequence id) and audio stream, the feature track, the voice-activity
// track and the state of their analysis. The editor's main view and the automation
// service implement it over their analysis queues; tests implement it over fixed
// tracks. Called on the thread that plans (the UI thread); tracks are shared immutable
// values, so a plan may keep them while the caches move on.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/audio/FeatureTrack.h"
#include "framework/audio/VoiceActivity.h"

namespace mt::project {

class AudioEnvelopeSource {
 public:
  virtual ~AudioEnvelopeSource() = default;
  // The feature track, or null while none is available.
  virtual std::shared_ptr<const zk::audio::FeatureTrack> For(uint64_t mediaId, int32_t streamIndex) const = 0;
  // Whether the source makes any sound at all (a nested sequence may be all muted).
  virtual bool IsAudible(uint64_t mediaId) const = 0;
  virtual bool IsAnalyzing(uint64_t mediaId, int32_t streamIndex) const = 0;
  // Why the analysis failed, for the user; empty when it did not.
  virtual std::wstring AnalysisError(uint64_t mediaId, int32_t streamIndex) const = 0;
  // How many seconds of the source are analysed so far.
  virtual double ProgressSeconds(uint64_t mediaId, int32_t streamIndex) const = 0;
  // The voice-activity track, or null while none is available.
  virtual std::shared_ptr<const zk::audio::VadTrack> ForVad(uint64_t mediaId, int32_t streamIndex) const = 0;
  virtual bool IsAnalyzingVad(uint64_t mediaId, int32_t streamIndex) const = 0;
};

}  // namespace mt::project
