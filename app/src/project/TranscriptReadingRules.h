#pragma once
// Which reading rules cut a transcript into caption cues: a sequence's own
// rules when it has them, otherwise the defaults, adjusted for text that is
// mostly Chinese, Japanese or Korean (which packs more meaning into fewer
// characters). Pure functions of const values; safe on any thread.

#include <vector>

#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

class Sequence;
class Track;

// The defaults with 16 characters a line and 8 characters a second.
TranscriptRules CjkTranscriptRules();

// The default rules for a word list, CJK-adjusted when at least half of the
// code units of the words' texts lie in Hiragana/Katakana, the CJK ideograph
// blocks or Hangul syllables. An empty list gives the defaults.
TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words);

// The rules for captioning one transcript in one sequence: the sequence's own
// rules unchanged when present, else RulesForWords of the transcript's words.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript);

// The rules for a sequence's captions when no transcript is named: its own
// rules, else those of the first enabled transcript clip with words on the
// caption row, else the defaults.
TranscriptRules ResolveTranscriptRules(const Sequence& sequence);

// The transcript track captions read from: the caption source track when it
// names a transcript track (none when that track is disabled), otherwise the
// first enabled transcript track. Answers whether captions are on or not.
const Track* CaptionRowFor(const Sequence& sequence);

}  // namespace mt::project
