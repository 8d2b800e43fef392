#include "project/commands/clip/AddGraphic.h"

#include <utility>
#include <vector>

#include "framework/core/Time.h"
#include "project/commands/timeline/GeneratedClips.h"
#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectEdit.h"
#include "project/graphics/GraphicValidation.h"

namespace mt::project::commands {
namespace {

struct Request {
  uint64_t sequenceId = 0;
  uint64_t trackId = 0;
  int64_t time = 0;
  EditMode mode = EditMode::Overwrite;
  bool addTrack = false;
  int64_t duration = 0;
  int32_t trackIndex = -1;
};

EditResult AddGraphicTo(Project& project, const Request& r, GraphicDefinition definition, uint64_t* newClipId,
                        Refusal& why) {
  Sequence* sequence = project.FindSequence(r.sequenceId);
  if (sequence == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(r.sequenceId));

  // The track: a new one, the one named, or (0) the overlay row chosen below.
  uint64_t trackId = 0;
  if (r.addTrack) {
    Track* track = InsertTrack(project, *sequence, TrackKind::Vuzer, r.trackIndex);
    if (track == nullptr) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(r.sequenceId));
    trackId = track->Id();
  } else if (r.trackId != 0) {
    const Track* track = std::as_const(*sequence).FindTrack(r.trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(r.trackId));
    if (track->Kind() != TrackKind::Vuzer) return Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(r.trackId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(r.trackId));
    trackId = r.trackId;
  }
  const bool automatic = trackId == 0;

  if (definition.id == 0) {
    definition.id = project.AllocateId();
    if (definition.id == 0) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(r.sequenceId));
  }
  if (!ValidateGraphicDefinition(definition)) return Refuse(why, RefusalCode::InvalidValue, SequenceRef(r.sequenceId));
  const GraphicDefinition* stored = project.AddGraphicDefinition(definition);
  if (stored == nullptr) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(r.sequenceId));
  const uint64_t definitionId = stored->id;

  sequence = project.FindSequence(r.sequenceId);
  const zk::Rational rate = sequence->FrameRate();
  Clip clip;
  clip.kind = ClipKind::Graphic;
  clip.name = definition.name;
  clip.sourceIn = 0;
  clip.sourceOut = definition.defaultDuration;
  clip.timelineStart = zk::FrameToTicks(zk::TicksToFrame(std::max<int64_t>(0, r.time), rate), rate);
  clip.timelineDuration = definition.defaultDuration;
  clip.MutableExtras().graphic.definitionId = definitionId;
  if (automatic && clip.SyncDurationToSource(rate) < 1) {
    return Refuse(why, RefusalCode::ClipTooShort, SequenceRef(r.sequenceId));
  }
  if (r.duration > 0) {
    if (rate.num <= 0 || rate.den <= 0) return Refuse(why, RefusalCode::NoFrameRate, SequenceRef(r.sequenceId));
    const int64_t whole = zk::FrameToTicks(zk::TicksToFrame(r.duration, rate), rate);
    if (whole < 1) return Refuse(why, RefusalCode::ClipTooShort, SequenceRef(r.sequenceId));
    clip.timelineDuration = whole;
    clip.sourceOut = whole;
  }

  if (automatic) {
    Track* row = ResolveOverlayRow(project, *sequence, {{clip.timelineStart, clip.timelineDuration}});
    if (row == nullptr) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(r.sequenceId));
    trackId = row->Id();
  }
  clip.id = project.AllocateId();
  if (clip.id == 0) return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(r.sequenceId));

  uint64_t clipId = clip.id;
  if (automatic) {
    clip.motion.CenterIn(sequence->Read().settings.width, sequence->Read().settings.height);
    Track* track = sequence->FindTrack(trackId);
    if (track == nullptr || !track->Insert(std::move(clip))) {
      return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(trackId));
    }
  } else {
    std::vector<ClipPlacement> placements(1);
    placements[0].trackId = trackId;
    placements[0].clip = std::move(clip);
    if (ApplyPlacements(project, *sequence, placements, r.mode, false, false, &why) != EditResult::Changed) {
      if (why.code == RefusalCode::None) Refuse(why, RefusalCode::Refused, TrackRef(trackId));
      return EditResult::Failed;
    }
    clipId = placements[0].clip.id;
  }
  if (newClipId != nullptr) *newClipId = clipId;

  // A new clip has no cue clips yet: the layout finds none.
  if (Clip* placed = sequence->FindClip(clipId)) {
    const CuePlacement cues = PlaceGraphicSoundCues(project, *sequence, *placed, SoundMediaAccess::AddMissing);
    if (cues != CuePlacement::Placed) return RefuseCuePlacement(&why, cues, clipId);
  }
  return EditResult::Changed;
}

}  // namespace

ProjectCommandPtr AddGraphic(uint64_t sequenceId, uint64_t trackId, int64_t time, GraphicDefinition definition,
                             EditMode mode, std::shared_ptr<uint64_t> newClipId, bool addTrack, int64_t duration,
                             std::wstring label, int32_t trackIndex) {
  if (sequenceId == 0 || definition.presetId.empty()) return nullptr;
  if (label.empty()) label = addTrack ? L"Add Track and Graphic" : L"Add Graphic";
  const Request request{sequenceId, trackId, time, mode, addTrack, duration, trackIndex};
  return std::make_unique<ProjectEdit>(
      std::move(label),
      [request, definition = std::move(definition), newClipId](Project& project, Refusal& why) {
        uint64_t clipId = 0;
        const EditResult result = AddGraphicTo(project, request, definition, &clipId, why);
        // Written on success only, so that a refused edit reports no clip.
        if (result == EditResult::Changed && newClipId) *newClipId = clipId;
        return result;
      },
      true);
}

}  // namespace mt::project::commands
