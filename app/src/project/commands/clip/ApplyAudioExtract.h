#pragma once
// Retargeting an audio clip to a finished audio extract: the extracted (possibly edited)
// file becomes a media item of the project and the clip plays it, as one undoable step.
// The sound editor builds the record when an extract job finishes.

#include <cstdint>

#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// What an extract was made from and what it produced.
struct AudioExtractApply {
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  Clip clip;               // the clip as it was when the job started
  MediaItem source;        // its media item as it was
  MediaItem extract;       // the new media item (extracted, with its origin fields)
  int64_t inOffset = 0;    // new source in (ticks into the extract)
  int64_t outOffset = 0;   // new source out
  bool fromVideo = false;  // the user edited the audio of a video clip
};

// Null when the record is inconsistent: zero ids, a clip id other than the snapshot's, an
// extract without a path or not marked extracted, origin fields that are not those of
// the snapshots, an extract start below 0 or after the clip's source in, offsets that are
// not the origin range less the extract start, or an empty range. The label is "Edit
// Audio" for a clip of a video, else "Edit". Applying it fails (nothing changed) when the
// clip or its media changed since the job started, when the clip's track is locked, or
// when the project already has a media item with the extract's path.
ProjectCommandPtr ApplyAudioExtract(AudioExtractApply record);

}  // namespace mt::project::commands
