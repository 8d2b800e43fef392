#include "project/commands/text/TitleCommands.h"

#include <algorithm>

#include "framework/core/Time.h"
#include "project/CaptionStyle.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/TranscriptCutView.h"
#include "project/commands/timeline/Ripple.h"

namespace mt::project::commands {
namespace {

const wchar_t* NameFor(const std::wstring& text) {
  return text.empty() ? L"Title" : text.c_str();
}

int64_t FloorToFrame(int64_t ticks, zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::FrameToTicks(zk::TicksToFrame(ticks, rate), rate);
}

// The title clip with the id on an unlocked track, or null.
Clip* EditableTitle(Sequence& sequence, uint64_t clipId) {
  const Track* holder = std::as_const(sequence).FindTrackOfClip(clipId);
  if (holder == nullptr || holder->Read().locked) return nullptr;
  const Clip* clip = holder->FindClip(clipId);
  if (clip == nullptr || clip->kind != ClipKind::Title) return nullptr;
  return sequence.FindTrackOfClip(clipId)->FindClip(clipId);
}

// The video track an overlay over the spans goes on: above the topmost track occupied
// within them (a bottom track holding anything but titles counts as occupied), preferring
// the active video track, else the lowest unlocked one; a new track on top when none fits.
Track* ResolveOverlayRow(Project& project, Sequence& sequence, const std::vector<TimeRange>& spans) {
  const std::vector<Track>& tracks = std::as_const(sequence).TracksOfKind(TrackKind::Vuzer);
  int64_t row = -1;
  for (size_t k = 0; k < tracks.size(); ++k) {
    for (const TimeRange& span : spans) {
      if (span.second <= span.first) continue;
      const auto [first, end] = tracks[k].ClipRange(span.first, span.second);
      if (first < end) row = static_cast<int64_t>(k);
    }
  }
  if (row < 0 && !tracks.empty()) {
    for (const auto& clip : tracks[0].Clips())
      if (clip->kind != ClipKind::Title) row = 0;
  }
  const uint64_t active = sequence.Read().activeVideoTrack;
  uint64_t chosen = 0;
  for (size_t k = static_cast<size_t>(row + 1); k < tracks.size(); ++k) {
    if (tracks[k].Read().locked) continue;
    if (tracks[k].Id() == active) {
      chosen = active;
      break;
    }
    if (chosen == 0) chosen = tracks[k].Id();
  }
  if (chosen != 0) return sequence.FindTrack(chosen);
  return AppendTrack(project, sequence, TrackKind::Vuzer);
}

bool PlaceTitle(Project& project, Sequence& sequence, uint64_t trackId, Clip clip, uint64_t* newClipId, bool newTrack,
                int32_t trackIndex, EditMode mode) {
  const uint64_t id = clip.id;
  if (trackId == 0 && !newTrack) {
    Track* track = ResolveOverlayRow(project, sequence, {{clip.timelineStart, ClipTimelineEnd(clip)}});
    if (track == nullptr || !track->Insert(std::move(clip))) return false;
  } else {
    if (newTrack) {
      const Track* made = InsertTrack(project, sequence, TrackKind::Vuzer, trackIndex);
      if (made == nullptr) return false;
      trackId = made->Id();
    } else {
      const Track* track = std::as_const(sequence).FindTrack(trackId);
      if (track == nullptr || track->Kind() != TrackKind::Vuzer || track->Read().locked) return false;
    }
    std::vector<ClipPlacement> placements(1);
    placements[0].trackId = trackId;
    placements[0].clip = std::move(clip);
    if (ApplyPlacements(project, sequence, placements, mode, false, false) != EditResult::Changed) return false;
  }
  if (newClipId != nullptr) *newClipId = id;
  return true;
}

// Makes the title clip of both AddTitle forms and places it.
EditResult AddTitleEdit(Project& project, Sequence& sequence, uint64_t trackId, int64_t start, int64_t duration,
                        TitleText title, const std::shared_ptr<uint64_t>& newClipId, bool newTrack, int32_t trackIndex,
                        EditMode mode) {
  const int32_t width = sequence.Read().settings.width;
  const int32_t height = sequence.Read().settings.height;
  const zk::Rational rate = sequence.FrameRate();
  Clip clip;
  clip.id = project.AllocateId();
  if (clip.id == 0) return EditResult::Failed;
  clip.kind = ClipKind::Title;
  clip.name = NameFor(title.text);
  clip.MutableExtras().title = std::move(title);
  clip.motion.positionX = zk::ConstantCurve(width / 2.0);
  clip.motion.positionY = zk::ConstantCurve(height / 2.0);
  clip.motion.anchorX = zk::ConstantCurve(width / 2.0);
  clip.motion.anchorY = zk::ConstantCurve(height / 2.0);
  clip.motion.positionSpatial.clear();
  clip.sourceIn = 0;
  clip.sourceOut = duration > 0 ? duration : kDefaultTitleTicks;
  clip.timelineStart = FloorToFrame(std::max<int64_t>(start, 0), rate);
  clip.SyncDurationToSource(rate);
  if (clip.timelineDuration < 1) return EditResult::Failed;
  uint64_t placed = 0;
  if (!PlaceTitle(project, sequence, trackId, std::move(clip), &placed, newTrack, trackIndex, mode))
    return EditResult::Failed;
  if (newClipId) *newClipId = placed;
  return EditResult::Changed;
}

EditResult UpdateTitleEdit(Sequence& sequence, uint64_t clipId, int64_t duration, const TitleText& title,
                           bool compareName) {
  Clip* clip = EditableTitle(sequence, clipId);
  if (clip == nullptr) return EditResult::Failed;
  const zk::Rational rate = sequence.FrameRate();
  if (rate.num == 0 || rate.den == 0) return EditResult::Failed;
  const int64_t floored = FloorToFrame(duration, rate);
  if (floored < 1) return EditResult::Failed;
  const std::wstring name = NameFor(title.text);
  if (clip->Extras().title == title && clip->timelineDuration == floored && (!compareName || clip->name == name))
    return EditResult::Unchanged;
  clip->name = name;
  clip->MutableExtras().title = title;
  if (clip->timelineDuration != floored) {
    const int64_t span = clip->SourceSpanForDuration(floored, rate);
    if (span <= 0) return EditResult::Failed;
    clip->sourceIn = 0;
    clip->sourceOut = span;
    clip->SyncDurationToSource(rate);
    if (clip->timelineDuration <= 0) return EditResult::Failed;
  }
  return EditResult::Changed;
}

}  // namespace

TitleEdit::TitleEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, TitleEditField field, EditFunction edit,
                     int32_t animationField)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit)),
      clipId_(clipId),
      field_(field),
      animationField_(animationField) {}

