#pragma once
// Cue-by-cue edits of a transcript: retime, move, replace the text of, insert and delete
// one cue, and give one cue its own style. Cues are not stored, so each edit segments the
// transcript, changes the expanded words it found and writes words, break ticks and style
// overrides back so that segmenting again gives the edited cue. An edit that rewrites the
// words stores the expanded list. Every edit that succeeds keeps the invariants: monotonic
// words, sorted unique breaks, sorted unique non-empty overrides. False means nothing was
// done and the transcript is untouched. Callers wrap the before and after transcripts in
// an undoable command and refuse edits of clips on locked tracks.
//
// `rules` are the reading rules in force; the forms without them use RulesForWords of the
// stored words. Cue indexes count the cues of SegmentTranscriptDocument under those rules.
// A minimum word duration below 1 tick stands for 1/30 s.

#include <cstdint>
#include <optional>
#include <string>

#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"

namespace mt::project {

inline constexpr int64_t kDefaultMinWordTicks = 8467200000;  // 1/30 s

// Word f of the cue starts at s and word g-1 ends at e; the words around give way; breaks
// and overrides anchored at moved words follow them. False for s >= e or a bad cue.
bool SetTranscriptCueTimes(Transcript& transcript, uint64_t cue, int64_t start, int64_t end, int64_t minWordDuration,
                           const std::optional<TranscriptRules>& rules = std::nullopt);

// Moves the cue keeping its length, no earlier than the previous cue's end and no later
// than where its end meets the next cue's start (`end` is not consulted). False for a bad
// or zero-length cue.
bool MoveTranscriptCue(Transcript& transcript, uint64_t cue, int64_t start, int64_t end,
                       const std::optional<TranscriptRules>& rules = std::nullopt);

// Replaces one cue's words by the text, keeping the times of unchanged words. An empty
// transcript takes cue 0 only, spread over [emptyStart, emptyEnd].
bool SetTranscriptCueText(Transcript& transcript, uint64_t cue, const std::wstring& text,
                          const std::optional<TranscriptRules>& rules, int64_t minWordDuration, int64_t emptyStart,
                          int64_t emptyEnd);
// The same on a segmentation of the transcript the caller already has.
bool SetSegmentedTranscriptCueText(Transcript& transcript, const TranscriptSegmentation& segmentation, uint64_t cue,
                                   const std::wstring& text, int64_t minWordDuration, int64_t emptyStart,
                                   int64_t emptyEnd);

// Inserts a cue [start, max(end, start + minimum)] holding the text, with breaks around it
// where words precede or follow. Always true.
bool InsertTranscriptCue(Transcript& transcript, int64_t start, int64_t end, const std::wstring& text,
                         int64_t minWordDuration);

// Deletes one cue with its words, the breaks inside it and the overrides anchored at it.
bool DeleteTranscriptCue(Transcript& transcript, uint64_t cue,
                         const std::optional<TranscriptRules>& rules = std::nullopt);

// The override anchored exactly at source time t (a cue's start), or null.
const TranscriptCueStyleOverride* TranscriptCueStyleAt(const Transcript& transcript, int64_t t);

// Sets, replaces or (with an empty override) removes the override at its sourceStart.
void SetTranscriptCueStyleOverride(Transcript& transcript, TranscriptCueStyleOverride entry);

}  // namespace mt::project
