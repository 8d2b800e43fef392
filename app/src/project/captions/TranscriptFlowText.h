#pragma once
// A transcript edited as running prose (flow text) turned back into timed words. The
// tokens of the edited text are matched against the old words, so every word the user
// did not change keeps its measured times and confidence; new or changed words are spread
// over the time their predecessors took. White space is exactly tab, line feed, carriage
// return and space. Pure functions returning new values; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/captions/Transcript.h"

namespace mt::project {

// The tokens of flow text. A known word's text (looked for from the word after the last
// one found, at the current position, followed by white space or the end) is one token
// even when it holds spaces; anything else is a white-space delimited run.
std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text, const std::vector<TranscriptWord>& words);
std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text);

// The new timed words for `tokens` replacing `words`. Matching is by key: the text without
// word-edge punctuation, ASCII capitals folded. A common prefix and suffix pair first; the
// middle (up to 512 entries a side) pairs by longest common subsequence. A paired word
// keeps its times and confidence and takes the token's text; unpaired tokens take the
// times of the words they replace one for one, or are spread over their time (confidence
// 0, interpolated), each lasting at least `minWordDuration`. Without old words the tokens
// are spread over [rangeStart, rangeEnd]. The result is monotonic.
std::vector<TranscriptWord> ReconcileTranscriptWords(const std::vector<TranscriptWord>& words,
                                                     const std::vector<std::wstring>& tokens, int64_t minWordDuration,
                                                     int64_t rangeStart, int64_t rangeEnd);

// ReconcileTranscriptWords of the text's tokens (tokenized against the words).
std::vector<TranscriptWord> ApplyTranscriptFlowText(const std::vector<TranscriptWord>& words, std::wstring_view text,
                                                    int64_t minWordDuration, int64_t rangeStart, int64_t rangeEnd);

// The index of the white-space delimited word of `text` a caret (code units) is in or
// before; a caret at the end of a word or in the space after it belongs to the next word.
uint64_t TranscriptWordIndexFromFlowCaret(std::wstring_view text, uint64_t caret);

// The break ticks with a cue break added at the start of stored word `wordIndex` (none
// for word 0 or past the end, none twice).
std::vector<int64_t> InsertTranscriptBreak(const Transcript& transcript, uint64_t wordIndex);
// The break ticks without the break that begins the cue holding stored word `wordIndex`.
std::vector<int64_t> MergeTranscriptCue(const Transcript& transcript, uint64_t wordIndex);

// One of the 37 code units trimmed from a word's edges when matching.
bool IsWordEdgePunctuation(wchar_t c) noexcept;

}  // namespace mt::project
