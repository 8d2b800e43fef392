#pragma once
// Add edit ("Split"): cuts clips in two at one timeline time without moving anything.
// A resolve step works out which clips are cut (callers also run it alone to refuse
// early with their own words); one apply step, shared by both commands, makes the cuts.
//
// The time is moved back to the start of its frame. A clip is cut only when it starts
// strictly before that time and ends strictly after it. Right pieces get fresh clip and
// effect ids; right pieces cut from one link group share one new group and a lone right
// piece is unlinked, while left pieces keep the old group. A split is all or nothing:
// a linked partner or named clip on a locked track, or no clip to cut, fails the edit,
// and the edit says why. UI thread only.
//
//   split at t:   |   A   |    ->   | A | A'|      (A' new, A's link group follows)

#include <cstdint>
#include <vector>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

struct AddEditTarget {
  uint64_t clipId = 0;
  uint64_t trackId = 0;
  uint64_t linkGroupId = 0;  // 0 = in no link group
};

struct AddEditTargeting {
  int64_t time = 0;                    // the edit time, on the frame grid
  std::vector<AddEditTarget> targets;  // in the order found, no clip twice
  bool linkedPartnerLocked = false;    // a linked partner to be cut lies on a locked track
  bool namedClipLocked = false;        // a named clip lies on a locked track
};

// Clips crossing `time` on the track `trackId`, or on the targeted tracks when it is 0,
// or on every track with `allTracks`; locked tracks are passed over. With `followLinks`
// the clips of the same link groups crossing the time on any track join (one level),
// flagging a partner on a locked track.
AddEditTargeting ResolveAddEditTargets(const Sequence& sequence, int64_t time, uint64_t trackId, bool allTracks,
                                       bool followLinks);
// The named clips that cross `time` (a named clip on a locked track sets its flag), and
// with `followLinks` their link partners as above.
AddEditTargeting ResolveAddEditOnClips(const Sequence& sequence, int64_t time, const std::vector<uint64_t>& clipIds,
                                       bool followLinks);
// Changed or Failed, never Unchanged; `why` (when given) says why it failed.
EditResult ApplyAddEditCuts(Project& project, Sequence& sequence, const AddEditTargeting& targeting,
                            Refusal* why = nullptr);

// "Split", resolving when applied. Never refuses.
ProjectCommandPtr AddEdit(uint64_t sequenceId, int64_t time, uint64_t trackId, bool allTracks, bool followLinks);
// "Split"; null for an empty list.
ProjectCommandPtr AddEditOnClips(uint64_t sequenceId, int64_t time, std::vector<uint64_t> clipIds, bool followLinks,
                                 Refusal* why = nullptr);

}  // namespace mt::project::commands
