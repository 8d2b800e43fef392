#pragma once
// Snapping on the timeline: the times a drag, trim, scrub or drop is pulled towards.
//
// A SnapModel is the sorted list of candidate times of one sequence (clip edges, the
// playhead, markers, the preview range, the sequence start and shown beats). The
// timeline view builds it once when a gesture starts and queries it on every pointer
// move, so queries are binary searches. After Build, Finalize or MergeTimes the list is
// sorted by time and holds one candidate per time, carrying the union of the kinds found
// there. Negative times never enter.
//
// The shown-beat functions give the timeline times of the beats that audio clips with
// `showBeats` display; they feed the snap model and the beat guides of the lanes.
//
// Times and tolerances are int64 timeline ticks. Everything here is plain computation on
// values the caller holds: no allocation beyond the vectors, no failure other than "no
// snap" (SnapMatch::snapped false) or a false answer.

#include <cstdint>
#include <span>
#include <vector>

namespace mt::project {

class Project;
class Sequence;
struct Clip;

// A set of candidate kinds; a candidate carries the bits of every kind at its time.
enum class SnapKind : uint32_t {
  None = 0,
  ClipEdges = 1,  // start and end of clips
  Playhead = 2,
  Markers = 4,         // marker time and, for markers with a duration, their end
  PreviewRange = 8,    // workAreaIn and workAreaOut while workAreaIn < workAreaOut
  SequenceStart = 16,  // time 0
  ShownBeats = 32,     // beats of audio clips that show them
};

constexpr SnapKind operator|(SnapKind a, SnapKind b) noexcept {
  return static_cast<SnapKind>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr SnapKind operator&(SnapKind a, SnapKind b) noexcept {
  return static_cast<SnapKind>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr SnapKind& operator|=(SnapKind& a, SnapKind b) noexcept {
  return a = a | b;
}
// True when any bit of `kind` is in `set`.
constexpr bool HasSnapKind(SnapKind set, SnapKind kind) noexcept {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(kind)) != 0;
}

struct SnapCandidate {
  int64_t time = 0;  // ticks, never negative
  SnapKind kinds = SnapKind::None;

  friend bool operator==(const SnapCandidate&, const SnapCandidate&) = default;
};

// The answer of a query. When nothing snapped: time is the asked time, delta 0,
// candidateTime 0 and candidateKinds None.
struct SnapMatch {
  int64_t time = 0;   // snapped time (for SnapEdges: the asked time moved by delta)
  int64_t delta = 0;  // snapped - asked
  bool snapped = false;
  int64_t candidateTime = 0;  // the candidate that won
  SnapKind candidateKinds = SnapKind::None;
};

class SnapModel {
 public:
  void Clear() noexcept { candidates_.clear(); }
  // Appends one candidate unless time < 0; the list stays unsorted until Finalize.
  void Add(int64_t time, SnapKind kind);
  // Sorts by time and folds candidates of equal time into one (union of their kinds).
  void Finalize();
  // Replaces the list with the candidates of `sequence` for the kinds in `kinds`,
  // leaving out the edges of the clips listed in `excludedClipIds` (the clips being
  // dragged), then finalizes. Shown beats are not part of it: merge them with MergeTimes.
  void Build(const Sequence& sequence, SnapKind kinds, std::span<const uint64_t> excludedClipIds);
  // Adds every time (negative ones are skipped) with one kind and finalizes; nothing at
  // all for an empty list or kind None.
  void MergeTimes(std::span<const int64_t> times, SnapKind kind);

  // The candidate nearest `time` within `tolerance` (inclusive); on equal distances the
  // earlier one. Tolerance <= 0 never snaps.
  SnapMatch SnapTime(int64_t time, int64_t tolerance) const;
  // Snaps a group of edges that move together: each edge is time + offset; the edge
  // closest to a candidate (strictly closer than those before it, so on a tie the edge
  // listed first) decides the delta that applies to all. The answer's time is the asked
  // time + delta.
  SnapMatch SnapEdges(std::span<const int64_t> offsets, int64_t time, int64_t tolerance) const;

  const std::vector<SnapCandidate>& Candidates() const noexcept { return candidates_; }

 private:
  std::vector<SnapCandidate> candidates_;
};

// Timeline time at which `clip` shows source tick `beatTick`, through the clip's speed
// and direction (a reversed clip counts from sourceOut - 1). Not clamped to the clip.
int64_t BeatTimelineTime(const Clip& clip, int64_t beatTick);

// Appends the timeline times of the beats shown by every audio clip with showBeats set
// (all tracks in all-tracks order, clips in order, excluded ids left out) whose media
// item carries a beat analysis of the clip's stream; only beats inside the clip's
// source range. The output is neither sorted nor free of duplicates.
void AppendShownBeatTimes(const Sequence& sequence, const Project& project, std::span<const uint64_t> excludedClipIds,
                          std::vector<int64_t>& out);
// The same for the clips that meet [start, end), keeping only beats whose timeline time
// lies in [start, end), appended in increasing timeline order per clip. Nothing when
// start >= end.
void AppendShownBeatTimesInRange(const Sequence& sequence, const Project& project,
                                 std::span<const uint64_t> excludedClipIds, int64_t start, int64_t end,
                                 std::vector<int64_t>& out);

// Whether the shown beats can replace the time grid: `out` gets every shown beat time,
// sorted. False (and `out` empty) when there are none, or when the first two beats lie
// closer than `minSpacing` pixels at `ticksPerPixel`. Only that first gap is tested and
// duplicates are kept. A ticksPerPixel or minSpacing not above 0 skips the spacing test.
bool ShownBeatsReplaceTimeGrid(const Sequence& sequence, const Project& project, double ticksPerPixel,
                               double minSpacing, std::vector<int64_t>& out);
// The same over [start, end), with duplicates removed and every gap tested: false (and
// `out` empty) when any two neighbouring beats lie closer than `minSpacing` pixels.
bool ShownBeatsReplaceTimeGridInRange(const Sequence& sequence, const Project& project, int64_t start, int64_t end,
                                      double ticksPerPixel, double minSpacing, std::vector<int64_t>& out);

}  // namespace mt::project
