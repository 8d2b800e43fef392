#pragma once
// Taking material off the timeline: chosen clips, a time range across tracks, or one
// empty stretch of a track. Each factory returns a SequenceEdit marked as affecting
// derived output; the removals either leave the emptied time or close it by rippling
// later material left on the affected tracks and every unlocked sync-locked track. A
// failed edit says why (LastRefusal); factories that refuse fill `why` when given.
//
//   ripple delete of B:   |A|B|C|   ->   |A|C|
//   clear of B:           |A|B|C|   ->   |A| |C|

#include <cstdint>
#include <string>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

// Every value other than Ripple acts as Leave.
enum class DeleteMode : int32_t {
  Leave = 0,   // leave a gap: "Clear", "Lift"
  Ripple = 1,  // close it: "Ripple Delete", "Extract"
};

}  // namespace mt::project

namespace mt::project::commands {

// Removes the listed clips (each once; missing clips and clips on locked tracks are
// skipped; the edit fails when none was removed, with the first skipped clip's reason).
// In ripple mode the removed clips form gaps to close: clips of one link group or group,
// or ending within one frame of each other, close one gap by the longest of them at
// their latest end; gaps close latest first (ties in order of first appearance) so
// closing one does not move another. Null for an empty list. Label: `label`, else
// "Ripple Delete" or "Clear".
ProjectCommandPtr RemoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, DeleteMode mode,
                              std::wstring label = {}, Refusal* why = nullptr);

// Removes [in, out), both snapped down to their frames (in raised to 0), from the listed
// tracks or, with an empty list, the targeted ones; locked tracks never take part. Clips
// crossing a bound are split and only their inner part goes. In ripple mode everything
// at or after `out` moves left by the range on the targets and every unlocked
// sync-locked track. Fails for a rate with a zero part or an empty range; nothing to do
// when no target changes. Label: `label`, else "Extract" or "Lift".
ProjectCommandPtr RemoveRange(uint64_t sequenceId, int64_t in, int64_t out, DeleteMode mode,
                              std::vector<uint64_t> trackIds, std::wstring label = {});

// Closes the empty stretch [gapStart, gapEnd) of a track, which must be exactly one gap
// followed by a clip, moving later clips left on that track and on every other unlocked
// sync-locked track whose same span is free. Label "Delete Gap".
ProjectCommandPtr DeleteGap(uint64_t sequenceId, uint64_t trackId, int64_t gapStart, int64_t gapEnd);

}  // namespace mt::project::commands
