#pragma once
// The placement engine of the timeline: prepared clips put onto tracks of one sequence,
// either by opening room for them (insert) or by covering what lies under them
// (overwrite), and the commands AddClips and AddClip built on it.
//
// ApplyPlacements runs inside the edit function of a SequenceEdit on the live sequence;
// it draws ids from the project's counter and changes nothing else of the project. When
// it fails it may have changed part of the sequence (the enclosing edit puts it back)
// and says why in `why` when given. UI thread only; nothing here throws.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/Clip.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

// How a placement, paste or nest makes room. Every value other than Insert acts as
// Overwrite.
enum class EditMode : int32_t { Overwrite = 0, Insert = 1 };

}  // namespace mt::project

namespace mt::project::commands {

// One clip to place. A clip id of 0, and effect ids of 0, get fresh ids when placed.
struct ClipPlacement {
  uint64_t trackId = 0;  // target track; 0 when the clip goes on a track the command creates
  Clip clip;
  bool onNewTrack = false;
  int32_t newTrackIndex = -1;  // position in NewTrackRequest::tracks of its track
};

// The tracks AddClips creates before placing. A non-empty `tracks` list replaces the
// four fields before it; each listed track is created in list order.
struct NewTrackRequest {
  struct Entry {
    TrackKind kind = TrackKind::Vuzer;
    int32_t index = -1;  // position among the tracks of its kind; out of range = last
  };

  TrackKind kind = TrackKind::Vuzer;
  TrackKind secondKind = TrackKind::Audio;
  bool withSecond = false;
  int32_t index = -1;
  int32_t secondIndex = -1;
  std::vector<Entry> tracks;
};

// Places the clips on `sequence`. Each placement is checked and normalized first (target
// track present and unlocked, a clip kind the track takes, a nesting the project allows,
// start snapped down to its frame, duration synced to the source and at least 1 tick,
// the span within the range a project can hold); placements on one track may touch but
// not overlap. In insert mode one gap covering the union of all placements opens on the
// target tracks and every unlocked sync-locked track. Link groups: with `linkAll` and two
// or more placements every clip gets one fresh group; else with `linkSameSource`
// placements of equal (source, source in, source out, start) share a fresh group per set
// of two or more, sets drawing ids in order of first appearance. Then each clip is
// placed in list order (fresh ids, default framing, fresh effect ids).
//
// The placements are rewritten in place (starts, durations, ids, link groups) for the
// caller to read. Answers Failed or Changed; an empty list is Unchanged (nothing to do).
EditResult ApplyPlacements(Project& project, Sequence& sequence, std::vector<ClipPlacement>& placements, EditMode mode,
                           bool linkSameSource, bool linkAll, Refusal* why = nullptr);

// A sequence edit placing the clips, creating the requested tracks first. Null when the
// list is empty, a placement has track id 0 without being on a new track or a duration
// below 1, a placement is on a new track without a request, or a request without a track
// list asks for two tracks of one kind (saying why in `why` when given). The label is
// `label`, or when empty "Add Track and Clip" with a request, "Insert" in insert mode
// and "Overwrite" otherwise.
ProjectCommandPtr AddClips(uint64_t sequenceId, std::vector<ClipPlacement> placements, EditMode mode,
                           bool linkSameSource, std::optional<NewTrackRequest> request = std::nullopt,
                           std::wstring label = {}, bool linkAll = false, Refusal* why = nullptr);

// AddClips with one placement on an existing track, no linking and no request.
ProjectCommandPtr AddClip(uint64_t sequenceId, uint64_t trackId, Clip clip, EditMode mode, Refusal* why = nullptr);

}  // namespace mt::project::commands
