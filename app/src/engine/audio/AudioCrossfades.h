#pragma once
// Audio crossfades: transitions of type constantPower or constantGain at a cut between
// two clips of an audio track. Times are timeline ticks; gains are linear factors.
//
// A clip can take part in at most two crossfades at once (its head and its tail), so a
// block's active set holds up to two; a third overlapping one is ignored.
//
// Pure functions on values the caller owns; any thread.

#include <cstdint>
#include <span>

#include "project/Clip.h"
#include "project/effects/Transition.h"

namespace mt::engine {

// Borrows transitions of a mix plan for one block.
struct ActiveAudioTransitions {
  const mt::project::Transition* items[2] = {nullptr, nullptr};
  uint64_t count = 0;  // 0 to 2
};

// The first two transitions (in order) whose outgoing or incoming clip is `clipId` and
// whose span [Start(), Start() + duration) overlaps [from, to).
ActiveAudioTransitions FindActiveAudioTransitions(std::span<const mt::project::Transition> transitions, uint64_t clipId,
                                                  int64_t from, int64_t to) noexcept;

// Product of the active crossfades' gains for `clipId` at timeline tick `tick` (1 when
// none): constant gain gives 1 - p to the outgoing clip and p to the other, constant
// power cos(p pi/2) and sin(p pi/2), p being the transition's linear progress.
float EvaluateAudioTransitionGain(const ActiveAudioTransitions& active, uint64_t clipId, int64_t tick) noexcept;

// The span a decoder must deliver for `clip` so that the parts of its crossfades lying
// outside it have source material: a default clip with the clip's identity, source,
// speed and direction, widened at the head and tail by as much as the crossfades need
// and the media's handles allow. Gains, fades and effects are left at their defaults.
// `mediaDuration` in source ticks (0 or less: unknown, the source range is not limited).
mt::project::Clip BuildAudioTransitionDecodeClip(const mt::project::Clip& clip, int64_t mediaDuration,
                                                 std::span<const mt::project::Transition> transitions);

}  // namespace mt::engine
