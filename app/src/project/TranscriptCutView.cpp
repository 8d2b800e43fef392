#include "project/TranscriptCutView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/Time.h"
#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/CaptionLines.h"
#include "project/captions/TranscriptSegmentation.h"

namespace mt::project {
namespace {

// A stored band level (0..1) as decibels between the floor and the ceiling.
float DecibelsFromLevel(float level, float floorDb, float ceilingDb) {
  if (ceilingDb <= floorDb) return floorDb;
  return floorDb + std::clamp(level, 0.0f, 1.0f) * (ceilingDb - floorDb);
}

const Clip* AudioClipUnder(const Sequence& sequence, int64_t t) {
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    for (const auto& clip : track.Clips()) {
      if (clip->timelineStart <= t && t < ClipTimelineEnd(*clip)) return clip.get();
    }
  }
  return nullptr;
}

uint64_t AudioClipIdUnder(const Sequence& sequence, int64_t t) {
  const Clip* clip = AudioClipUnder(sequence, t);
  return clip != nullptr ? clip->id : 0;
}

bool GapIsQuiet(const Sequence& sequence, int64_t lo, int64_t hi, const TranscriptCutSettings& settings,
                const TranscriptCutEnvelopes* envelopes) {
  if (envelopes == nullptr) return false;
  const Clip* clip = AudioClipUnder(sequence, lo);
  if (clip == nullptr || clip->sourceId == 0) return false;
  const TranscriptCutEnvelope* envelope = envelopes->FindEnvelope(clip->sourceId, clip->streamIndex);
  if (envelope == nullptr || envelope->rowLevels.empty() || !(envelope->secondsPerRow > 0.0)) return false;
  const int64_t s0 = clip->SourceTicksAt(lo);
  const int64_t s1 = clip->SourceTicksAt(hi - 1);
  const float reference = DecibelsFromLevel(std::clamp(envelope->referenceLevel, 0.0f, 1.0f), -90.0f, 0.0f);
  const float threshold = reference - std::max(settings.quietBelowReferenceDb, 0.0f);
  const auto rowOf = [&](int64_t ticks) {
    return std::max(static_cast<double>(ticks) / static_cast<double>(zk::kTicksPerSecond) / envelope->secondsPerRow,
                    0.0);
  };
  const double first = rowOf(std::min(s0, s1));
  const size_t rows = envelope->rowLevels.size();
  if (first >= static_cast<double>(rows)) return false;
  const size_t firstRow = static_cast<size_t>(first);
  const size_t lastRow = std::min(rows - 1, static_cast<size_t>(std::min(rowOf(std::max(s0, s1)), 1e18)));
  for (size_t row = firstRow; row <= lastRow; ++row) {
    const uint8_t level = envelope->rowLevels[row];
    if (level != 0 && DecibelsFromLevel(static_cast<float>(level) / 255.0f, -90.0f, 0.0f) >= threshold) return false;
  }
  return true;
}

TranscriptCutLine Line(TranscriptLineKind kind, int64_t start, int64_t end) {
  TranscriptCutLine line;
  line.kind = kind;
  line.start = start;
  line.end = end;
  return line;
}

// Maps t through the removal of the sorted, disjoint ranges: t minus the removed time
// before it (a time inside a range maps to the range's start).
int64_t MapThroughRemoval(int64_t t, std::span<const TimeRange> removed) {
  int64_t before = 0;
  for (const TimeRange& range : removed) {
    if (range.first >= t) break;
    before += std::min(range.second, t) - range.first;
  }
  return t - before;
}

bool OutlineOrder(const TranscriptGroup& a, const TranscriptGroup& b) {
  return a.start != b.start ? a.start < b.start : a.end > b.end;
}

}  // namespace

const wchar_t* TranscriptLineKindName(TranscriptLineKind kind) noexcept {
  switch (kind) {
    case TranscriptLineKind::Gap:
      return L"gap";
    case TranscriptLineKind::Unrecognized:
      return L"unrecognized";
    case TranscriptLineKind::Speech:
    default:
      return L"speech";
  }
}

