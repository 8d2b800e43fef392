#pragma once
// Reading rules for cutting a transcript into caption cues, the defaults judged on the
// words, and the one check that judges a finished cue against the rules. Pure functions
// of const values; safe on any thread.

#include <cstdint>
#include <vector>

#include "project/captions/Transcript.h"

namespace mt::project {

// A sequence holds these only when it has rules of its own; the defaults apply
// otherwise. Durations are ticks.
struct TranscriptRules {
  int32_t charsPerLine = 42;
  int32_t maxLines = 2;
  int64_t minDuration = 254016000000;   // one second
  int64_t maxDuration = 1778112000000;  // seven seconds
  int64_t minGap = 25401600000;         // a tenth of a second; reported, not used to cut
  double charsPerSecond = 20.0;

  friend bool operator==(const TranscriptRules&, const TranscriptRules&) = default;
};

// The defaults with 16 characters a line and 8 characters a second: Chinese, Japanese
// and Korean pack more meaning into fewer characters.
TranscriptRules CjkTranscriptRules();

// The default rules for a word list, CJK-adjusted when at least half of the code units
// of the words' texts lie in Hiragana/Katakana (U+3040..U+30FF), the CJK ideograph
// blocks (U+3400..U+9FFF) or Hangul syllables (U+AC00..U+D7AF). White space and
// punctuation count toward the total. An empty list gives the defaults.
TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words);

// Whether a cue must be read faster than the rules allow: a cue with words lasting less
// than a tick is; otherwise its text (CueText) in code units per second is compared with
// charsPerSecond (+1e-9). A cue without words, or with an empty text, is not.
bool CueTooFast(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue, const TranscriptRules& rules);
// The same for a cue of the transcript's segmentation, which indexes its expanded words.
bool CueTooFast(const Transcript& transcript, const TranscriptCueView& cue, const TranscriptRules& rules);

}  // namespace mt::project
