#include "project/TranscriptClips.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "project/Sequence.h"
#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/TranscriptSegmentation.h"
#include "project/exporting/CaptionSidecar.h"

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

}  // namespace mt::project

namespace mt::project {
namespace {

// The title spans of the transcript clip's cues at the sequence's rate, cut under the
// rules for that clip in the sequence; empty spans are left out.
std::vector<std::pair<int64_t, int64_t>> CueTitleSpans(const Sequence& sequence, const Clip& clip) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  const Transcript& transcript = clip.Extras().transcript;
  for (const TranscriptCueView& cue : SegmentTranscript(transcript, ResolveTranscriptRules(sequence, transcript))) {
    const auto span = TitleSpanForCue(clip.TimelineSpanForSource(cue.start, cue.end), sequence.FrameRate());
    if (span.first < span.second) spans.push_back(span);
  }
  return spans;
}

}  // namespace

bool IsTranscriptLinkedToAudio(const Clip& transcriptClip, const Clip& audioClip) noexcept {
  return transcriptClip.kind == ClipKind::Transcript && audioClip.kind == ClipKind::Audio &&
         audioClip.linkGroupId != 0 && audioClip.linkGroupId == transcriptClip.linkGroupId;
}

std::pair<int64_t, int64_t> TitleSpanForCue(std::pair<int64_t, int64_t> span, zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return {0, 0};
  int64_t frame = 0;
  if (!zk::CheckedMulDivRound(rate.den, zk::kTicksPerSecond, rate.num, &frame) || frame <= 0) return {0, 0};
  if (span.first >= span.second) return {0, 0};
  const int64_t lastFrame = zk::TicksToFrame(std::numeric_limits<int64_t>::max(), rate);
  if (span.second > zk::FrameToTicks(lastFrame, rate)) return {0, 0};
  const int64_t start = CaptionFrameCeiling(span.first, rate);
  int64_t end = CaptionFrameCeiling(span.second, rate);
  if (start >= end && !zk::CheckedAdd(start, frame, &end)) return {0, 0};
  return {start, end};
}

uint64_t CountTitleOverwrites(const Sequence& sequence, uint64_t trackId, const Clip& clip) {
  if (trackId == 0 || clip.kind != ClipKind::Transcript) return 0;
  const Track* track = sequence.FindTrack(trackId);
  if (track == nullptr) return 0;
  std::set<uint64_t> titles;
  for (const auto& span : CueTitleSpans(sequence, clip)) {
    for (const auto& other : track->Clips()) {
      if (other->kind == ClipKind::Title && other->timelineStart < span.second &&
          span.first < ClipTimelineEnd(*other)) {
        titles.insert(other->id);
      }
    }
  }
  return titles.size();
}

int32_t CountForeignCollisions(const Sequence& sequence, uint64_t trackId, const Clip& clip) {
  if (trackId == 0 || clip.kind != ClipKind::Transcript) return 0;
  const Track* track = sequence.FindTrack(trackId);
  if (track == nullptr) return 0;
  int32_t count = 0;
  for (const auto& span : CueTitleSpans(sequence, clip)) {
    const auto [first, end] = track->ClipRange(span.first, span.second);
    for (size_t k = first; k < end; ++k) {
      if (track->Clips()[k]->kind != ClipKind::Title) {
        ++count;
        break;
      }
    }
  }
  return count;
}

bool TranscriptsOverlapInTime(const Sequence& sequence, std::span<const uint64_t> clipIds) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (uint64_t id : clipIds) {
    const Clip* clip = sequence.FindClip(id);
    if (clip == nullptr || clip->kind != ClipKind::Transcript) continue;
    const Transcript& transcript = clip->Extras().transcript;
    for (const TranscriptCueView& cue : SegmentTranscript(transcript, RulesForWords(transcript.words))) {
      const auto span = clip->TimelineSpanForSource(cue.start, cue.end);
      if (span.first < span.second) spans.push_back(span);
    }
  }
  // In start order a span overlaps an earlier one exactly when it starts before the
  // latest end so far.
  std::sort(spans.begin(), spans.end());
  int64_t latestEnd = std::numeric_limits<int64_t>::min();
  for (const auto& span : spans) {
    if (span.first < latestEnd) return true;
    latestEnd = std::max(latestEnd, span.second);
  }
  return false;
}

bool ShouldSkipBatchRetranscribe(const Sequence& sequence, uint64_t clipId) {
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr || clip->linkGroupId == 0 || clip->kind != ClipKind::Audio) return false;
  for (uint64_t id : sequence.LinkedClips(clipId)) {
    const Clip* linked = sequence.FindClip(id);
    if (linked != nullptr && linked->kind == ClipKind::Transcript && linked->linkGroupId == clip->linkGroupId &&
        linked->Extras().transcript.userEdited) {
      return true;
    }
  }
  return false;
}

}  // namespace mt::project
