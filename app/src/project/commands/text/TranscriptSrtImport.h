#pragma once
// "Import Transcript": the cues of a SubRip file as one new transcript clip. The clip
// spans the cues, from the earliest start floored to its frame to the latest end raised
// to the next frame; each cue becomes time-interpolated words (one per token) and a cue
// break at its start, and a last break closes the clip. Word and break times are
// relative to the clip's start, which is its source start. The transcript's origin is
// Imported and it counts as edited by hand.
//
// Cues enter in time order (file order among equal starts), so the words are monotonic
// and the breaks sorted; a repeated break is kept once. A refusal while the command
// applies is told by the command itself: its LastRefusal carries the sentence for the
// user ("Import SRT needs a transcript track.", "Unlock the transcript track first.",
// "The SubRip cue times exceed the supported timeline range.", "The SubRip file has no
// usable cue times.", "That time range already has a transcript. Choose another track or
// a different file." or "The transcript clip could not be placed."). UI thread only.

#include <cstdint>
#include <filesystem>
#include <string>

#include "project/edit/ProjectCommand.h"
#include "project/exporting/CaptionSidecar.h"

namespace mt::project::commands {

// Reads the file first. No command when it cannot be read (the reader's sentence goes to
// `error` when given) or holds no cue.
ProjectCommandPtr ImportTranscriptSrt(uint64_t sequenceId, uint64_t trackId, const std::filesystem::path& path,
                                      std::string* error);
// Cues read earlier; `path` names the clip (its stem). No command for an empty list, with
// "The SubRip file contains no caption cues." in `error` when given. Track id 0, or one no
// track has, puts the clip on a new transcript track.
ProjectCommandPtr ImportTranscriptSrt(uint64_t sequenceId, uint64_t trackId, const std::filesystem::path& path,
                                      CaptionTrack cues, std::string* error);

}  // namespace mt::project::commands
