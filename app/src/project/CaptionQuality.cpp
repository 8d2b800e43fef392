#include "project/CaptionQuality.h"

#include <algorithm>

#include "framework/core/Time.h"
#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/CaptionLines.h"
#include "project/captions/TranscriptSegmentation.h"

namespace mt::project {
namespace {

struct PlacedCue {
  CaptionIssueEntry entry;
  TranscriptRules rules;
};

TranscriptRules RulesOfClip(const Sequence& sequence, const Clip& clip, const TranscriptRules* given) {
  if (given != nullptr) return *given;
  return ResolveTranscriptRules(sequence, clip.Extras().transcript);
}

// Calls `use(words, cue, start, end, text)` for every cue of the clip whose clamped span and
// text are not empty.
template <typename Use>
void ForEachCue(const Clip& clip, const TranscriptRules& rules, Use use) {
  const Transcript& transcript = clip.Extras().transcript;
  const std::vector<TranscriptWord> words = ExpandPhraseWords(transcript.words);
  const int64_t clipEnd = ClipTimelineEnd(clip);
  for (const TranscriptCueView& cue : SegmentExpandedWords(words, transcript.breakTicks, rules)) {
    auto [start, end] = clip.TimelineSpanForSource(cue.start, cue.end);
    start = std::max(start, clip.timelineStart);
    end = std::min(end, clipEnd);
    std::wstring text = CueText(words, cue);
    if (start < end && !text.empty()) use(cue, start, end, std::move(text));
  }
}

bool ByTime(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) {
  return aStart != bStart ? aStart < bStart : aEnd < bEnd;
}

}  // namespace

const wchar_t* CaptionIssueDisplayName(CaptionIssue issue) noexcept {
  switch (issue) {
    case CaptionIssue::TooLong:
      return L"Too long";
    case CaptionIssue::TooShort:
      return L"Too short";
    case CaptionIssue::GapTooSmall:
      return L"Gap too small";
    case CaptionIssue::TooManyLines:
      return L"Too many lines";
    case CaptionIssue::TooFast:
    default:
      return L"Too fast";
  }
}

CaptionTrack BuildSequenceCaptionTrack(const Sequence& sequence, uint64_t trackId, const TranscriptRules* rules) {
  CaptionTrack track;
  const Track* source = trackId == 0 ? CaptionRowFor(sequence) : sequence.FindTrack(trackId);
  if (source == nullptr || source->Kind() != TrackKind::Transcript || !source->Read().enabled) return track;
  for (const auto& clip : source->Clips()) {
    if (clip->kind != ClipKind::Transcript || !clip->enabled) continue;
    const TranscriptRules inForce = RulesOfClip(sequence, *clip, rules);
    ForEachCue(*clip, inForce, [&](const TranscriptCueView&, int64_t start, int64_t end, std::wstring text) {
      track.push_back({start, end, CaptionLineText(text, inForce)});
    });
  }
  std::stable_sort(track.begin(), track.end(),
                   [](const CaptionCue& a, const CaptionCue& b) { return ByTime(a.start, a.end, b.start, b.end); });
  return track;
}

std::vector<CaptionIssueEntry> CaptionQualityReport(const Sequence& sequence) {
  std::vector<CaptionIssueEntry> report;
  const Track* row = CaptionRowFor(sequence);
  if (row == nullptr) return report;
  std::vector<PlacedCue> placed;
  for (const auto& clip : row->Clips()) {
    if (clip->kind != ClipKind::Transcript || !clip->enabled) continue;
    const TranscriptRules rules = RulesOfClip(sequence, *clip, nullptr);
    ForEachCue(*clip, rules, [&](const TranscriptCueView& cue, int64_t start, int64_t end, std::wstring text) {
      PlacedCue entry;
      entry.entry.clipId = clip->id;
      entry.entry.sourceStart = cue.start;
      entry.entry.sourceEnd = cue.end;
      entry.entry.start = start;
      entry.entry.end = end;
      entry.entry.lineCount = std::max<int32_t>(1, static_cast<int32_t>(CaptionLines(text, rules).size()));
      entry.entry.text = std::move(text);
      entry.rules = rules;
      placed.push_back(std::move(entry));
    });
  }
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedCue& a, const PlacedCue& b) {
    return ByTime(a.entry.start, a.entry.end, b.entry.start, b.entry.end);
  });
  const PlacedCue* previous = nullptr;
  for (const PlacedCue& cue : placed) {
    const int64_t duration = cue.entry.end - cue.entry.start;
    const auto length = static_cast<double>(cue.entry.text.size());
    const auto add = [&](CaptionIssue issue) {
      CaptionIssueEntry entry = cue.entry;
      entry.issue = issue;
      report.push_back(std::move(entry));
    };
    if (length > 0 &&
        (duration < 1 || length / (static_cast<double>(duration) / static_cast<double>(zk::kTicksPerSecond)) >
                             cue.rules.charsPerSecond + 0.000000001))
      add(CaptionIssue::TooFast);
    if (duration > cue.rules.maxDuration) add(CaptionIssue::TooLong);
    if (duration < cue.rules.minDuration) add(CaptionIssue::TooShort);
    if (previous != nullptr && cue.entry.start - previous->entry.end < previous->rules.minGap)
      add(CaptionIssue::GapTooSmall);
    if (cue.entry.lineCount > std::max(1, cue.rules.maxLines)) add(CaptionIssue::TooManyLines);
    previous = &cue;
  }
  return report;
}

}  // namespace mt::project
