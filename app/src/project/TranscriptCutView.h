#pragma once
// Cutting by transcript sees a sequence as lines in timeline order: every spoken cue of
// its transcript clips is a speech line, silence between cues inside transcript coverage
// is a gap line, and time no transcript clip covers is an unrecognized line. The outline
// interleaves the sequence's transcript groups (named, nestable, collapsible ranges) with
// the lines. Both are read-only projections rebuilt after every edit and never stored;
// line edits address lines by their timeline ranges only. Also here: how transcript
// groups follow a ripple removal or a move of ranges.
//
// Times are timeline ticks; every range is half-open [start, end). Pure functions of
// their arguments; any thread holding the sequence snapshot.
//
//   | speech | gap | speech |  unrecognized  | speech |
//   [ transcript clip A      ]                [ clip B ]

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "project/Sequence.h"

namespace mt::project {

enum class TranscriptLineKind : int32_t { Speech = 0, Gap = 1, Unrecognized = 2 };

// "speech", "gap", "unrecognized"; any other value "speech".
const wchar_t* TranscriptLineKindName(TranscriptLineKind kind) noexcept;

using TimeRange = std::pair<int64_t, int64_t>;  // [first, second)

struct TranscriptCutSettings {
  // The shortest stretch between speech lines that makes gap or unrecognized lines, and the
  // shortest unrecognized line.
  double minGapSeconds = 0.25;
  // How far below the envelope's reference a row must stay to count as quiet; negative is 0.
  float quietBelowReferenceDb = 26.0f;
};

// The loudness of one audio stream, one row per stretch of `secondsPerRow`: per row the
// highest channel level byte (0..255), and the stream's reference level 0..1.
struct TranscriptCutEnvelope {
  double secondsPerRow = 0.0;
  float referenceLevel = 0.0f;
  std::vector<uint8_t> rowLevels;
};

// Where the quiet test finds the audio envelopes; the envelopes belong to the provider and
// stay valid while a view is built.
class TranscriptCutEnvelopes {
 public:
  virtual ~TranscriptCutEnvelopes() = default;
  // The envelope of stream `streamIndex` of media `mediaId`, or null when there is none.
  virtual const TranscriptCutEnvelope* FindEnvelope(uint64_t mediaId, int32_t streamIndex) const = 0;
};

struct TranscriptCutLine {
  TranscriptLineKind kind = TranscriptLineKind::Speech;
  int64_t start = 0;  // always start < end
  int64_t end = 0;
  std::wstring text;         // the cue's text of a speech line, else empty
  uint64_t clipId = 0;       // the transcript clip of a speech line, else 0
  uint64_t audioClipId = 0;  // the first audio clip containing `start`, 0 for none
  uint64_t firstWord = 0;    // the cue's words in the segmentation (speech lines)
  uint64_t endWord = 0;
  bool quiet = false;              // a gap line measured silent
  bool approximateTiming = false;  // a speech line with some interpolated word

  friend bool operator==(const TranscriptCutLine&, const TranscriptCutLine&) = default;
};

struct TranscriptCutView {
  std::vector<TranscriptCutLine> lines;  // by start, never overlapping
  int64_t duration = 0;                  // Sequence::Duration
  bool complete = false;                 // IsPureTranscriptCut: the view shows everything
  uint64_t clipsNotShown = 0;            // when not complete: clips off the shown tracks
  uint64_t speechLines = 0;
  uint64_t gapLines = 0;
  uint64_t unrecognizedLines = 0;
  int64_t quietDuration = 0;  // summed length of quiet gap lines
};

struct TranscriptCutNode {
  int32_t kind = 0;   // 0 a line, 1 a group
  int32_t depth = 0;  // enclosing groups
  uint64_t groupId = 0;
  std::wstring name;
  int32_t color = 0;
  bool collapsed = false;
  uint64_t lineCount = 0;   // groups: lines wholly inside
  uint64_t groupCount = 0;  // groups: other groups wholly inside and not identical
  uint64_t lineIndex = 0;   // lines: index in the view's lines
  int64_t start = 0;
  int64_t end = 0;

  friend bool operator==(const TranscriptCutNode&, const TranscriptCutNode&) = default;
};

// Whether the sequence is exactly one recording laid out for cutting by transcript: one
// video, one audio and at most one transcript track holding clips, no titles on video
// tracks, and every picture and sound clip from the same media.
bool IsPureTranscriptCut(const Sequence& sequence);

TranscriptCutView BuildTranscriptCutView(const Sequence& sequence, const TranscriptCutSettings& settings,
                                         const TranscriptCutEnvelopes* envelopes);

// Groups and lines in display order; with `honourCollapse` a collapsed group hides what
// lies inside it (its own node stays).
std::vector<TranscriptCutNode> BuildTranscriptCutOutline(const TranscriptCutView& view, const Sequence& sequence,
                                                         bool honourCollapse = true);

// The line containing t, or the number of lines when none does.
uint64_t TranscriptCutLineAt(const TranscriptCutView& view, int64_t t);

// The ranges of the lines at `indices` (others ignored), sorted and merged: adjacent lines
// become one range.
std::vector<TimeRange> TranscriptCutRangesFor(const TranscriptCutView& view, std::span<const uint64_t> indices);

// Sorts by (start, end), drops empty ranges and merges overlapping or touching ones.
std::vector<TimeRange> MergeTimeRanges(std::vector<TimeRange> ranges);

// The groups after the sorted, disjoint ranges were removed and the rest closed up; a
// group lying wholly inside removed time vanishes. Order kept.
std::vector<TranscriptGroup> GroupsAfterRemoval(std::span<const TranscriptGroup> groups,
                                                std::span<const TimeRange> removed);
// The groups after the sorted, disjoint ranges were lifted out and put back before
// `destination` (a time before the lift): groups inside a moved range move with it, a group
// spanning the destination grows to enclose the block. Ordered by start, longer first.
std::vector<TranscriptGroup> GroupsAfterMove(std::span<const TranscriptGroup> groups, std::span<const TimeRange> moved,
                                             int64_t destination);

}  // namespace mt::project
