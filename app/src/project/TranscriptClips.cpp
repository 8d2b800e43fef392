#include "project/TranscriptClips.h"

#include <utility>
#include <vector>

namespace mt::project {

void PartitionTranscriptAcrossSplit(Clip& first, Clip& second) {
  if (first.kind != ClipKind::Transcript || second.kind != ClipKind::Transcript) return;
  const bool firstIsEarlier = first.sourceIn <= second.sourceIn;
  const int64_t cut = firstIsEarlier ? second.sourceIn : first.sourceIn;

  // Read from a copy of the first clip's lists: one of the two targets is `first`.
  const Transcript source = first.Extras().transcript;
  Transcript& earlier = (firstIsEarlier ? first : second).MutableExtras().transcript;
  Transcript& later = (firstIsEarlier ? second : first).MutableExtras().transcript;

  std::vector<TranscriptWord> earlyWords;
  std::vector<TranscriptWord> lateWords;
  for (const TranscriptWord& word : source.words) {
    (word.sourceStart < cut ? earlyWords : lateWords).push_back(word);
  }
  std::vector<int64_t> earlyBreaks;
  std::vector<int64_t> lateBreaks;
  for (int64_t tick : source.breakTicks) {
    if (tick < cut) {
      earlyBreaks.push_back(tick);
    } else if (tick > cut) {
      lateBreaks.push_back(tick);
    }
  }
  std::vector<TranscriptCueStyleOverride> earlyOverrides;
  std::vector<TranscriptCueStyleOverride> lateOverrides;
  for (const TranscriptCueStyleOverride& entry : source.cueStyleOverrides) {
    (entry.sourceStart < cut ? earlyOverrides : lateOverrides).push_back(entry);
  }

  earlier.words = std::move(earlyWords);
  earlier.breakTicks = std::move(earlyBreaks);
  earlier.cueStyleOverrides = std::move(earlyOverrides);
  later.words = std::move(lateWords);
  later.breakTicks = std::move(lateBreaks);
  later.cueStyleOverrides = std::move(lateOverrides);
}

bool ClipAcceptsCaptions(const Clip& clip) noexcept {
  switch (clip.kind) {
    case ClipKind::Audio:
    case ClipKind::Adjustment:
    case ClipKind::Transcript:
    case ClipKind::Caption:
      return false;
    default:
      return true;
  }
}

bool IsTranscriptLinkedToAudio(const Clip& transcript, const Clip& audio) noexcept {
  return transcript.kind == ClipKind::Transcript && audio.kind == ClipKind::Audio && transcript.linkGroupId != 0 &&
         transcript.linkGroupId == audio.linkGroupId;
}

}  // namespace mt::project
