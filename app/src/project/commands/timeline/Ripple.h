#pragma once
// The shared routines that open, close and shift time on several tracks at once, and the
// track creation every placement uses. Edits call them inside their edit function on the
// live sequence of a SequenceEdit, which restores the sequence when the edit fails; so a
// routine that answers false may have changed part of the sequence (ids it drew stay
// drawn).
//
// The ripple rule: time opened or closed on the target tracks is opened or closed on
// every unlocked sync-locked track too, and never on a locked track, target or not.
// Track-id sets are lists in the caller's order; a repeated id counts once.
//
// Ticks are checked (zk::CheckedAdd, ProjectRange.h): a ripple that would move a clip, or a transition
// cut, outside the range a project can hold answers false before changing anything.
// UI thread only. Nothing here throws or produces text.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "project/Clip.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"

namespace mt::project::commands {

// AppendTrack (SequenceEdit.h), then moves the new track to position `index` among the tracks of its
// kind when 0 <= index < the count before appending (the tracks from there move one
// place back); otherwise it stays last. The name is not renumbered. Null for a kind
// other than video, audio or transcript.
Track* InsertTrack(Project& project, Sequence& sequence, TrackKind kind, int32_t index);

// On each listed track (in list order) that exists, cuts the clip that starts strictly
// before `at` and ends strictly after it. Right pieces get fresh ids, fresh effect ids
// and their share of transcript data. Right pieces cut from one link group share one new
// link group (groups draw their ids in order of first appearance); a right piece whose
// group was cut on only one track is unlinked. Answers false when a recorded track has
// gone missing.
bool SplitDirectAt(Project& project, Sequence& sequence, const std::vector<uint64_t>& trackIds, int64_t at);

// Opens `length` ticks at `at` on the listed tracks and on every unlocked sync-locked
// track (locked tracks never): clips straddling `at` are split first, then clips
// starting at or after `at` and transitions cut at or after it move right. One id is
// drawn per rippled track (for the track's own split remainder) whether used or not.
// Nothing for a length below 1. False, with nothing changed, when a moved clip's end or
// a transition's cut would pass kMaxProjectTicks; false when SplitDirectAt fails.
bool InsertGapOnRippleTracks(Project& project, Sequence& sequence, const std::vector<uint64_t>& trackIds, int64_t at,
                             int64_t length);

// Moves every clip starting at or after `at`, and every transition cut at or after it,
// by `delta` ticks on the listed tracks and on every unlocked sync-locked track; on each
// track the clip named in `exempt` (track id -> clip id) stays put. Clips are re-sorted.
// Nothing for a delta of 0. It does not check moved clips against the ones before them
// (the caller's invariants check does), but answers false with nothing changed when a
// moved clip or cut would start before 0 or end past kMaxProjectTicks.
bool ShiftRippleTracks(Sequence& sequence, const std::vector<uint64_t>& trackIds, int64_t at, int64_t delta,
                       const std::unordered_map<uint64_t, uint64_t>& exempt = {});

}  // namespace mt::project::commands
