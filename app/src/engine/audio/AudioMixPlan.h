#pragma once
// The flat description of everything that sounds in a sequence: one entry per audible
// clip with its own copy of the clip and of the media it decodes, plus copies of the
// audio crossfades. Mixers work from a plan without touching the project again, so a plan
// can live on a worker thread while the user keeps editing.
//
// A track sounds when it is enabled, not muted and, when any audio track of the sequence
// is soloed, soloed itself.
//
// Pure functions of an unchanging project snapshot; any thread; they never fail (missing,
// offline or silent items are skipped).

#include <cstdint>
#include <vector>

#include "framework/core/Curve.h"
#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/effects/Transition.h"

namespace mt::project {
class Project;
class Sequence;
}  // namespace mt::project

namespace mt::engine {

struct AudioClipPlan {
  mt::project::MediaItem media;   // what the clip decodes
  mt::project::Clip clip;         // the clip as it sounds in the played sequence
  uint64_t hostClipId = 0;        // the nesting clip it is heard through; 0 when direct
  zk::Curve hostGain;             // the host's gain curve (decibels); constant 0 without host
  int64_t hostTimelineStart = 0;  // ticks
  int64_t hostFadeIn = 0;         // ticks
  int64_t hostFadeOut = 0;        // ticks
};

struct AudioSequencePlan {
  int32_t sampleRate = 48000;
  int32_t channelCount = 2;
  int64_t duration = 0;  // ticks
  std::vector<AudioClipPlan> clips;
  std::vector<mt::project::Transition> transitions;  // constant-power and constant-gain only
};

// The plan of a sequence; `ignoreOptimized` makes decoders read the media files themselves
// rather than their optimized copies (export, nested mixes).
AudioSequencePlan BuildAudioPlan(const mt::project::Project& project, const mt::project::Sequence& sequence,
                                 bool ignoreOptimized);

// The file a decoder reads for a plan's media: its optimized copy when that is ready.
std::filesystem::path AudioPlanMediaPath(const mt::project::MediaItem& media);

}  // namespace mt::engine
