#include "project/commands/text/CaptionClipCommands.h"

#include <algorithm>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/TranscriptReadingRules.h"
#include "project/commands/text/TranscriptTitles.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

// The caption clip with the id on an unlocked track, for writing, or null.
Clip* EditableCaptionClip(Sequence& sequence, uint64_t clipId) {
  const Track* holder = std::as_const(sequence).FindTrackOfClip(clipId);
  if (holder == nullptr || holder->Read().locked) return nullptr;
  const Clip* clip = holder->FindClip(clipId);
  if (clip == nullptr || clip->kind != ClipKind::Caption) return nullptr;
  return sequence.FindTrackOfClip(clipId)->FindClip(clipId);
}

EditResult AddCaptionClipEdit(Project& project, uint64_t sequenceId, uint64_t transcriptClipId,
                              const CaptionClipPlacement& placement, const std::shared_ptr<uint64_t>& newClipId) {
  Sequence* sequence = project.FindSequence(sequenceId);
  if (sequence == nullptr) return EditResult::Failed;
  const Track* transcriptTrack = std::as_const(*sequence).FindTrackOfClip(transcriptClipId);
  const Clip* found = transcriptTrack != nullptr ? transcriptTrack->FindClip(transcriptClipId) : nullptr;
  if (found == nullptr || found->kind != ClipKind::Transcript) return EditResult::Failed;
  const Clip transcript = *found;
  const uint64_t transcriptTrackId = transcriptTrack->Id();
  const bool transcriptTrackLocked = transcriptTrack->Read().locked;

  const zk::Rational rate = sequence->FrameRate();
  const int64_t frame = FrameLengthTicks(rate);
  const int64_t start = frame > 0 ? zk::FrameToTicks(zk::TicksToFrame(transcript.timelineStart, rate), rate) : 0;
  int64_t end = ClipTimelineEnd(transcript);
  const int64_t length = sequence->Duration();
  if (length > 0 && length < end) end = length;
  if (frame > 0 && end % frame != 0) end = zk::FrameToTicks(zk::TicksToFrame(end, rate), rate) + frame;
  if (start >= end) return EditResult::Failed;
  const int64_t duration = end - start;

  uint64_t styleId = placement.styleId;
  if (placement.style) {
    CaptionStyle style = *placement.style;
    style.id = 0;
    const CaptionStyle* added = project.AddCaptionStyle(std::move(style));
    if (added == nullptr) return EditResult::Failed;
    styleId = added->id;
    sequence = project.FindSequence(sequenceId);
  } else if (styleId != 0 && std::as_const(project).FindCaptionStyle(styleId) == nullptr) {
    return EditResult::Failed;
  }

  uint64_t destination = placement.trackId;
  if (placement.newTrack) {
    const Track* made = AppendTrack(project, *sequence, TrackKind::Vuzer);
    if (made == nullptr) return EditResult::Failed;
    destination = made->Id();
  } else {
    const Track* track = std::as_const(*sequence).FindTrack(destination);
    if (track == nullptr || track->Kind() != TrackKind::Vuzer || track->Read().locked ||
        !track->IsRangeFree(start, duration, 0))
      return EditResult::Failed;
  }

  Clip clip;
  clip.id = project.AllocateId();
  if (clip.id == 0) return EditResult::Failed;
  clip.kind = ClipKind::Caption;
  clip.name = L"Captions";
  clip.MutableExtras().caption = {transcriptClipId, styleId};
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.sourceIn = 0;
  clip.sourceOut = duration;
  const int32_t width = sequence->Read().settings.width;
  const int32_t height = sequence->Read().settings.height;
  clip.motion.positionX = zk::ConstantCurve(width / 2.0);
  clip.motion.positionY = zk::ConstantCurve(height / 2.0);
  clip.motion.anchorX = zk::ConstantCurve(width / 2.0);
  clip.motion.anchorY = zk::ConstantCurve(height / 2.0);
  clip.motion.positionSpatial.clear();
  if (!transcriptTrackLocked) {
    uint64_t link = transcript.linkGroupId;
    if (link == 0) {
      link = project.AllocateId();
      if (link == 0) return EditResult::Failed;
      sequence->FindTrack(transcriptTrackId)->FindClip(transcriptClipId)->linkGroupId = link;
    }
    clip.linkGroupId = link;
  }
  if (sequence->Read().captions.enabled) {
    const Track* row = CaptionRowFor(*sequence);
    if (row != nullptr && row->Id() == transcriptTrackId) sequence->Write().captions.enabled = false;
  }
  const uint64_t id = clip.id;
  if (!sequence->FindTrack(destination)->Insert(std::move(clip))) return EditResult::Failed;
  if (newClipId) *newClipId = id;
  return EditResult::Changed;
}

}  // namespace

