#pragma once
// Undoable edits that store a transcript clip's document (its words, cue breaks, whole
// transcript or language) and put transcript clips on the timeline: a recognized
// transcript stored on the transcript clip bonded to its audio clip (made, bonded and
// placed on a new transcript track when there is none) and an empty transcript clip for
// typing into.
//
// Words enter ordered: every factory that takes words passes them through
// MakeTranscriptWordsMonotonic when it is built, so stored starts never go back and no
// word ends before it starts. Break ticks enter sorted and without repeats. The
// factories check no ids; a missing or locked track, or a clip that is not a transcript
// clip, makes the edit fail when it applies. Every command affects derived output
// (captions, exports). UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "project/captions/Transcript.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

// A sequence edit of one transcript clip's document. Pushed within the command stack's
// folding window after another TranscriptEdit of the same clip, it folds into it: one
// undo returns to the state before the first edit of the run, under its label.
class TranscriptEdit : public SequenceEdit {
 public:
  TranscriptEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, EditFunction edit);
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t ClipId() const noexcept { return clipId_; }

 private:
  uint64_t clipId_ = 0;
};

// The sequence edit that stores a recognized transcript. It folds a newer TranscribeEdit
// with the same non-zero key; key 0 never folds, not even with key 0.
class TranscribeEdit : public SequenceEdit {
 public:
  TranscribeEdit(std::wstring label, uint64_t sequenceId, EditFunction edit, uint64_t coalescingKey);
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t CoalescingKey() const noexcept { return key_; }

 private:
  uint64_t key_ = 0;
};

// The words of the clip ("Edit Transcript" when `label` is empty): nothing to do when
// they equal the stored ones; otherwise replaced, and the transcript marked edited.
ProjectCommandPtr SetTranscriptWords(uint64_t sequenceId, uint64_t clipId, std::vector<TranscriptWord> words,
                                     std::wstring label = {});
// The cue break ticks ("Split Cue" when `label` is empty), sorted and without repeats;
// nothing to do when they equal the stored ones, else replaced and marked edited.
ProjectCommandPtr SetTranscriptBreaks(uint64_t sequenceId, uint64_t clipId, std::vector<int64_t> breaks,
                                      std::wstring label = {});
// The whole transcript ("Edit Transcript" when `label` is empty). Its user-edited flag is
// ignored in the comparison and set on the stored copy. A TranscriptEdit (folding with
// the clip's other TranscriptEdits) when `coalesce` is set, else a plain SequenceEdit.
ProjectCommandPtr SetTranscriptDocument(uint64_t sequenceId, uint64_t clipId, Transcript transcript,
                                        std::wstring label = {}, bool coalesce = false);
// "Set Language": the clip's transcript locale, or the sequence's transcript locale for
// clip id 0. The edited flag is not touched; the text is not validated.
ProjectCommandPtr SetTranscriptLocale(uint64_t sequenceId, uint64_t clipId, std::wstring locale);

// Stores `transcript` for the audio clip ("Generate Captions" with `generateCaptions`,
// else "Transcribe"): on the first transcript clip bonded to it, or on a new transcript
// clip that copies its range, rate and name ("Transcript" for an empty name) on a new
// transcript track, bonded to it (the audio clip gets a link group when it has none). The
// stored transcript is not marked edited, and the sequence's transcript locale becomes
// its locale. With `generateCaptions` the clip and its track are enabled and the
// sequence's captions read from that track. Nothing to do when the stored transcript and
// locale already match, the stored one was not edited, and (with `generateCaptions`) the
// clip already shows the captions. Fails for a clip that is not audio, or a locked track.
ProjectCommandPtr ApplyTranscript(uint64_t sequenceId, uint64_t audioClipId, Transcript transcript,
                                  uint64_t coalescingKey, bool generateCaptions);

// "Add Transcript Clip": an empty transcript clip named "Transcript" over [start, start +
// duration) on the transcript track (a new one when no track has the id), start floored
// to its frame, duration floored to whole frames and at least one frame. Fails on a
// track of another kind, a locked track, or a range already used.
ProjectCommandPtr AddTranscriptClip(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration);

// Sorts break ticks and drops repeats, as every stored break list is kept.
void NormalizeBreakTicks(std::vector<int64_t>& breaks);

}  // namespace mt::project::commands