bool TitleEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const TitleEdit*>(&newer);
  if (other == nullptr || other->clipId_ != clipId_ || other->field_ != field_ ||
      other->animationField_ != animationField_)
    return false;
  AbsorbNewer(*other);
  return true;
}

ProjectCommandPtr AddTitle(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, TitlePreset preset,
                           std::wstring text, std::shared_ptr<uint64_t> newClipId, bool newTrack, int32_t trackIndex,
                           EditMode mode) {
  return std::make_unique<SequenceEdit>(newTrack ? L"Add Track and Title" : L"Add Title", sequenceId,
                                        [=, text = std::move(text)](Project& project, Sequence& sequence) {
                                          TitleText title = MakeTitle(preset, sequence.Read().settings.width,
                                                                      sequence.Read().settings.height, text);
                                          return AddTitleEdit(project, sequence, trackId, start, duration,
                                                              std::move(title), newClipId, newTrack, trackIndex, mode);
                                        });
}

ProjectCommandPtr AddTitle(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, TitleText title,
                           std::shared_ptr<uint64_t> newClipId) {
  return std::make_unique<SequenceEdit>(L"Add Title", sequenceId,
                                        [=, title = std::move(title)](Project& project, Sequence& sequence) {
                                          return AddTitleEdit(project, sequence, trackId, start, duration, title,
                                                              newClipId, false, -1, EditMode::Overwrite);
                                        });
}

