#pragma once
// The words of a transcript clip, timed against its source media, with the cue breaks
// and per-cue style overrides the user made. A plain value held by the clip; copies are
// deep. Source times are int64 ticks of the media the transcript belongs to.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mt::project {

// Where the words came from. None (0) is an origin nobody recorded and is not written to
// files; words typed in by hand are Manual.
enum class TranscriptOrigin : int32_t { None = 0, Imported = 1, OsApple = 2, OsWindows = 3, Whisper = 4, Manual = 5 };

struct TranscriptWord {
  int64_t sourceStart = 0;  // source ticks, [sourceStart, sourceEnd)
  int64_t sourceEnd = 0;
  std::wstring text;
  float confidence = 1.0f;
  bool timeInterpolated = false;  // timing estimated, not recognised

  friend bool operator==(const TranscriptWord&, const TranscriptWord&) = default;
};

// Style choices for the cue that starts at `sourceStart`; an empty field inherits.
// `preset` 1..5 names the caption presets Broadcast, Open Caption, Newsroom, Bold Social
// and Minimal; `align` 1..3 names left, center and right. 0 inherits like an absent value.
struct TranscriptCueStyleOverride {
  int64_t sourceStart = 0;
  std::optional<int32_t> preset;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<int32_t> align;

  friend bool operator==(const TranscriptCueStyleOverride&, const TranscriptCueStyleOverride&) = default;
};

struct Transcript {
  std::wstring locale;
  TranscriptOrigin origin = TranscriptOrigin::None;
  bool userEdited = false;
  std::vector<TranscriptWord> words;
  std::vector<int64_t> breakTicks;  // source ticks where the user forced a cue break
  std::vector<TranscriptCueStyleOverride> cueStyleOverrides;

  friend bool operator==(const Transcript&, const Transcript&) = default;
};

// One cue of a segmented transcript; computed, never stored. The words are the index
// range [firstWord, endWord) of the expanded word list it was cut from; the times are
// source ticks.
struct TranscriptCueView {
  uint64_t firstWord = 0;
  uint64_t endWord = 0;
  int64_t start = 0;
  int64_t end = 0;

  friend bool operator==(const TranscriptCueView&, const TranscriptCueView&) = default;
};

// A transcript cut into cues: the expanded words (one per token) and the cues over them,
// in time order.
struct TranscriptSegmentation {
  std::vector<TranscriptWord> words;
  std::vector<TranscriptCueView> cues;

  friend bool operator==(const TranscriptSegmentation&, const TranscriptSegmentation&) = default;
};

// Whether an override changes nothing (and so is never kept).
bool IsEmptyCueStyleOverride(const TranscriptCueStyleOverride& entry) noexcept;

// Raises starts and ends in one pass so that every word starts no earlier than the word
// before it starts and ends no earlier than it starts itself. Overlaps stay allowed.
void MakeTranscriptWordsMonotonic(std::vector<TranscriptWord>& words);

// The word a source time falls on: the first word the time is before the end of, or the
// next word when the time is in the pause after a word. The last word after every word;
// 0 for an empty list.
uint64_t TranscriptWordIndexAtSource(const std::vector<TranscriptWord>& words, int64_t sourceTime);

// One word per white-space separated token (tab, line feed, carriage return, space). A
// word of several tokens spreads its time over them in proportion to their lengths, every
// token but the last lasting at least one tick; blank words are copied as they are.
std::vector<TranscriptWord> ExpandPhraseWords(const std::vector<TranscriptWord>& words);

}  // namespace mt::project
