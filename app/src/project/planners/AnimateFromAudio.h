#pragma once
// Animate from audio: keys for one animatable parameter of a clip from the sound under
// it, either a pulse on every beat ("Beats pulses on each beat.") or a level that
// follows the loudness ("Loudness follows the level of the sound."). The planner reads
// an unchanged project; on acceptance its keys go to commands::AnimateFromAudio. Pure;
// UI thread (the envelope source's thread).

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/commands/clip/ParameterKeys.h"
#include "project/planners/AudioEnvelopeSource.h"

namespace mt::project {

enum class AnimateStatus : int32_t {
  Ok = 0,
  NoTarget = 1,
  NoParameter = 2,
  NoSource = 3,
  NoOverlap = 4,
  NoBeats = 5,
  Analyzing = 6,
  NoAnalysis = 7,
  TooManyKeys = 8,
  Locked = 9,
  InvalidSettings = 10,  // a time setting is not a finite, non-negative number of seconds
};
// The status's message (empty for Ok and values outside the table).
std::wstring_view AnimateStatusText(AnimateStatus status) noexcept;
// "ok", "no_target", ...; "ok" for values outside the table.
const char* AnimateStatusToken(AnimateStatus status) noexcept;

enum class AnimateDrive : int32_t { Beats = 0, Loudness = 1 };

struct AnimateFromAudioSettings {
  AnimateDrive drive = AnimateDrive::Beats;
  double rangeMin = 0.0;        // the value at rest and at silence
  double rangeMax = 1.0;        // the value on a beat and at the loudest
  double pulseDecay = 0.15;     // seconds for a pulse to fall back
  double keysPerSecond = 10.0;  // how finely the level is sampled
  double smoothing = 0.0;       // seconds of level averaged into each key

  // Ranges finite, pulse decay 0 .. 5 s, keys per second 1 .. 60, smoothing 0 .. 5 s.
  bool Valid() const noexcept;
  friend bool operator==(const AnimateFromAudioSettings&, const AnimateFromAudioSettings&) = default;
};

struct AnimateFromAudioPlan {
  AnimateStatus status = AnimateStatus::Ok;
  std::vector<zk::Keyframe> keys;  // ticks relative to the target clip's start, ascending
  bool replacesKeyframes = false;  // the target curve already has keys
  double analysisSeconds = 0.0;    // with Analyzing: how much is analysed
  int64_t beatCount = 0;           // beats drive: distinct beats found
  int64_t keyCount = 0;            // the planned key count, compared with the limit

  friend bool operator==(const AnimateFromAudioPlan&, const AnimateFromAudioPlan&) = default;
};

// The clip itself when it is a sound clip, else its linked sound clips in link order.
std::vector<uint64_t> LinkedAudioSources(const Sequence& sequence, uint64_t clipId);
// The sound clips of the track whose span overlaps the clip's, in track order.
std::vector<uint64_t> TrackAudioSources(const Sequence& sequence, uint64_t clipId, uint64_t trackId);

// The keys that would animate `target` of clip `clipId` from the sources. The first
// refusal ends the planning, keeping the counts already set.
AnimateFromAudioPlan PlanAnimateFromAudio(const Sequence& sequence, const Project& project, uint64_t clipId,
                                          const commands::ParameterKeyTarget& target,
                                          const std::vector<uint64_t>& sourceClipIds,
                                          const AnimateFromAudioSettings& settings,
                                          const AudioEnvelopeSource& envelopes);

}  // namespace mt::project
