#pragma once
// Moving clips along the timeline and between tracks, and duplicating them to a new
// position, each as one undoable sequence edit. Moves keep the clips' ids; duplicates
// are new clips with new ids (and new effect ids). Both land in one of three ways and can
// send clips onto one or two tracks the same edit creates. A move carries along the
// transitions joining moved clips that change track together, and can add a crossfade
// where an overwriting move lands on exactly one clip.
//
// A clip goes only on a track of the kind that takes it (audio on audio, transcript on
// transcript, every other kind on video). Factories return a sequence edit, or null for
// arguments that cannot make an edit (saying why in `why` when given); the edit fails as
// a whole (the sequence, including tracks it created, is put back) with a refusal naming
// the clip or track at fault. Tick sums are checked: a delta that would carry a clip
// before 0 or past the range a project can hold fails the edit. UI thread only.
//
//   move by +2, refuse mode:   |A|B|      ->   |  |A|B|   (fails if A or B lands on a clip)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/commands/timeline/ClipPlacement.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// One clip of a move or duplicate.
struct ClipMove {
  uint64_t clipId = 0;
  uint64_t targetTrackId = 0;  // 0 keeps the clip's own track
  bool toNewTrack = false;     // a track this edit creates; overrides targetTrackId
};

enum class MoveMode : int32_t {
  Refuse = 0,     // a clip may not land on another clip
  Overwrite = 1,  // a clip replaces what lies under it
  Insert = 2,     // the timeline opens a gap for the clips first
};

// `delta` ticks added to every clip's start. `newTrack` creates the first track from
// kind/index and, with withSecond, a second from secondKind/secondIndex (its `tracks`
// list is ignored); a new-track clip goes to the first of them that takes it. Null when
// `moves` is empty, when delta is 0 and no move changes track, when a move asks for a new
// track without a request, and when both new tracks are of one kind. The label is
// `label`, or "Move (Insert)" / "Move".
ProjectCommandPtr MoveClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, int64_t delta, MoveMode mode,
                              std::optional<NewTrackRequest> newTrack, bool autoCrossfade, std::wstring label,
                              Refusal* why = nullptr);
// Refuse mode; the target track applies only when exactly one clip is given.
ProjectCommandPtr MoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, uint64_t targetTrackId,
                            Refusal* why = nullptr);
// As MoveClipsTo, but a delta of 0 is accepted. "Duplicate (Insert)" / "Duplicate".
// Copies of clips sharing a link group (or group) share a new one; a copy whose partners
// were not duplicated is unlinked; a copied cue follows its copied graphic host.
ProjectCommandPtr DuplicateClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, int64_t delta, MoveMode mode,
                                   std::optional<NewTrackRequest> newTrack, Refusal* why = nullptr);
// Every move goes to a new track exactly when `newTrack` is given.
ProjectCommandPtr DuplicateClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta,
                                 uint64_t targetTrackId, MoveMode mode, std::optional<NewTrackRequest> newTrack,
                                 Refusal* why = nullptr);

}  // namespace mt::project::commands
