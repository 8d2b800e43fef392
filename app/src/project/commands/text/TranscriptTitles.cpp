#include "project/commands/text/TranscriptTitles.h"

#include <algorithm>
#include <vector>

#include "project/CaptionStyle.h"
#include "project/Track.h"
#include "project/TranscriptClips.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/CaptionLines.h"
#include "project/captions/TranscriptCueEdits.h"
#include "project/captions/TranscriptSegmentation.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

using Slot = std::pair<int64_t, int64_t>;  // (start, length); (0, 0) for none

std::pair<int64_t, int64_t> Intersect(std::pair<int64_t, int64_t> span, std::pair<int64_t, int64_t> range) {
  const int64_t start = std::max(span.first, range.first);
  const int64_t end = std::min(span.second, range.second);
  return end > start ? std::make_pair(start, end) : std::make_pair(int64_t{0}, int64_t{0});
}

TextAlign AlignOf(int32_t align, TextAlign fallback) {
  switch (align) {
    case 1:
      return TextAlign::Left;
    case 2:
      return TextAlign::Center;
    case 3:
      return TextAlign::Right;
    default:
      return fallback;
  }
}

}  // namespace

bool MakeTitlesInRange(Project& project, Sequence& sequence, uint64_t transcriptClipId, uint64_t trackId,
                       const TitleText& titleStyle, std::optional<std::pair<int64_t, int64_t>> range, bool enabled) {
  const Clip* found = std::as_const(sequence).FindClip(transcriptClipId);
  if (found == nullptr || found->kind != ClipKind::Transcript) return false;
  const Clip transcriptClip = *found;

  uint64_t target = trackId;
  bool existed = true;
  if (const Track* track = std::as_const(sequence).FindTrack(trackId); track != nullptr) {
    if (track->Kind() != TrackKind::Vuzer || track->Read().locked) return false;
  } else {
    const Track* made = AppendTrack(project, sequence, TrackKind::Vuzer);
    if (made == nullptr) return false;
    target = made->Id();
    existed = false;
  }

  const zk::Rational rate = sequence.FrameRate();
  const Transcript& transcript = transcriptClip.Extras().transcript;
  const TranscriptRules rules = ResolveTranscriptRules(sequence, transcript);
  const TranscriptSegmentation segmentation = SegmentTranscriptDocument(transcript, rules);
  if (segmentation.cues.empty()) return false;

  std::vector<Slot> slots;
  for (const TranscriptCueView& cue : segmentation.cues) {
    std::pair<int64_t, int64_t> span = transcriptClip.TimelineSpanForSource(cue.start, cue.end);
    if (range) span = Intersect(span, *range);
    if (span.second <= span.first) {
      slots.emplace_back(0, 0);
      continue;
    }
    std::pair<int64_t, int64_t> aligned = TitleSpanForCue(span, rate);
    if (aligned.second <= aligned.first) return false;
    if (range) aligned = Intersect(aligned, *range);
    slots.emplace_back(aligned.first, aligned.second - aligned.first);
  }
  if (std::none_of(slots.begin(), slots.end(), [](const Slot& s) { return s.second >= 1; })) return false;

  if (existed) {
    const Track& track = *std::as_const(sequence).FindTrack(target);
    for (const Slot& slot : slots) {
      if (slot.second < 1) continue;
      const auto [first, last] = track.ClipRange(slot.first, slot.first + slot.second);
      for (size_t k = first; k < last; ++k)
        if (track.Clips()[k]->kind != ClipKind::Title) return false;
    }
  }

  const int32_t width = sequence.Read().settings.width;
  const int32_t height = sequence.Read().settings.height;
  for (size_t k = 0; k < segmentation.cues.size(); ++k) {
    const Slot& slot = slots[k];
    if (slot.second < 1) continue;
    const TranscriptCueView& cue = segmentation.cues[k];
    Clip clip;
    clip.id = project.AllocateId();
    if (clip.id == 0) return false;
    const std::wstring text = CaptionLineText(CueText(segmentation.words, cue), rules);
    const TranscriptCueStyleOverride* override = TranscriptCueStyleAt(transcript, cue.start);
    TitleText title;
    if (override != nullptr && override->preset.value_or(0) != 0) {
      title = CaptionTitleFor(CaptionStyleForCue(BroadcastCaptionStyle(), override), text, width, height);
    } else {
      title = titleStyle;
      title.text = text;
      if (override != nullptr) {
        if (override->bold) title.bold = *override->bold;
        if (override->italic) title.italic = *override->italic;
        title.align = AlignOf(override->align.value_or(0), title.align);
      }
    }
    clip.kind = ClipKind::Title;
    clip.name = title.text.empty() ? L"Title" : title.text;
    clip.MutableExtras().title = std::move(title);
    clip.timelineStart = slot.first;
    clip.timelineDuration = slot.second;
    clip.sourceIn = 0;
    clip.sourceOut = slot.second;
    // A title lasts whole frames; a range cut that ends inside a frame is held to its end.
    clip.SyncDurationToSource(rate);
    clip.enabled = enabled;
    Track& track = *sequence.FindTrack(target);
    if (existed) {
      const uint64_t remainder = project.AllocateId();
      if (remainder == 0) return false;
      track.Overwrite(clip, remainder, rate);
    } else if (!track.Insert(std::move(clip))) {
      return false;
    }
  }

  const SequenceCaptions& captions = sequence.Read().captions;
  if (enabled && captions.enabled) {
    const Track* row = CaptionRowFor(sequence);
    if (row != nullptr && row->FindClip(transcriptClipId) != nullptr) sequence.Write().captions.enabled = false;
  }
  return true;
}

bool MakeTitlesInto(Project& project, Sequence& sequence, uint64_t transcriptClipId, uint64_t trackId,
                    const TitleText& titleStyle) {
  return MakeTitlesInRange(project, sequence, transcriptClipId, trackId, titleStyle, std::nullopt, true);
}

bool MakeTitlesInto(Project& project, Sequence& sequence, uint64_t transcriptClipId, uint64_t trackId,
                    const TitleText& titleStyle, int64_t rangeStart, int64_t rangeEnd, bool enabled) {
  return MakeTitlesInRange(project, sequence, transcriptClipId, trackId, titleStyle,
                           std::make_pair(rangeStart, rangeEnd), enabled);
}

ProjectCommandPtr MakeTitlesFromTranscript(uint64_t sequenceId, uint64_t transcriptClipId, uint64_t trackId,
                                           TitleText titleStyle) {
  return std::make_unique<SequenceEdit>(
      L"Make Titles", sequenceId,
      [transcriptClipId, trackId, titleStyle = std::move(titleStyle)](Project& project, Sequence& sequence) {
        return MakeTitlesInto(project, sequence, transcriptClipId, trackId, titleStyle) ? EditResult::Changed
                                                                                        : EditResult::Failed;
      });
}

}  // namespace mt::project::commands
