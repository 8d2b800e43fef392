#pragma once
// Where transitions fit at the cuts of a track. Everything here is pure: it reads the
// project and never changes it, so gestures, drop previews, the inspector and
// automation may evaluate fits freely before the transition commands run the same
// checks inside their edits. UI thread, like every reader of the live project.
//
// At a cut on a track the outgoing clip ends at the cut and the incoming clip starts
// there; the track's clips never overlap, so there is at most one of each. One of the two is enough: a
// clip's end before a gap, or its start after one, is an edit point. The transition
// takes room from both sides, as its alignment says:
//
//   centered     out |====cut====| in     half before the cut, half after
//   startAtCut   out          cut|====|   all of it over the incoming clip
//   endAtCut     out     |====|cut in     all of it over the outgoing clip
//
// Where a clip has no more source beyond its edge (its handle), the transition can
// still be placed by holding that clip's edge frame, as long as the clip itself is long
// enough: maxDuration bounds real frames, maxHoldDuration bounds the clip lengths.

#include <cstdint>
#include <limits>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"

namespace mt::project::commands {

// A handle or maximum that nothing limits.
inline constexpr int64_t kUnboundedTicks = std::numeric_limits<int64_t>::min();

// The one reason that bounds or refuses a transition. Codes and messages are fixed:
// automation returns the codes, people read the messages (TransitionFitCode/Message).
enum class TransitionFitLimit : int32_t {
  none = 0,
  invalidTransitionDuration = 1,
  lockedTrack = 2,
  wrongTrackDomain = 3,
  noEditPoint = 4,
  occupiedEditPoint = 5,
  outgoingClipTooShort = 6,
  incomingClipTooShort = 7,
  outgoingHandleExhausted = 8,
  incomingHandleExhausted = 9,
};

// A fresh result is all zero: not fitting, both maxima 0, limit none.
struct TransitionFit {
  bool fits = false;                                    // placeable with the asked duration
  int64_t maxDuration = 0;                              // ticks of real frames; kUnboundedTicks = no limit
  TransitionFitLimit limit = TransitionFitLimit::none;  // fits: what sets maxDuration; else why not
  int64_t maxHoldDuration = 0;                          // ticks the clip lengths allow holding frames
  bool holdsFrames = false;                             // fits only by holding frames

  friend bool operator==(const TransitionFit&, const TransitionFit&) = default;
};

// The crossfade a clip needs after being laid over others. duration 0 = none.
struct AutoCrossfadePlan {
  int64_t cutPoint = 0;  // ticks
  int64_t duration = 0;  // ticks
  TransitionAlignment alignment = TransitionAlignment::startAtCut;
};

// Whether the type belongs on the track: the sound crossfades on audio tracks, every
// other type on video and transcript tracks.
bool TransitionSuitsTrack(TransitionType type, const Track& track);

// The fit of a transition at `cutPoint` (used as given, not snapped) on `track`, with
// `excludeTransitionId` (0 = none) being the transition under edit, which does not
// occupy its own cut. Checked in order: duration below 1 tick, a locked track, the
// wrong track domain, no clip at the cut, another transition at the cut; then the room
// the clips give for the alignment. `sequence` is not consulted.
TransitionFit EvaluateTransitionFit(const Project& project, const Sequence& sequence, const Track& track,
                                    int64_t cutPoint, TransitionType type, int64_t duration,
                                    TransitionAlignment alignment, uint64_t excludeTransitionId);

// The fit of adding a new transition on track `trackId`, or on every targeted track
// when it is 0, including the Equal Power crossfades it brings on the audio tracks
// linked at the cut. The cut is snapped down to its frame; a duration of 0 or less
// means one second. Fits when it fits on at least one track and on every linked audio
// track; maxima are then unbounded. Otherwise the first failure in track order (a
// linked track's failure as it is); noEditPoint when no track takes part.
TransitionFit EvaluateAddTransitionFit(const Project& project, const Sequence& sequence, uint64_t trackId,
                                       int64_t cutPoint, TransitionType type, int64_t duration,
                                       TransitionAlignment alignment);

// Ids of the audio tracks holding clips linked to the clips of `track` that end or
// start at `cut`, ending or starting there too; each once, in the order found (partners
// of the clip ending at the cut first).
std::vector<uint64_t> LinkedAudioTracksAtCut(const Sequence& sequence, const Track& track, int64_t cut);

// "" for none, "The transition does not fit at this edit point" for values outside the
// table; static texts.
const wchar_t* TransitionFitMessage(TransitionFitLimit limit);
// snake_case codes; "transition_fit_rejected" for none and for values outside the table.
const char* TransitionFitCode(TransitionFitLimit limit);

// The crossfade that clip `clipId`, laid at [start, start + duration) on `track`, needs
// against the one other clip of the track it overlaps (the clip itself is ignored):
//   the neighbour sticks out before:  cut at start, overlap length, starting at the cut;
//   the neighbour sticks out after:   cut at the range end, overlap length, ending there.
// No crossfade (duration 0, startAtCut) for a duration below 1, for no or several
// overlapped clips, and for a neighbour covering or lying inside the range. Ranges whose
// end would pass the tick range are cut off at the largest tick.
AutoCrossfadePlan PlanAutoCrossfade(const Track& track, uint64_t clipId, int64_t start, int64_t duration);

}  // namespace mt::project::commands