std::vector<TimeRange> MergeTimeRanges(std::vector<TimeRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<TimeRange> merged;
  for (const TimeRange& range : ranges) {
    if (range.first >= range.second) continue;
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

bool IsPureTranscriptCut(const Sequence& sequence) {
  const auto holding = [&](TrackKind kind) {
    std::vector<const Track*> tracks;
    for (const Track& track : sequence.TracksOfKind(kind))
      if (track.ClipCount() > 0) tracks.push_back(&track);
    return tracks;
  };
  const auto video = holding(TrackKind::Vuzer);
  const auto audio = holding(TrackKind::Audio);
  const auto transcript = holding(TrackKind::Transcript);
  if (video.size() > 1 || audio.size() > 1 || transcript.size() > 1) return false;
  if (video.empty() || audio.empty()) return false;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Vuzer))
    for (const auto& clip : track.Clips())
      if (clip->kind == ClipKind::Title) return false;
  uint64_t media = 0;
  for (const Track* track : {video[0], audio[0]}) {
    for (const auto& clip : track->Clips()) {
      if (clip->sourceId == 0 || (media != 0 && clip->sourceId != media)) return false;
      media = clip->sourceId;
    }
  }
  return true;
}

TranscriptCutView BuildTranscriptCutView(const Sequence& sequence, const TranscriptCutSettings& settings,
                                         const TranscriptCutEnvelopes* envelopes) {
  TranscriptCutView view;
  view.duration = sequence.Duration();
  view.complete = IsPureTranscriptCut(sequence);
  if (!view.complete) {
    const Track* firstVideo = nullptr;
    const Track* firstAudio = nullptr;
    for (const Track& track : sequence.TracksOfKind(TrackKind::Vuzer))
      if (firstVideo == nullptr && track.ClipCount() > 0) firstVideo = &track;
    for (const Track& track : sequence.TracksOfKind(TrackKind::Audio))
      if (firstAudio == nullptr && track.ClipCount() > 0) firstAudio = &track;
    for (const Track* track : sequence.AllTracks()) {
      if (track->Kind() == TrackKind::Transcript || track == firstVideo || track == firstAudio) continue;
      view.clipsNotShown += track->ClipCount();
    }
  }

  std::vector<const Clip*> clips;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Transcript))
    for (const auto& clip : track.Clips()) clips.push_back(clip.get());
  std::sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) {
    return a->timelineStart != b->timelineStart ? a->timelineStart < b->timelineStart : a->id < b->id;
  });

  std::vector<TimeRange> covered;
  if (std::any_of(clips.begin(), clips.end(), [](const Clip* c) { return !c->Extras().transcript.words.empty(); })) {
    for (const Clip* clip : clips) covered.emplace_back(clip->timelineStart, ClipTimelineEnd(*clip));
    covered = MergeTimeRanges(std::move(covered));
  }
  const auto minGap =
      static_cast<int64_t>(std::max(settings.minGapSeconds, 0.0) * static_cast<double>(zk::kTicksPerSecond) + 0.5);

  std::vector<TranscriptCutLine> speech;
  for (const Clip* clip : clips) {
    const Transcript& transcript = clip->Extras().transcript;
    const TranscriptSegmentation segmentation =
        SegmentTranscriptDocument(transcript, ResolveTranscriptRules(sequence, transcript));
    const int64_t clipEnd = ClipTimelineEnd(*clip);
    for (const TranscriptCueView& cue : segmentation.cues) {
      if (cue.firstWord >= cue.endWord) continue;
      const int64_t s0 = std::max(cue.start, clip->sourceIn);
      const int64_t s1 = std::min(cue.end, clip->sourceOut);
      if (s0 >= s1) continue;
      const int64_t t0 = clip->TimelineBoundaryAtSource(s0);
      const int64_t t1 = clip->TimelineBoundaryAtSource(s1);
      const int64_t lo = std::clamp(std::min(t0, t1), clip->timelineStart, clipEnd);
      const int64_t hi = std::clamp(std::max(t0, t1), clip->timelineStart, clipEnd);
      if (lo >= hi) continue;
      TranscriptCutLine line = Line(TranscriptLineKind::Speech, lo, hi);
      line.text = CueText(segmentation.words, cue);
      line.clipId = clip->id;
      line.audioClipId = AudioClipIdUnder(sequence, lo);
      line.firstWord = cue.firstWord;
      line.endWord = cue.endWord;
      const uint64_t last = std::min<uint64_t>(cue.endWord, segmentation.words.size());
      for (uint64_t k = cue.firstWord; k < last; ++k) line.approximateTiming |= segmentation.words[k].timeInterpolated;
      speech.push_back(std::move(line));
    }
  }
  std::sort(speech.begin(), speech.end(), [](const TranscriptCutLine& a, const TranscriptCutLine& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  for (size_t k = 1; k < speech.size(); ++k) {
    if (speech[k].start < speech[k - 1].end) speech[k].start = speech[k - 1].end;
    if (speech[k].end < speech[k].start) speech[k].end = speech[k].start;
  }
  std::erase_if(speech, [](const TranscriptCutLine& line) { return line.start >= line.end; });

  const auto fill = [&](int64_t a, int64_t b) {
    if (b - a < minGap) return;
    std::vector<TimeRange> uncovered;
    for (const TimeRange& span : covered) {
      if (span.second <= a) continue;
      if (span.first >= b) break;
      const int64_t lo = std::max(span.first, a);
      if (a < span.first) uncovered.emplace_back(a, span.first);
      const int64_t hi = std::min(span.second, b);
      if (lo < hi) {
        TranscriptCutLine gap = Line(TranscriptLineKind::Gap, lo, hi);
        gap.audioClipId = AudioClipIdUnder(sequence, lo);
        gap.quiet = GapIsQuiet(sequence, lo, hi, settings, envelopes);
        view.lines.push_back(std::move(gap));
      }
      a = std::max(a, hi);
    }
    if (a < b) uncovered.emplace_back(a, b);
    for (const TimeRange& range : uncovered) {
      if (range.second - range.first < minGap) continue;
      TranscriptCutLine line = Line(TranscriptLineKind::Unrecognized, range.first, range.second);
      line.audioClipId = AudioClipIdUnder(sequence, range.first);
      view.lines.push_back(std::move(line));
    }
  };
  int64_t previousEnd = 0;
  for (TranscriptCutLine& line : speech) {
    fill(previousEnd, line.start);
    previousEnd = line.end;
    view.lines.push_back(std::move(line));
  }
  fill(previousEnd, view.duration);

  std::stable_sort(view.lines.begin(), view.lines.end(),
                   [](const TranscriptCutLine& a, const TranscriptCutLine& b) { return a.start < b.start; });
  for (const TranscriptCutLine& line : view.lines) {
    switch (line.kind) {
      case TranscriptLineKind::Speech:
        ++view.speechLines;
        break;
      case TranscriptLineKind::Gap:
        ++view.gapLines;
        if (line.quiet) view.quietDuration += line.end - line.start;
        break;
      case TranscriptLineKind::Unrecognized:
        ++view.unrecognizedLines;
        break;
    }
  }
  return view;
}

std::vector<TranscriptCutNode> BuildTranscriptCutOutline(const TranscriptCutView& view, const Sequence& sequence,
                                                         bool honourCollapse) {
  std::vector<TranscriptGroup> groups;
  for (const TranscriptGroup& group : sequence.TranscriptGroups())
    if (group.start < group.end) groups.push_back(group);
  std::stable_sort(groups.begin(), groups.end(), OutlineOrder);

  std::vector<TranscriptCutNode> nodes;
  struct Open {
    int64_t end;
    bool hidden;
  };
  std::vector<Open> stack;
  const auto popEndedBy = [&](int64_t t) { std::erase_if(stack, [t](const Open& open) { return open.end <= t; }); };
  const auto anyHidden = [&] {
    return std::any_of(stack.begin(), stack.end(), [](const Open& o) { return o.hidden; });
  };
  size_t g = 0;
  size_t l = 0;
  while (g < groups.size() || l < view.lines.size()) {
    if (g < groups.size() && (l >= view.lines.size() || view.lines[l].start >= groups[g].start)) {
      const TranscriptGroup& group = groups[g++];
      popEndedBy(group.start);
      if (anyHidden()) {
        stack.push_back({group.end, true});
        continue;
      }
      TranscriptCutNode node;
      node.kind = 1;
      node.depth = static_cast<int32_t>(stack.size());
      node.groupId = group.id;
      node.name = group.name;
      node.color = group.color;
      node.collapsed = group.collapsed;
      node.start = group.start;
      node.end = group.end;
      for (const TranscriptCutLine& line : view.lines)
        if (line.start >= group.start && line.end <= group.end) ++node.lineCount;
      for (const TranscriptGroup& other : groups) {
        if (&other == &group) continue;
        const bool inside = other.start >= group.start && other.end <= group.end;
        const bool identical = other.start == group.start && other.end == group.end;
        if (inside && !identical) ++node.groupCount;
      }
      nodes.push_back(std::move(node));
      stack.push_back({group.end, honourCollapse && group.collapsed});
    } else {
      const TranscriptCutLine& line = view.lines[l];
      popEndedBy(line.start);
      if (!anyHidden()) {
        TranscriptCutNode node;
        node.kind = 0;
        node.depth = static_cast<int32_t>(stack.size());
        node.lineIndex = l;
        node.start = line.start;
        node.end = line.end;
        nodes.push_back(std::move(node));
      }
      ++l;
    }
  }
  return nodes;
}

uint64_t TranscriptCutLineAt(const TranscriptCutView& view, int64_t t) {
  const auto it = std::upper_bound(view.lines.begin(), view.lines.end(), t,
                                   [](int64_t value, const TranscriptCutLine& line) { return value < line.start; });
  if (it == view.lines.begin()) return view.lines.size();
  const auto index = static_cast<uint64_t>(it - view.lines.begin() - 1);
  return t < view.lines[index].end ? index : view.lines.size();
}

std::vector<TimeRange> TranscriptCutRangesFor(const TranscriptCutView& view, std::span<const uint64_t> indices) {
  std::vector<TimeRange> ranges;
  for (uint64_t index : indices)
    if (index < view.lines.size()) ranges.emplace_back(view.lines[index].start, view.lines[index].end);
  return MergeTimeRanges(std::move(ranges));
}

std::vector<TranscriptGroup> GroupsAfterRemoval(std::span<const TranscriptGroup> groups,
                                                std::span<const TimeRange> removed) {
  std::vector<TranscriptGroup> result;
  for (const TranscriptGroup& group : groups) {
    TranscriptGroup mapped = group;
    mapped.start = MapThroughRemoval(group.start, removed);
    mapped.end = MapThroughRemoval(group.end, removed);
    if (mapped.start < mapped.end) result.push_back(std::move(mapped));
  }
  return result;
}

std::vector<TranscriptGroup> GroupsAfterMove(std::span<const TranscriptGroup> groups, std::span<const TimeRange> moved,
                                             int64_t destination) {
  int64_t total = 0;
  for (const TimeRange& range : moved) total += range.second - range.first;
  std::vector<TranscriptGroup> staying;
  std::vector<TranscriptGroup> moving;
  for (const TranscriptGroup& group : groups) {
    int64_t offset = 0;
    bool inside = false;
    for (const TimeRange& range : moved) {
      if (range.first <= group.start && group.end <= range.second) {
        TranscriptGroup relative = group;
        relative.start = offset + (group.start - range.first);
        relative.end = offset + (group.end - range.first);
        moving.push_back(std::move(relative));
        inside = true;
        break;
      }
      offset += range.second - range.first;
    }
    if (!inside) staying.push_back(group);
  }
  std::vector<TranscriptGroup> result = GroupsAfterRemoval(staying, moved);
  const int64_t d = MapThroughRemoval(destination, moved);
  for (TranscriptGroup& group : result) {
    if (group.start >= d) group.start += total;
    if (group.end > d) group.end += total;
  }
  for (TranscriptGroup& group : moving) {
    group.start += d;
    group.end += d;
    result.push_back(std::move(group));
  }
  std::stable_sort(result.begin(), result.end(), OutlineOrder);
  return result;
}

}  // namespace mt::project