ProjectCommandPtr SetTitleText(uint64_t sequenceId, uint64_t clipId, std::wstring text) {
  return std::make_unique<TitleEdit>(L"Edit Title Text", sequenceId, clipId, TitleEditField::Text,
                                     [clipId, text = std::move(text)](Project&, Sequence& sequence) {
                                       Clip* clip = EditableTitle(sequence, clipId);
                                       if (clip == nullptr) return EditResult::Failed;
                                       const std::wstring name = NameFor(text);
                                       if (clip->Extras().title.text == text && clip->name == name)
                                         return EditResult::Unchanged;
                                       clip->MutableExtras().title.text = text;
                                       clip->name = name;
                                       return EditResult::Changed;
                                     });
}

ProjectCommandPtr UpdateTitle(uint64_t sequenceId, uint64_t clipId, int64_t duration, TitlePreset preset,
                              std::wstring text, TitleAnimation animation) {
  if (sequenceId == 0 || clipId == 0 || duration <= 0) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Edit Title", sequenceId,
      [=, text = std::move(text), animation = std::move(animation)](Project&, Sequence& sequence) {
        TitleText title = MakeTitle(preset, sequence.Read().settings.width, sequence.Read().settings.height, text);
        title.animation = animation;
        return UpdateTitleEdit(sequence, clipId, duration, title, false);
      });
}

ProjectCommandPtr UpdateTitle(uint64_t sequenceId, uint64_t clipId, int64_t duration, TitleText title) {
  if (sequenceId == 0 || clipId == 0 || duration <= 0) return nullptr;
  return std::make_unique<SequenceEdit>(L"Edit Title", sequenceId,
                                        [=, title = std::move(title)](Project&, Sequence& sequence) {
                                          return UpdateTitleEdit(sequence, clipId, duration, title, true);
                                        });
}

ProjectCommandPtr SetTitleStyle(uint64_t sequenceId, uint64_t clipId, TitleText title) {
  return std::make_unique<TitleEdit>(L"Edit Title Style", sequenceId, clipId, TitleEditField::Style,
                                     [clipId, title = std::move(title)](Project&, Sequence& sequence) {
                                       Clip* clip = EditableTitle(sequence, clipId);
                                       if (clip == nullptr) return EditResult::Failed;
                                       TitleText styled = title;
                                       styled.text = clip->Extras().title.text;
                                       if (styled == clip->Extras().title) return EditResult::Unchanged;
                                       clip->MutableExtras().title = std::move(styled);
                                       return EditResult::Changed;
                                     });
}

ProjectCommandPtr SetTitleAnimation(uint64_t sequenceId, uint64_t clipId, TitleAnimation animation,
                                    TitleAnimationEditField field) {
  return std::make_unique<TitleEdit>(
      L"Edit Title Animation", sequenceId, clipId, TitleEditField::Animation,
      [clipId, animation = std::move(animation)](Project&, Sequence& sequence) {
        Clip* clip = EditableTitle(sequence, clipId);
        if (clip == nullptr) return EditResult::Failed;
        if (clip->Extras().title.animation == animation) return EditResult::Unchanged;
        clip->MutableExtras().title.animation = animation;
        return EditResult::Changed;
      },
      static_cast<int32_t>(field));
}

ProjectCommandPtr ApplyCaptionStyleToTitles(uint64_t sequenceId, std::vector<uint64_t> clipIds) {
  std::wstring label =
      L"Apply Caption Style to " + std::to_wstring(clipIds.size()) + (clipIds.size() == 1 ? L" Title" : L" Titles");
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId, [clipIds = std::move(clipIds)](Project& project, Sequence& sequence) {
        const CaptionStyle style = CaptionStyleFor(std::as_const(project), sequence);
        const int32_t width = sequence.Read().settings.width;
        const int32_t height = sequence.Read().settings.height;
        bool changed = false;
        bool missing = false;
        for (uint64_t id : clipIds) {
          const Track* holder = std::as_const(sequence).FindTrackOfClip(id);
          if (holder == nullptr || holder->Read().locked || holder->FindClip(id) == nullptr) {
            missing = true;
            continue;
          }
          const Clip& current = *holder->FindClip(id);
          if (current.kind != ClipKind::Title) continue;
          TitleText title = CaptionTitleFor(style, current.Extras().title.text, width, height);
          if (title == current.Extras().title) continue;
          sequence.FindClip(id)->MutableExtras().title = std::move(title);
          changed = true;
        }
        if (changed) return EditResult::Changed;
        return missing ? EditResult::Failed : EditResult::Unchanged;
      });
}

}  // namespace mt::project::commands
