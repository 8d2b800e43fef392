#pragma once
// The shared routines that open, close and shift time on several tracks at once, and the
// track creation every placement uses. Edits call them inside their edit function on the
// live sequence of a SequenceEdit, which restores the sequence when the edit fails; so a
// routine that answers false may have changed part of the sequence (ids it drew stay
// drawn).
//
// The ripple rule: time opened or closed on the target tracks is opened or closed on
// every unlocked sync-locked track too, and never on a locked track, target or not.
// Track-id sets are lists in the caller's order; a repeated id counts once. Every edit
// that ripples describes each ripple in one RippleEvent:
//
//   shift by 2 from 4:   AAA.BBCC   ->   AAA...BBCC    (what starts at 4 or later moves)
//   gap of 2 at 5:       AAA.BBB    ->   AAA.B..BB     (a clip across 5 is cut there first)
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

// One ripple. From `position` (timeline ticks) on, material moves by `amount` ticks
// (positive: later) on the listed tracks and on every unlocked sync-locked track. On each
// track the clip named in `staying` (track id -> clip id) keeps its place: the clip
// whose own change made the ripple there. As a gap that an insert opens, the gap is
// [position, position + amount).
struct RippleEvent {
  int64_t position = 0;
  int64_t amount = 0;
  std::vector<uint64_t> trackIds;                  // in order of first appearance
  std::unordered_map<uint64_t, uint64_t> staying;  // track id -> clip id

  // Adds the track once and, when not 0, the clip that stays put on it. False, with
  // nothing changed, when the track already has a staying clip and one is given: two
  // clips of one track would move the same material.
  bool AddTrack(uint64_t trackId, uint64_t stayingClipId = 0);
  // For a gap being gathered: widens it to cover [start, end) (start <= end, both in the
  // range a project can hold) and adds the track; a track id of 0 adds no track. While
  // the amount is 0 the span replaces the gap.
  void Cover(uint64_t trackId, int64_t start, int64_t end);

  friend bool operator==(const RippleEvent&, const RippleEvent&) = default;
};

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

// Opens the gap `gap` (amount ticks at position) on its tracks and on every unlocked
// sync-locked track (locked tracks never): clips straddling the position are split
// first, then clips starting at or after it and transitions cut at or after it move
// right; `staying` is not used. One id is drawn per rippled track (for the track's own
// split remainder) whether used or not. Nothing for an amount below 1. False, with
// nothing changed, when a moved clip's end or a transition's cut would pass
// kMaxProjectTicks; false when SplitDirectAt fails.
bool InsertGapOnRippleTracks(Project& project, Sequence& sequence, const RippleEvent& gap);

// Moves every clip starting at or after the event's position, and every transition cut
// at or after it, by its amount on its tracks and on every unlocked sync-locked track;
// on each track the staying clip keeps its place. Clips are re-sorted. Nothing for an
// amount of 0. It does not check moved clips against the ones before them (the caller's
// invariants check does), but answers false with nothing changed when a moved clip or
// cut would start before 0 or end past kMaxProjectTicks.
bool ShiftRippleTracks(Sequence& sequence, const RippleEvent& event);

// Runs ShiftRippleTracks over the events latest position first (equal positions in list
// order), so that an earlier ripple never moves a later one's position before it runs.
// False at the first event that fails, copied into `failed` when given; the ones before
// it stay applied (the enclosing edit puts the sequence back).
bool ShiftRippleTracksLatestFirst(Sequence& sequence, std::vector<RippleEvent> events, RippleEvent* failed = nullptr);

}  // namespace mt::project::commands
