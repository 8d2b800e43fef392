#pragma once
// Cutting by transcript: deleting lines takes their time out of the recording and closes
// the gap; moving lines lifts their time out and puts it back before another line. Lines
// are addressed only by timeline ranges (TranscriptCutRangesFor), so the commands cut the
// sequence's clips on every unlocked track at once (picture, sound and transcript stay in
// step) and never touch a locked track. A plan predicts each command without changing
// anything; the command runs the same plan again and edits only when it is Ready. The
// sequence's transcript groups follow the edit. Also here: the transcript group commands
// and the command that makes a transcript-cut sequence from one recording.
//
//   delete [B]:   | A | B | C |   ->   | A | C |
//   move [C] before B:   | A | B | C |   ->   | A | C | B |
//
// Times are timeline ticks, ranges half-open. UI thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "project/Sequence.h"
#include "project/TranscriptCutView.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

enum class TranscriptCutStatus : int32_t {
  Ready = 0,
  NoSequence = 1,
  NoLines = 2,
  NothingToRemove = 3,
  Locked = 4,
  BadDestination = 5,
};

// The status line text: "Ready", "Open a sequence first", "Select a line", "Nothing to
// remove", "Unlock a track to edit", "Move the lines somewhere outside themselves";
// "Nothing to do" for any other value.
const wchar_t* TranscriptCutStatusText(TranscriptCutStatus status) noexcept;
// The code automation reports: "ready", "no_sequence", "no_lines", "nothing_to_do",
// "locked", "bad_destination"; "nothing_to_do" for any other value.
const char* TranscriptCutStatusCode(TranscriptCutStatus status) noexcept;

struct TranscriptCutPlan {
  TranscriptCutStatus status = TranscriptCutStatus::NoLines;
  std::vector<TimeRange> ranges;  // snapped to frame starts, sorted, merged, non-empty
  int64_t removedDuration = 0;    // summed length of `ranges`
  int64_t resultingDuration = 0;  // the sequence's length after the edit
  uint64_t lockedTracksKept = 0;  // locked tracks holding clips, left as they are
};

// Normalizes the ranges at the sequence's frame rate (both ends floored to frame starts,
// the start at least 0), then predicts the delete. Never NoSequence.
TranscriptCutPlan PlanDeleteTranscriptLines(const Sequence& sequence, std::span<const TimeRange> ranges);
// The same for a move before `destination` (snapped down to its frame): BadDestination
// strictly inside a range, NothingToRemove for one range moved to its own start.
TranscriptCutPlan PlanMoveTranscriptLines(const Sequence& sequence, std::span<const TimeRange> ranges,
                                          int64_t destination);

// "Delete Lines". Null for no ranges.
ProjectCommandPtr DeleteTranscriptLines(uint64_t sequenceId, std::vector<TimeRange> ranges);
// "Move Lines". Null for no ranges.
ProjectCommandPtr MoveTranscriptLines(uint64_t sequenceId, std::vector<TimeRange> ranges, int64_t destination);

// "Group Lines": a group named `name` ("Group" when empty) from the first normalized
// range's start to the last one's end; its id goes to `createdGroupId` when given. Null
// for no ranges; fails when the ranges snap to nothing.
ProjectCommandPtr GroupTranscriptLines(uint64_t sequenceId, std::vector<TimeRange> ranges, std::wstring name,
                                       std::shared_ptr<uint64_t> createdGroupId = {});
// "Ungroup Lines", "Rename Group", "Set Group Color", "Collapse Group" (also when
// expanding; the only one that does not affect derived output). Null for group id 0; they
// fail when no group has the id, and are nothing to do when the value is already set.
ProjectCommandPtr UngroupTranscriptGroup(uint64_t sequenceId, uint64_t groupId);
ProjectCommandPtr SetTranscriptGroupName(uint64_t sequenceId, uint64_t groupId, std::wstring name);
ProjectCommandPtr SetTranscriptGroupColor(uint64_t sequenceId, uint64_t groupId, int32_t color);
ProjectCommandPtr SetTranscriptGroupCollapsed(uint64_t sequenceId, uint64_t groupId, bool collapsed);

// "Create Transcript-Cut Sequence": a new sequence of kind transcript cut in bin `binId`,
// named `name` or the media's name, in the media's format (30 fps, 1920 x 1080, 48 kHz
// where the media has none), holding V1, A1 and a track "Transcript" with a picture, a
// sound and an empty transcript clip of the whole media, linked. Its id goes to
// `createdSequenceId` when given. Null for media id 0; fails for media without picture,
// sound or duration.
ProjectCommandPtr CreateTranscriptCutSequence(uint64_t mediaId, uint64_t binId, std::wstring name,
                                              std::shared_ptr<uint64_t> createdSequenceId = {});

}  // namespace mt::project::commands
