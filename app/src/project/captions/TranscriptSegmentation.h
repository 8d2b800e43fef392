#pragma once
// Cutting a transcript's words into caption cues: runs of consecutive words that fit the
// reading rules in lines, duration and reading speed, that end at sentence or clause ends
// and at pauses where they can, and that always begin where the transcript has an explicit
// break. Cues are never stored; every consumer segments again, so the same words, breaks
// and rules always give the same cues. Cues index the expanded word list (one word per
// token). Pure functions without shared state; any thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

// Words spaced by at least this much (neither of them interpolated) end a cue: 0.6 s.
inline constexpr int64_t kCuePauseTicks = 152409600000;

// The segmenting core over words already expanded and the transcript's break ticks (in
// any order). Each cue holds at least one word; cues come in word order.
std::vector<TranscriptCueView> SegmentExpandedWords(const std::vector<TranscriptWord>& words,
                                                    const std::vector<int64_t>& breakTicks,
                                                    const TranscriptRules& rules);

// The cues of a transcript over its expanded words, under the given rules or under
// RulesForWords of its stored words.
std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript, const TranscriptRules& rules);
std::vector<TranscriptCueView> SegmentTranscript(const Transcript& transcript);
// The expanded words together with their cues.
TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript, const TranscriptRules& rules);
TranscriptSegmentation SegmentTranscriptDocument(const Transcript& transcript);

// The index range [first, end) of the cues overlapping the source range [from, to); (0, 0)
// for an empty range or no cues. Cues are expected in order of both start and end.
std::pair<uint64_t, uint64_t> VisibleCues(const std::vector<TranscriptCueView>& cues, int64_t from, int64_t to);

// Segmentations kept by transcript identity, so that asking for the cue at a time every
// frame does not cut the same words again. The key is the shared record that holds the
// transcript (a clip's ClipExtras, Clip::ExtrasShare) together with the rules. The cache
// holds a share of each record it keeps, and a shared record is never changed in place
// (a write copies it first), so a kept record always holds the words it was cut from; a
// changed transcript is a new record and a new entry. Records are released oldest first
// past `capacity`. Thread-safe: lookups and fills take one mutex; segmenting runs outside.
class SegmentationCache {
 public:
  explicit SegmentationCache(size_t capacity = 8);
  ~SegmentationCache();
  SegmentationCache(const SegmentationCache&) = delete;
  SegmentationCache& operator=(const SegmentationCache&) = delete;

  // The segmentation of `transcript` (held by `record`) under `rules`. A null record is
  // not kept: the transcript is cut on every call.
  std::shared_ptr<const TranscriptSegmentation> Get(const std::shared_ptr<const void>& record,
                                                    const Transcript& transcript, const TranscriptRules& rules);
  // How many times Get had to segment; for tests and benchmarks.
  uint64_t Misses() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace mt::project