const Clip* CaptionTranscriptOf(const Sequence& sequence, const Clip& clip) {
  if (clip.kind != ClipKind::Caption) return nullptr;
  const Clip* transcript = sequence.FindClip(clip.Extras().caption.transcriptClip);
  return transcript != nullptr && transcript->kind == ClipKind::Transcript ? transcript : nullptr;
}

std::vector<uint64_t> CaptionClipsReading(const Sequence& sequence, uint64_t transcriptClipId) {
  std::vector<uint64_t> ids;
  if (transcriptClipId == 0) return ids;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Vuzer))
    for (const Track::ClipPtr& clip : track.Clips())
      if (clip->kind == ClipKind::Caption && clip->Extras().caption.transcriptClip == transcriptClipId)
        ids.push_back(clip->id);
  return ids;
}

ProjectCommandPtr AddCaptionClip(uint64_t sequenceId, uint64_t transcriptClipId, CaptionClipPlacement placement,
                                 std::shared_ptr<uint64_t> newClipId) {
  if (sequenceId == 0 || transcriptClipId == 0) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Add Captions",
      [sequenceId, transcriptClipId, placement = std::move(placement), newClipId](Project& project) {
        return AddCaptionClipEdit(project, sequenceId, transcriptClipId, placement, newClipId);
      },
      true);
}

ProjectCommandPtr SetCaptionClipStyle(uint64_t sequenceId, uint64_t captionClipId, uint64_t styleId) {
  if (sequenceId == 0 || captionClipId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Caption Style", sequenceId, [captionClipId, styleId](Project& project, Sequence& sequence) {
        if (styleId != 0 && std::as_const(project).FindCaptionStyle(styleId) == nullptr) return EditResult::Failed;
        const Clip* current = std::as_const(sequence).FindClip(captionClipId);
        if (current != nullptr && current->Extras().caption.style == styleId &&
            EditableCaptionClip(sequence, captionClipId) != nullptr)
          return EditResult::Unchanged;
        Clip* clip = EditableCaptionClip(sequence, captionClipId);
        if (clip == nullptr) return EditResult::Failed;
        clip->MutableExtras().caption.style = styleId;
        return EditResult::Changed;
      });
}

ProjectCommandPtr SetCaptionClipSource(uint64_t sequenceId, uint64_t captionClipId, uint64_t transcriptClipId) {
  if (sequenceId == 0 || captionClipId == 0 || transcriptClipId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(L"Caption Source", sequenceId,
                                        [captionClipId, transcriptClipId](Project&, Sequence& sequence) {
                                          const Clip* source = std::as_const(sequence).FindClip(transcriptClipId);
                                          if (source == nullptr || source->kind != ClipKind::Transcript)
                                            return EditResult::Failed;
                                          Clip* clip = EditableCaptionClip(sequence, captionClipId);
                                          if (clip == nullptr) return EditResult::Failed;
                                          if (clip->Extras().caption.transcriptClip == transcriptClipId)
                                            return EditResult::Unchanged;
                                          clip->MutableExtras().caption.transcriptClip = transcriptClipId;
                                          return EditResult::Changed;
                                        });
}

ProjectCommandPtr ConvertCaptionClipToTitles(uint64_t sequenceId, uint64_t captionClipId) {
  if (sequenceId == 0 || captionClipId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Convert to Title Clips", sequenceId, [captionClipId](Project& project, Sequence& sequence) {
        const Track* holder = std::as_const(sequence).FindTrackOfClip(captionClipId);
        const Clip* found = holder != nullptr ? holder->FindClip(captionClipId) : nullptr;
        if (found == nullptr || found->kind != ClipKind::Caption || holder->Read().locked) return EditResult::Failed;
        const Clip caption = *found;
        const uint64_t trackId = holder->Id();
        const Clip* transcript = CaptionTranscriptOf(sequence, caption);
        if (transcript == nullptr) return EditResult::Failed;
        const int64_t start = std::max(caption.timelineStart, transcript->timelineStart);
        const int64_t end = std::min(ClipTimelineEnd(caption), ClipTimelineEnd(*transcript));
        if (start >= end) return EditResult::Failed;
        const uint64_t transcriptId = transcript->id;
        const CaptionStyle* own = std::as_const(project).FindCaptionStyle(caption.Extras().caption.style);
        const CaptionStyle& style = own != nullptr ? *own : CaptionStyleFor(std::as_const(project), sequence);
        const TitleText titleStyle =
            CaptionTitleFor(style, L"Caption", sequence.Read().settings.width, sequence.Read().settings.height);
        if (!sequence.FindTrack(trackId)->Remove(captionClipId)) return EditResult::Failed;
        return MakeTitlesInto(project, sequence, transcriptId, trackId, titleStyle, start, end, caption.enabled)
                   ? EditResult::Changed
                   : EditResult::Failed;
      });
}

}  // namespace mt::project::commands
