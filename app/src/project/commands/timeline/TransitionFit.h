#pragma once
// Where transitions fit at the cuts of a track.

#include <cstdint>

#include "project/Track.h"

namespace mt::project::commands {

// The crossfade a clip needs after being laid over others. duration 0 = none.
struct AutoCrossfadePlan {
  int64_t cutPoint = 0;  // ticks
  int64_t duration = 0;  // ticks
  TransitionAlignment alignment = TransitionAlignment::startAtCut;
};

// The crossfade that clip `clipId`, laid at [start, start + duration) on `track`, needs
// against the one other clip of the track it overlaps (the clip itself is ignored):
//   the neighbour sticks out before:  cut at start, overlap length, starting at the cut;
//   the neighbour sticks out after:   cut at the range end, overlap length, ending there.
// No crossfade (duration 0, startAtCut) for a duration below 1, for no or several
// overlapped clips, and for a neighbour covering or lying inside the range. Ranges whose
// end would pass the tick range are cut off at the largest tick.
AutoCrossfadePlan PlanAutoCrossfade(const Track& track, uint64_t clipId, int64_t start, int64_t duration);

}  // namespace mt::project::commands
