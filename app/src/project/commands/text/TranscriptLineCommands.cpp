#include "project/commands/text/TranscriptLineCommands.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "project/Sequence.h"
#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/TranscriptCueEdits.h"
#include "project/captions/TranscriptSegmentation.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

using TranscriptEditFunction = std::function<bool(const Sequence&, Transcript&)>;

ProjectCommandPtr TranscriptDocumentEdit(uint64_t sequenceId, uint64_t clipId, std::wstring label,
                                         TranscriptEditFunction edit) {
  if (clipId == 0 || !edit) return nullptr;
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId, [clipId, edit = std::move(edit)](Project&, Sequence& sequence) {
        sequence.EnsureUnique();
        Track* track = nullptr;
        for (Track& candidate : sequence.TracksOfKind(TrackKind::Transcript)) {
          const Clip* clip = std::as_const(candidate).FindClip(clipId);
          if (clip != nullptr && clip->kind == ClipKind::Transcript) {
            track = &candidate;
            break;
          }
        }
        if (track == nullptr || track->Read().locked) return EditResult::Failed;
        Transcript transcript = std::as_const(*track).FindClip(clipId)->Extras().transcript;
        if (!edit(std::as_const(sequence), transcript)) return EditResult::Failed;
        if (transcript == std::as_const(*track).FindClip(clipId)->Extras().transcript) return EditResult::Unchanged;
        transcript.userEdited = true;
        MakeTranscriptWordsMonotonic(transcript.words);
        track->FindClip(clipId)->MutableExtras().transcript = std::move(transcript);
        return EditResult::Changed;
      });
}

// The cue whose start is nearest the tick (the earlier on a tie); none without cues.
std::optional<uint64_t> CueIndexAtSource(const Sequence& sequence, const Transcript& transcript, int64_t tick) {
  const TranscriptSegmentation segmentation =
      SegmentTranscriptDocument(transcript, ResolveTranscriptRules(sequence, transcript));
  if (segmentation.cues.empty()) return std::nullopt;
  uint64_t best = 0;
  uint64_t bestDistance = UINT64_MAX;
  for (uint64_t k = 0; k < segmentation.cues.size(); ++k) {
    const int64_t start = segmentation.cues[k].start;
    const uint64_t distance = start > tick ? static_cast<uint64_t>(start) - static_cast<uint64_t>(tick)
                                           : static_cast<uint64_t>(tick) - static_cast<uint64_t>(start);
    if (distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

ProjectCommandPtr SplitTranscriptLine(uint64_t sequenceId, uint64_t clipId, int64_t tick) {
  return TranscriptDocumentEdit(sequenceId, clipId, L"Split Line", [tick](const Sequence&, Transcript& transcript) {
    std::vector<int64_t>& breaks = transcript.breakTicks;
    if (std::find(breaks.begin(), breaks.end(), tick) != breaks.end()) return true;
    breaks.push_back(tick);
    std::sort(breaks.begin(), breaks.end());
    return true;
  });
}

ProjectCommandPtr MergeTranscriptLineUp(uint64_t sequenceId, uint64_t clipId, int64_t tick) {
  return TranscriptDocumentEdit(sequenceId, clipId, L"Merge Line", [tick](const Sequence&, Transcript& transcript) {
    std::optional<int64_t> chosen;
    for (int64_t b : transcript.breakTicks)
      if (b <= tick) chosen = b;
    if (!chosen) return false;
    std::erase(transcript.breakTicks, *chosen);
    return true;
  });
}

ProjectCommandPtr SetTranscriptLineTimes(uint64_t sequenceId, uint64_t clipId, int64_t cueTick, int64_t start,
                                         int64_t end) {
  if (start >= end) return nullptr;
  return TranscriptDocumentEdit(sequenceId, clipId, L"Retime Line",
                                [=](const Sequence& sequence, Transcript& transcript) {
                                  const std::optional<uint64_t> cue = CueIndexAtSource(sequence, transcript, cueTick);
                                  if (!cue) return false;
                                  return SetTranscriptCueTimes(transcript, *cue, start, end, kDefaultMinWordTicks,
                                                               ResolveTranscriptRules(sequence, transcript));
                                });
}

ProjectCommandPtr InsertTranscriptLine(uint64_t sequenceId, uint64_t clipId, int64_t start, int64_t end,
                                       std::wstring text) {
  if (start >= end) return nullptr;
  return TranscriptDocumentEdit(sequenceId, clipId, L"Add Line",
                                [=, text = std::move(text)](const Sequence&, Transcript& transcript) {
                                  return InsertTranscriptCue(transcript, start, end, text, kDefaultMinWordTicks);
                                });
}

ProjectCommandPtr SetTranscriptLineText(uint64_t sequenceId, uint64_t clipId, int64_t cueTick, std::wstring text) {
  return TranscriptDocumentEdit(
      sequenceId, clipId, L"Edit Line", [=, text = std::move(text)](const Sequence& sequence, Transcript& transcript) {
        const std::optional<uint64_t> cue = CueIndexAtSource(sequence, transcript, cueTick);
        if (!cue) return false;
        return SetTranscriptCueText(transcript, *cue, text, ResolveTranscriptRules(sequence, transcript),
                                    kDefaultMinWordTicks, 0, 0);
      });
}

}  // namespace mt::project::commands
