#pragma once
// Reading rules for cutting a transcript into caption cues.

#include <cstdint>

namespace mt::project {

// A sequence holds these only when it has rules of its own; the defaults apply
// otherwise. Durations are ticks.
struct TranscriptRules {
  int32_t charsPerLine = 42;
  int32_t maxLines = 2;
  int64_t minDuration = 254016000000;   // one second
  int64_t maxDuration = 1778112000000;  // seven seconds
  int64_t minGap = 25401600000;         // a tenth of a second
  double charsPerSecond = 20.0;

  friend bool operator==(const TranscriptRules&, const TranscriptRules&) = default;
};

}  // namespace mt::project
