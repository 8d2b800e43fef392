#pragma once
// Still photos turned into a slideshow (one clip per photo, one after another on the
// timeline) or a timelapse (a new sequence of the photos, nested into the timeline as one
// clip), and the preparation of that edit away from the interface thread.
//
// Building many clips can take a while, so the application prepares the edit on a worker
// from a copy of the project (PreparePhotoSequence) and commits the prepared project on
// the interface thread (CommitPreparedPhotoSequence). The commit refuses, changing
// nothing, when the live project is no longer the copy the preparation started from:
// installing the prepared project then would silently undo the newer work.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/effects/Transition.h"

namespace mt::project::commands {

enum class PhotoSequenceMode : int32_t {
  Timelapse = 0,  // "Create Timelapse"
  Slideshow = 1,  // "Add Slideshow"
};

struct PhotoSequenceSettings {
  std::wstring name;           // the timelapse's new sequence
  int64_t photo_duration = 0;  // ticks each photo stays on screen; whole frames are used
  bool transitions = false;    // a transition at each cut between photos
  TransitionType transition_type = TransitionType::crossDissolve;
  int64_t transition_duration = 0;  // ticks; whole frames are used
  TransitionAlignment transition_alignment = TransitionAlignment::centered;
  uint64_t bin_id = 0;  // the bin that receives a timelapse sequence; 0 = where new sequences go
};

// The result of a preparation: the changed copy and what the edit did.
struct PreparedPhotoSequence {
  Project project;  // the copy with the edit applied
  PhotoSequenceMode mode = PhotoSequenceMode::Slideshow;
  uint64_t sequence_id = 0;
  int64_t start = 0;           // the requested time at the start of its frame
  int64_t total_duration = 0;  // photos x the photo duration in whole frames
  std::vector<uint64_t> media_ids;
  std::vector<uint64_t> added_clip_ids;  // video-track clips the edit added, in track order
  std::wstring label;
  Project prepared_from;  // the copy as it was before the edit: the commit's staleness check
};

// "Create Timelapse" or "Add Slideshow" (a project edit) at the frame start of `time` on
// the first targeted, unlocked video track, opening room for the photos (insert). Fails
// when no such track exists, a photo is missing, offline or without a picture, the photo
// duration is under one frame, or a transition is shorter than a frame, longer than a
// photo, or does not fit. None for sequence id 0, a negative time, fewer than two
// photos, an id 0 or given twice, a photo duration of 0 or less, an audio crossfade or a
// transition duration of 0 or less, or a blank timelapse name.
ProjectCommandPtr CreatePhotoSequence(uint64_t sequenceId, std::vector<uint64_t> mediaIds, int64_t time,
                                      PhotoSequenceMode mode, PhotoSequenceSettings settings);

// Applies the edit to `project` (a copy; any thread). Empty when it cannot be made or
// does nothing.
std::optional<PreparedPhotoSequence> PreparePhotoSequence(Project project, uint64_t sequenceId,
                                                          std::vector<uint64_t> mediaIds, int64_t time,
                                                          PhotoSequenceMode mode, PhotoSequenceSettings settings);

// The undoable step that installs a prepared photo sequence (UI thread). Its first apply
// refuses (DocumentMovedOn) when the live project changed since the preparation began.
// None for an empty label, sequence id 0, a total duration of 0 or less, or a prepared
// project without the sequence.
ProjectCommandPtr CommitPreparedPhotoSequence(PreparedPhotoSequence prepared);

}  // namespace mt::project::commands
