#pragma once
// Applying a caption draft: the captions dialog's targets, look and reading rules
// together with transcript sources that exist only in its preview copy of the project
// (SubRip files imported there, speech recognized for clips of the sequence). The draft
// names those sources' transcript tracks by their ids in the preview copy (draft track
// ids); applying re-creates every source in the real project and then applies the
// Captions effects, as one undoable "Apply Captions".
//
// A draft is bounded: at most 16 SubRip sources, 4096 recognized clips and an estimated
// 32 MiB for both lists, so neither the dialog nor the command holds an unbounded copy.
// The command drops its copy of the sources once it has applied; undo and redo replay the
// sequence. A recognized clip that was moved, trimmed, re-timed, relinked, or whose bonded
// transcripts changed since recognition refuses the whole draft. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Time.h"
#include "project/CaptionStyle.h"
#include "project/Clip.h"
#include "project/Sequence.h"
#include "project/captions/TranscriptRules.h"
#include "project/commands/text/CaptionEffectCommands.h"
#include "project/edit/ProjectCommand.h"
#include "project/exporting/CaptionSidecar.h"

namespace mt::project::commands {

inline constexpr size_t kMaxDraftTranscriptSources = 16;
inline constexpr size_t kMaxDraftRecognizedSources = 4096;
inline constexpr uint64_t kMaxDraftSourceBytes = 33554432;  // 32 MiB

// One SubRip file imported into the draft: the cues read then (never read again).
struct CaptionTranscriptSource {
  uint64_t draftTrackId = 0;  // never 0
  std::string path;           // UTF-8; its stem names the transcript clip
  std::shared_ptr<const CaptionTrack> cues;
};

// What a recognized clip was when recognition was asked for.
struct CaptionClipSnapshot {
  uint64_t clipId = 0;
  uint64_t sourceId = 0;
  int32_t streamIndex = 0;
  int64_t sourceIn = 0;
  int64_t sourceOut = 0;
  int64_t timelineStart = 0;
  int64_t timelineDuration = 0;
  zk::Rational rate{1, 1};
  bool reverse = false;
  bool preservePitch = true;
  uint64_t linkGroupId = 0;

  friend bool operator==(const CaptionClipSnapshot&, const CaptionClipSnapshot&) = default;
};

// One clip recognized for the draft.
struct CaptionRecognizedSource {
  uint64_t draftTrackId = 0;  // never 0
  RecognizedTranscript recognized;
  CaptionClipSnapshot clip;
  // Every transcript clip among the clip's linked clips (LinkedClips order) then.
  std::vector<RecognizedTranscript> bondedTranscripts;
};

// The snapshot of a clip, and the transcripts bonded to it, as a draft records them.
CaptionClipSnapshot SnapshotCaptionClip(const Clip& clip);
std::vector<RecognizedTranscript> BondedTranscriptsOf(const Sequence& sequence, uint64_t clipId);

// Whether a draft holding these sources stays within its limits: the counts, every
// SubRip source with a non-zero draft track id used once and cues, and the estimated
// memory (list capacities times record sizes, text capacities times character widths)
// at most kMaxDraftSourceBytes.
bool CaptionTranscriptSourcesWithinBudget(const std::vector<CaptionTranscriptSource>& transcriptSources,
                                          const std::vector<CaptionRecognizedSource>& recognizedSources);

// "Apply Captions" with the draft's sources. Without sources it is exactly
// ApplyCaptionEffects. Otherwise no command for sequence id 0, no targets or a draft over
// budget. `sourceTrackId` may be a real transcript track, a draft track id of a source
// (then the captions read the track that source lands on) or 0. `results` (may be null)
// receives the inner ApplyCaptionEffects' results.
ProjectCommandPtr ApplyCaptionEffectsWithSources(uint64_t sequenceId, std::vector<CaptionEffectTarget> targets,
                                                 uint64_t sourceTrackId, CaptionStyle style, TranscriptRules rules,
                                                 std::vector<CaptionTranscriptSource> transcriptSources,
                                                 std::shared_ptr<std::vector<CaptionEffectTarget>> results,
                                                 std::vector<CaptionRecognizedSource> recognizedSources);

}  // namespace mt::project::commands
