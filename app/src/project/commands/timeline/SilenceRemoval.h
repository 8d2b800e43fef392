#pragma once
// Cutting planned ranges (pauses, filler words, repeated words) out of the timeline as
// one undoable edit, closing the gaps on the tracks of the selected clips:
//
//   ranges        [1 s, 2 s)   [5 s, 6 s)
//   before   AAAAAAAAAAAAAAAAAAAA           one clip, 0 .. 10 s
//   after    AA|AAAAAA|AAAAAA               0-1 s, 1-4 s, 4-8 s
//
// Only the tracks of the selected clips (closed over links and groups) move; other
// tracks, sync-locked or not, stay. The ranges come from the um/silence planner
// (project/planners), which the caller ran on the unchanged project. UI thread only.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "framework/audio/SilenceFinding.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

enum class AutoEditReason : int32_t { Silence = 0, Filler = 1, Repeat = 2 };
// "silence", "filler" or "repeat"; any other value reads as "silence".
const char* AutoEditReasonToken(AutoEditReason reason) noexcept;

// A stretch of the timeline to cut: [start, end) in timeline ticks.
struct AutoEditRange {
  int64_t start = 0;
  int64_t end = 0;
  AutoEditReason reason = AutoEditReason::Silence;
  std::wstring text;  // the words removed; empty for silence

  friend bool operator==(const AutoEditRange&, const AutoEditRange&) = default;
};

enum class SilenceDetection : int32_t { Speech = 0, Level = 1 };

struct AutoEditSettings {
  bool removeSilence = true;
  bool removeFillers = false;
  bool removeRepeats = false;
  zk::audio::SilenceSettings silence{32.0f, 3.0f, 0.35, 0.1, 0.12, 0.2};
  SilenceDetection detection = SilenceDetection::Speech;
  std::wstring fillerLocale = L"en-US";
  int64_t softenFrames = 0;               // length of the dissolve added at each cut, in frames
  std::vector<std::wstring> fillerWords;  // the enabled phrases of the vocabulary
  std::vector<AutoEditRange> keepRanges;  // timeline ranges that must not be cut

  friend bool operator==(const AutoEditSettings&, const AutoEditSettings&) = default;
};

// Sorted by start then end, empty ranges dropped; a range starting at or before the end
// of the previous one extends it, keeping the earlier reason and appending its non-empty
// text after ", ".
void MergeCandidates(std::vector<AutoEditRange>& ranges);

enum class RangeRemoval : int32_t { Failed = 0, NothingRemoved = 1, Removed = 2 };

// Cuts each range (sorted by start, not overlapping) out of the ripple tracks: clips are
// split at both ends, what lies inside is removed and what follows moves left by the
// range's length on the unlocked ripple tracks, transitions with it. Failed for an empty
// track set, a missing track or a failed split (the caller's edit restores the sequence).
RangeRemoval RemoveSequenceRanges(Project& project, Sequence& sequence, const std::set<uint64_t>& rippleTracks,
                                  const std::vector<AutoEditRange>& ranges);

// "Remove Silence", "Remove Filler Words" or "Remove Repeated Words" when exactly that
// removal is on, "Um/Silence Removal" otherwise. The ranges are merged when the command
// is made. When applied, the selection is closed over links and groups; a clip of it on
// a locked track fails the edit before anything changes. With soften frames above 0,
// each new cut on a video track gets a centred cross dissolve of that many frames where
// it fits and no transition is there yet. Null for no clips or no ranges.
ProjectCommandPtr UmSilenceRemoval(uint64_t sequenceId, std::vector<uint64_t> clipIds, AutoEditSettings settings,
                                   std::vector<AutoEditRange> ranges);

}  // namespace mt::project::commands
