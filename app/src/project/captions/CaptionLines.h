#pragma once
// A caption cue's text and its lines. Lines are not filled greedily: a paragraph that
// needs t lines is split into exactly t lines whose lengths are as even as possible,
// preferring breaks after the end of a sentence or clause and avoiding a break right
// after an article. Lengths are counts of wide code units. Pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

// The texts of words [firstWord, endWord) joined with one space (words past the end of
// the vector are ignored); a space goes before a word only when the text so far is not
// empty, so an empty word still gets its separating space after it.
std::wstring CueText(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue);
// The same over the transcript's expanded words, which a transcript's cue indexes.
std::wstring CueText(const Transcript& transcript, const TranscriptCueView& cue);

// The lines of a caption text under the rules' charsPerLine (at least 1); maxLines is not
// consulted. Paragraphs split at line feeds (a carriage return before one is dropped);
// words split at spaces and tabs; empty paragraphs vanish; a word longer than a line
// stands on a line of its own, never cut.
std::vector<std::wstring> CaptionLines(std::wstring_view text, const TranscriptRules& rules);
// CaptionLines joined with line feeds.
std::wstring CaptionLineText(std::wstring_view text, const TranscriptRules& rules);
// CaptionLineText of CueText(words, cue).
std::wstring CueLines(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                      const TranscriptRules& rules);

// The cost of ending a line or a cue after a word: +9 after an article, -9 after the end
// of a sentence (. ! ? … and their CJK forms), -4 after a clause (, : ; and their CJK
// forms), closing quotes and brackets skipped; 0 otherwise. Segmentation shares it.
int BreakCostAfter(std::wstring_view word);
// "a", "an" or "the" with ASCII capitals folded; punctuation is not stripped.
bool IsArticleText(std::wstring_view word);

}  // namespace mt::project
