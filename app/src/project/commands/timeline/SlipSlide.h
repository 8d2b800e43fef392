#pragma once
// Slip and slide. A slip shifts which part of the source a clip shows while the clip
// keeps its place and length; a slide moves clips along their track while the clips
// touching them give or take the difference, so nothing else on the track moves.
// These act on exactly the ids given (callers expand linked partners beforehand).
//
// Factories return a sequence edit, or null for a zero delta or an empty list (saying
// why in `why` when given). A slip that can move nothing fails (its refusal says there
// is no more source), and so does a slide the neighbours cannot absorb; the sequence
// edit then puts everything back.
//
//   slip:    |AA|BB|CC|  ->  |AA|bb|CC|    B shows other source, nothing moves
//   slide:   |AA|BB|CC|  ->  |AAA|BB|C|    A and C give and take, B keeps its source
// Tick sums are checked: a delta that would carry a time out of range fails the edit.
// UI thread only.

#include <cstdint>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// `delta` in source ticks, the same for every clip. "Slip".
ProjectCommandPtr SlipClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, Refusal* why = nullptr);
// `delta` in timeline ticks, turned into source ticks per clip through its rate and
// direction (a reversed clip's source moves the other way). "Slip".
ProjectCommandPtr SlipClipsInTimeline(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta,
                                      Refusal* why = nullptr);
// The two above; sorts the ids and drops repeats.
ProjectCommandPtr SlipClipsImpl(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, bool inTimeline,
                                Refusal* why = nullptr);
// Moves the clips by `delta` timeline ticks (the new start snapped to the nearest
// frame); an adjacent clip that is not slid itself ends at, or starts after, the moved
// clip. "Slide". Repeated ids count once.
ProjectCommandPtr SlideClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, Refusal* why = nullptr);

}  // namespace mt::project::commands
