#pragma once
// The flat description of everything that sounds in a sequence: one entry per audible
// clip with its own copy of the clip and of the media it decodes, plus copies of the
// audio crossfades. Mixers work from a plan without touching the project again, so a plan
// can live on a worker thread while the user keeps editing.
//
// A track sounds when it is enabled, not muted and, when any audio track of the sequence
// is soloed, soloed itself (the audio tracks' solo state silences video tracks too).
//
// Nested sequences are flattened into the plan: their clips are trimmed to the part the
// nesting (host) clip plays, moved into the played sequence's time and given the host's
// speed, direction, gain, channel levels and fades. Nesting is followed 8 levels deep and
// never into a sequence that is already being expanded (a sequence nesting itself adds
// nothing where the cycle would close). Transition sounds of video tracks become clips
// whose accent falls on the cut.
//
//   host H plays [window) of N:   N   |--a--|  |----b----|
//                                 window   [==========)
//   plan:                         H   .....|-a|  |--b--|.....   (a trimmed at its head)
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

// One media item played alone from its start (source viewer, sound previews): the media's
// rate and channels (48000 Hz and 2 when unknown) and one clip over its whole duration;
// no clips for offline media, media without audio or without duration.
AudioSequencePlan BuildSourceAudioPlan(const mt::project::MediaItem& media);

// The file a decoder reads for a plan's media: its optimized copy when that is ready.
std::filesystem::path AudioPlanMediaPath(const mt::project::MediaItem& media);

// Change signatures (64-bit folds) that callers compare to decide when to rebuild:
// the audible track set (ids, enabled, muted, soloed), ...
uint64_t AudioMixSignature(const mt::project::Sequence& sequence);
// ... the audible clips, their audio effects and parameters and the transition sounds of
// the sequence and of what it nests, ...
uint64_t AudioDspSignature(const mt::project::Project& project, const mt::project::Sequence& sequence);
// ... and everything a plan mixes (not the sample rate, host fields or effect ids).
uint64_t AudioPlanSignature(const AudioSequencePlan& plan);

// A clip-local curve mirrored in time over a span of `span` ticks, for clips heard through
// a reversed host: a key at t moves to span - t with its handles exchanged, and held
// stretches keep their values.
zk::Curve MirrorAudioAutomation(const zk::Curve& curve, int64_t span);

}  // namespace mt::engine
