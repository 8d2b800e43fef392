#pragma once
// The words of a transcript clip, timed against its source media, with the cue breaks
// and per-cue style overrides the user made. A plain value held by the clip; copies are
// deep. Source times are int64 ticks of the media the transcript belongs to.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mt::project {

// Where the words came from.
enum class TranscriptOrigin : int32_t { Manual = 0, Imported = 1, OsApple = 2, OsWindows = 3, Whisper = 4 };

struct TranscriptWord {
  int64_t sourceStart = 0;  // source ticks, [sourceStart, sourceEnd)
  int64_t sourceEnd = 0;
  std::wstring text;
  float confidence = 1.0f;
  bool timeInterpolated = false;  // timing estimated, not recognised

  friend bool operator==(const TranscriptWord&, const TranscriptWord&) = default;
};

// Style choices for the cue that starts at `sourceStart`; an empty field inherits.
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
  TranscriptOrigin origin = TranscriptOrigin::Manual;
  bool userEdited = false;
  std::vector<TranscriptWord> words;
  std::vector<int64_t> breakTicks;  // source ticks where the user forced a cue break
  std::vector<TranscriptCueStyleOverride> cueStyleOverrides;

  friend bool operator==(const Transcript&, const Transcript&) = default;
};

}  // namespace mt::project
