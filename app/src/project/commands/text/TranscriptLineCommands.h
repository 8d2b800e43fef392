#pragma once
// Undoable edits of one transcript clip's lines from the transcript cut view: split a
// line, merge a line into the one above, retime a line, add a line and replace a line's
// text. They change only the clip's transcript (words, break ticks), never the timeline.
// Every time argument is a source tick of the clip's media (the transcript's own time
// base); callers convert timeline times through the clip first.
//
// A command finds the clip on the sequence's transcript tracks when it applies. It fails
// when the clip is gone or sits on a locked track (a locked track is never edited, its
// transcript included), or when the cue edit refuses; it is nothing to do when the
// transcript comes out unchanged. A successful edit marks the transcript as edited by
// hand. UI thread only.

#include <cstdint>
#include <string>

#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// "Split Line": a cue break at `tick`. Null for clip id 0.
ProjectCommandPtr SplitTranscriptLine(uint64_t sequenceId, uint64_t clipId, int64_t tick);
// "Merge Line": removes the last break at or before `tick` (every copy of it). Null for
// clip id 0.
ProjectCommandPtr MergeTranscriptLineUp(uint64_t sequenceId, uint64_t clipId, int64_t tick);
// "Retime Line": the line whose start is nearest `cueTick` gets [start, end). Null for
// clip id 0 or start >= end.
ProjectCommandPtr SetTranscriptLineTimes(uint64_t sequenceId, uint64_t clipId, int64_t cueTick, int64_t start,
                                         int64_t end);
// "Add Line": a new line over [start, end) holding the text. Null for clip id 0 or
// start >= end.
ProjectCommandPtr InsertTranscriptLine(uint64_t sequenceId, uint64_t clipId, int64_t start, int64_t end,
                                       std::wstring text);
// "Edit Line": the line whose start is nearest `cueTick` gets the text. Null for clip id 0.
ProjectCommandPtr SetTranscriptLineText(uint64_t sequenceId, uint64_t clipId, int64_t cueTick, std::wstring text);

}  // namespace mt::project::commands
