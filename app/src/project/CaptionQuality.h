#pragma once
// Two read-only views of a sequence's captions: the timed caption track of one transcript
// track (what an export burns in or writes beside the movie), and the quality report that
// checks every cue of the caption row against the reading rules. Both cut each enabled
// transcript clip under its rules (the ones given, else the sequence's own, else those
// judged on the clip's words) and clamp each cue to its clip. Any thread holding a copy
// of the sequence.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Sequence.h"
#include "project/captions/TranscriptRules.h"
#include "project/exporting/CaptionSidecar.h"

namespace mt::project {

enum class CaptionIssue : int32_t { TooFast = 0, TooLong = 1, TooShort = 2, GapTooSmall = 3, TooManyLines = 4 };

// "Too fast", "Too long", "Too short", "Gap too small", "Too many lines"; "Too fast" for
// other values.
const wchar_t* CaptionIssueDisplayName(CaptionIssue issue) noexcept;

struct CaptionIssueEntry {
  CaptionIssue issue = CaptionIssue::TooFast;
  uint64_t clipId = 0;
  int64_t sourceStart = 0;  // the cue in the clip's source
  int64_t sourceEnd = 0;
  int64_t start = 0;  // the cue on the timeline, clamped to the clip
  int64_t end = 0;
  std::wstring text;      // the cue's words joined by single spaces
  int32_t lineCount = 1;  // caption lines the text needs, at least 1

  friend bool operator==(const CaptionIssueEntry&, const CaptionIssueEntry&) = default;
};

// The cues of transcript track `trackId` (0: the caption row) as caption lines on the
// timeline, by start then end. Empty for a missing, disabled or non-transcript track.
CaptionTrack BuildSequenceCaptionTrack(const Sequence& sequence, uint64_t trackId, const TranscriptRules* rules);

// One entry per broken check per cue of the caption row, in timeline order and within a
// cue in the order too fast, too long, too short, gap too small, too many lines. Gaps are
// measured across clips; an overlap is a negative gap.
std::vector<CaptionIssueEntry> CaptionQualityReport(const Sequence& sequence);

}  // namespace mt::project
