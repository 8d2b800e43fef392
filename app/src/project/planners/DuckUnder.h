#pragma once
// Duck under: lower selected music clips while a voice track speaks. The dip is a volume
// ride on the music clip, and the ride stays yours to edit. The planner reads an
// unchanged project and returns the voice spans it found and, per music clip, the
// volume keys that dip the music under them; DuckUnder writes those keys as one undo
// step. Pure apart from DuckUnder's command; UI thread (the envelope source's thread).
//
//   voice        ####   ###            ######
//   music   ----\____________/-----\_________/---
//              attack      hold+release

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/core/Curve.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"
#include "project/planners/AudioEnvelopeSource.h"

namespace mt::project {

enum class DuckStatus : int32_t {
  Ok = 0,
  NoMusic = 1,
  NoVoiceTrack = 2,
  NoVoiceClips = 3,
  Analyzing = 4,
  NoAnalysis = 5,
  NoSpeech = 6,
  Locked = 7,
  TooManyKeys = 8,
  InvalidSettings = 9,  // attack, hold or release is not a finite, non-negative time
};
// The status's message (empty for Ok and values outside the table).
std::wstring_view DuckStatusText(DuckStatus status) noexcept;
// "ok", "no_music", ...; "ok" for values outside the table.
const char* DuckStatusToken(DuckStatus status) noexcept;

enum class DuckDetect : int32_t { Speech = 0, Level = 1 };

struct DuckSettings {
  uint64_t voiceTrackId = 0;
  double amountDb = -12.0;  // how far the music drops
  double attack = 0.15;     // seconds the drop takes before each phrase
  double hold = 0.3;        // seconds the music stays down after a phrase; shorter pauses keep it down
  double release = 0.6;     // seconds the music takes to come back up
  DuckDetect detect = DuckDetect::Speech;
  float levelThresholdDb = 32.0f;  // level detection: this far below the voice's loud level is quiet

  friend bool operator==(const DuckSettings&, const DuckSettings&) = default;
};

// A stretch of voice on the timeline, [start, end) ticks.
struct DuckSpan {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const DuckSpan&, const DuckSpan&) = default;
};

struct DuckClipPlan {
  uint64_t clipId = 0;
  double baseDb = 0.0;             // the clip's volume at its start before ducking
  bool replacesKeyframes = false;  // its volume curve already has keys
  int64_t spanCount = 0;           // voice spans overlapping the clip
  std::vector<zk::Keyframe> keys;  // ticks relative to the clip's start
  friend bool operator==(const DuckClipPlan&, const DuckClipPlan&) = default;
};

struct DuckPlan {
  DuckStatus status = DuckStatus::Ok;
  uint64_t voiceTrackId = 0;
  double analysisSeconds = 0.0;  // with Analyzing
  bool levelFallback = false;    // a voice clip without voice activity was read by level
  std::vector<DuckSpan> voiceSpans;
  std::vector<DuckClipPlan> clips;  // in the order of the music clips
  int64_t lockedClips = 0;          // music clips passed over on locked tracks
  friend bool operator==(const DuckPlan&, const DuckPlan&) = default;
};

// The voice track to propose: the first audio track other than the music's that shows
// speech, else the first other audio track, else the first audio track; 0 without any.
uint64_t DefaultDuckVoiceTrack(const Sequence& sequence, const Project& project,
                               const std::vector<uint64_t>& musicClipIds, const AudioEnvelopeSource& envelopes);

DuckPlan PlanDuckUnder(const Sequence& sequence, const Project& project, const std::vector<uint64_t>& musicClipIds,
                       const DuckSettings& settings, const AudioEnvelopeSource& envelopes);

// "Duck Under": replaces each planned clip's volume curve by its keys, with its base
// level as the constant. Null when no clip plan has keys.
ProjectCommandPtr DuckUnder(uint64_t sequenceId, const std::vector<DuckClipPlan>& clipPlans);

}  // namespace mt::project
