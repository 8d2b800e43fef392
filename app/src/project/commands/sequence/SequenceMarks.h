#pragma once
// The undoable commands that set a sequence's in and out marks and its work area.
//
// Every factory answers a sequence edit (never null) that does not affect derived
// output. Marks are frame starts at the sequence rate (never below 0); kUnsetMark
// (Sequence.h) clears a mark. The work area is never stored reversed.
//
//   Mark In at 10.4 frames        in = frame 10
//   Mark Out at or before in      in cleared, out set
//   Mark Clip at t                in/out = edges of the clip (or gap) under t
//
// UI thread only.

#include <cstdint>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

enum class SequenceMarkEdit : int32_t {
  MarkIn = 0,         // "Mark In": the in mark at the time
  MarkOut = 1,        // "Mark Out": the out mark at the time
  ClearIn = 2,        // "Clear In"
  ClearOut = 3,       // "Clear Out"
  ClearInAndOut = 4,  // "Clear In and Out"
};

// Sets or clears one mark. MarkIn and MarkOut with kUnsetMark clear their mark; a new in
// mark at or after the out mark clears the out mark, and a new out mark at or before the
// in mark clears the in mark. Nothing to do when both marks stay as they are; fails only
// when the sequence is missing.
ProjectCommandPtr SetSequenceMark(uint64_t sequenceId, SequenceMarkEdit edit, int64_t time);

// "Move In and Out": both marks at the frame starts of the times. Fails without a frame
// rate and when the out mark would not lie after the in mark.
ProjectCommandPtr SetSequenceInOut(uint64_t sequenceId, int64_t inTime, int64_t outTime);

// "Mark Clip": the marks around the clip under `time` on a targeted, unlocked track
// (video tracks from the top down, then audio tracks; transcript tracks never), or, when
// no such clip lies there, around the gap under it, bounded by the clips on either side
// (or 0 and the sequence end). Fails when neither is found.
ProjectCommandPtr MarkClip(uint64_t sequenceId, int64_t time);

// "Set Work Area": both ends snapped to the nearest frame boundary; the start at least 0
// and the end at least the start. Never fails while the sequence exists.
ProjectCommandPtr SetWorkArea(uint64_t sequenceId, int64_t start, int64_t end);

// The start of the frame holding `time` at `rate`, never below 0 (0 without a rate).
int64_t FrameStartAtRate(int64_t time, zk::Rational rate) noexcept;

}  // namespace mt::project::commands
