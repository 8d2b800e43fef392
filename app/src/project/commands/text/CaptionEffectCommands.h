#pragma once
// Undoable edits that put Captions effects on picture clips, or restyle and re-route the
// Captions effects clips carry ("Apply Captions"), and the one edit that stores finished
// transcriptions and optionally captions them ("Transcribe", "Transcribe and Add
// Captions").
//
// A Captions effect reads the cues of one transcript track through its "Source Track"
// parameter (reference = the track id, scope = the sequence id, name = the track's name
// at the time of the edit; all empty for none) and draws them with the look and reading
// rules written into its other parameters. The Captions and Music Visualization effects
// of one clip count together: a clip never carries more than four of them.
//
// The composite edit runs its inner commands on a private copy of the project and adopts
// the copy's sequence and id counter only when everything succeeded, so either every
// transcript and every effect lands or none does. It refuses (IdsExhausted) when the copy
// ran out of ids, so the counter never reaches past what the project file may hold. UI
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "project/CaptionStyle.h"
#include "project/Sequence.h"
#include "project/captions/Transcript.h"
#include "project/captions/TranscriptRules.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// One clip to caption: an existing Captions effect of it to restyle, or 0 to add one;
// `keepSource` leaves the effect's "Source Track" as it is (never with effect id 0).
struct CaptionEffectTarget {
  uint64_t clipId = 0;
  uint64_t effectId = 0;
  bool keepSource = false;

  friend bool operator==(const CaptionEffectTarget&, const CaptionEffectTarget&) = default;
};

// How many Captions and Music Visualization effects one clip may carry together.
inline constexpr size_t kMaxCaptionLikeEffects = 4;

// "Apply Captions": every target's effect gets `style` (sanitized) with `rules` fitted to
// the look at the clip's frame size (its media's size, a nested sequence's size, else the
// sequence's), and, unless it keeps its source, reads transcript track `sourceTrackId`
// (0 clears the source). All targets are checked before anything changes: an unlocked
// track, a clip that accepts captions, no clip named twice, an existing Captions effect
// or room for a new one. Nothing to do when no effect was added or changed. `results`
// (may be null) receives the targets in order, new effect ids filled in, when the edit
// does not fail. No command for sequence id 0 or no targets.
ProjectCommandPtr ApplyCaptionEffects(uint64_t sequenceId, std::vector<CaptionEffectTarget> targets,
                                      uint64_t sourceTrackId, CaptionStyle style, TranscriptRules rules,
                                      std::shared_ptr<std::vector<CaptionEffectTarget>> results = {});

// A transcript recognized for one clip.
struct RecognizedTranscript {
  uint64_t clipId = 0;
  Transcript transcript;

  friend bool operator==(const RecognizedTranscript&, const RecognizedTranscript&) = default;
};

// The transcribed clip whose transcript feeds captions on a picture clip, with the look
// (null: Broadcast).
struct TranscriptionCaptionTarget {
  uint64_t sourceClipId = 0;
  uint64_t captionClipId = 0;
  std::shared_ptr<const CaptionStyle> style;
};

// Pairs each caption clip (in order; ids not in the sequence skipped) with the sources
// bonded to it (same non-zero link group), or, when none is, with every source whose
// timeline range overlaps it, in source order. Styles are null.
std::vector<TranscriptionCaptionTarget> ResolveTranscriptionCaptionTargets(const Sequence& sequence,
                                                                           const std::vector<uint64_t>& sourceClipIds,
                                                                           const std::vector<uint64_t>& captionClipIds);

// Stores each recognized transcript on the transcript clip bonded to its clip (new
// transcript clips of one audio track share one new transcript track where their ranges
// allow), then gives each caption target's clip a Captions effect reading its source's
// transcript track, unless one already does. New effects take the sequence's reading
// rules, else the plain defaults (42 characters a line, 2 lines). `results` (may be null)
// receives the caption effects, new or found, when the edit does not fail. No command
// without recognized transcripts.
ProjectCommandPtr ApplyTranscriptionResults(uint64_t sequenceId, std::vector<RecognizedTranscript> transcripts,
                                            std::vector<TranscriptionCaptionTarget> captionTargets,
                                            std::shared_ptr<std::vector<CaptionEffectTarget>> results = {});

}  // namespace mt::project::commands
