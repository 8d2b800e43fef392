#include "project/commands/clip/GraphicParameterCommands.h"

#include <algorithm>
#include <utility>

#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/edit/SequenceEdit.h"
#include "project/graphics/GraphicValidation.h"

namespace mt::project::commands {
namespace {

using EditFunction = DeferredGraphicParameterEdit::EditFunction;

// The graphic clip an edit names with its definition and parameter, all found; the
// refusal is filled otherwise.
struct GraphicTarget {
  Clip* clip = nullptr;
  const GraphicDefinition* definition = nullptr;
  GraphicParameterType type = GraphicParameterType::Number;
};

bool FindGraphicTarget(const Project& project, Sequence& sequence, uint64_t clipId, std::string_view parameterId,
                       Refusal& why, GraphicTarget& target) {
  const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
  if (track == nullptr) {
    Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
    return false;
  }
  if (track->Read().locked) {
    Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    return false;
  }
  const Clip* clip = track->FindClip(clipId);
  if (clip == nullptr || clip->kind != ClipKind::Graphic) {
    Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
    return false;
  }
  target.definition = project.FindGraphicDefinition(clip->Extras().graphic.definitionId);
  const auto* parameter = target.definition ? FindGraphicParameter(*target.definition, parameterId) : nullptr;
  if (parameter == nullptr) {
    Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
    return false;
  }
  target.type = parameter->type;
  target.clip = sequence.FindClip(clipId);
  return true;
}

auto OverrideOf(GraphicInstance& instance, std::string_view parameterId) {
  return std::find_if(instance.overrides.begin(), instance.overrides.end(),
                      [&](const GraphicParameterOverride& o) { return o.parameterId == parameterId; });
}

// Changes the clip's instance to `next`, re-laying the cues when the parameter changes
// sound. The cue layout is taken before the change.
EditResult Commit(Project& project, Sequence& sequence, const GraphicTarget& target, std::string_view parameterId,
                  GraphicInstance next, Refusal& why) {
  const bool sound = GraphicParameterChangesSound(*target.definition, parameterId);
  GraphicCueLayout layout;
  if (sound) {
    if (HasLockedGraphicCueClips(sequence, target.clip->id)) {
      return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(target.clip->id));
    }
    layout = CaptureGraphicCueLayout(project, sequence, *target.clip);
  }
  const uint64_t clipId = target.clip->id;
  target.clip->MutableExtras().graphic = std::move(next);
  if (!sound) return EditResult::Changed;
  Clip* clip = sequence.FindClip(clipId);
  // The sound path is a project edit: the sounds' media items may be added.
  return RefuseCuePlacement(&why, PlaceGraphicSoundCues(project, sequence, *clip, layout, SoundMediaAccess::AddMissing),
                            clipId);
}

}  // namespace

bool GraphicParameterChangesSound(const GraphicDefinition& definition, std::string_view parameterId) {
  const auto* parameter = FindGraphicParameter(definition, parameterId);
  if (parameter == nullptr) return false;
  if (parameter->type == GraphicParameterType::Sound) return true;
  // The typewriter card sounds a key per typed character: its text and typing settings
  // decide how many cues there are and when.
  return definition.presetId == "writer-card" &&
         (parameterId == "line" || parameterId == "type-duration" || parameterId == "typewriter");
}

GraphicSoundParameterEdit::GraphicSoundParameterEdit(std::wstring label, ExplainedEditFunction edit,
                                                     uint64_t sequenceId, uint64_t clipId, std::string parameterId)
    : ProjectEdit(std::move(label), std::move(edit), true),
      sequenceId_(sequenceId),
      clipId_(clipId),
      parameterId_(std::move(parameterId)) {}

bool GraphicSoundParameterEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const GraphicSoundParameterEdit*>(&newer);
  if (other == nullptr || other->sequenceId_ != sequenceId_ || other->clipId_ != clipId_ ||
      other->parameterId_ != parameterId_) {
    return false;
  }
  AbsorbNewer(*other);
  return true;
}

DeferredGraphicParameterEdit::DeferredGraphicParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId,
                                                           std::string parameterId, bool coalescing, EditFunction edit)
    : label_(std::move(label)),
      sequenceId_(sequenceId),
      clipId_(clipId),
      parameterId_(std::move(parameterId)),
      coalescing_(coalescing),
      edit_(std::move(edit)) {}

bool DeferredGraphicParameterEdit::Apply(Project& project) {
  if (!inner_) {
    const Sequence* sequence = std::as_const(project).FindSequence(sequenceId_);
    const Clip* clip = sequence ? sequence->FindClip(clipId_) : nullptr;
    const GraphicDefinition* definition = clip && clip->kind == ClipKind::Graphic
                                              ? project.FindGraphicDefinition(clip->Extras().graphic.definitionId)
                                              : nullptr;
    soundPath_ = definition != nullptr && GraphicParameterChangesSound(*definition, parameterId_);
    if (soundPath_) {
      // A project edit does not tidy the sequence as a sequence edit does: done here.
      ProjectEdit::ExplainedEditFunction whole = [sequenceId = sequenceId_, edit = edit_](Project& p, Refusal& why) {
        Sequence* s = p.FindSequence(sequenceId);
        if (s == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        const EditResult result = edit(p, *s, why);
        if (result == EditResult::Changed) {
          for (Track* track : s->AllTracks()) track->ReanchorTransitions();
          DropBondsWithOneMember(*s);
        }
        return result;
      };
      if (coalescing_) {
        inner_ =
            std::make_unique<GraphicSoundParameterEdit>(label_, std::move(whole), sequenceId_, clipId_, parameterId_);
      } else {
        inner_ = std::make_unique<ProjectEdit>(label_, std::move(whole), true);
      }
    } else if (coalescing_) {
      inner_ = std::make_unique<GraphicParameterEdit>(label_, sequenceId_, GraphicParameterKey{clipId_, parameterId_},
                                                      edit_, clipId_);
    } else {
      inner_ = std::make_unique<SequenceEdit>(label_, sequenceId_, edit_);
    }
  }
  return inner_->Apply(project);
}

bool DeferredGraphicParameterEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const DeferredGraphicParameterEdit*>(&newer);
  if (other == nullptr || !inner_ || !other->inner_) return false;
  return inner_->CoalesceWith(*other->inner_);
}

EditResult WriteSlot(const Project& project, Sequence& sequence, uint64_t clipId, std::string_view slotId,
                     const GraphicSlotMedia& fill, Refusal& why) {
  GraphicTarget target;
  if (!FindGraphicTarget(project, sequence, clipId, slotId, why, target)) return EditResult::Failed;
  const GraphicParameterDefinition* slot = FindGraphicParameter(*target.definition, slotId);
  if (slot->type != GraphicParameterType::Media) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
  if (fill.mediaId != 0) {
    const MediaItem* media = project.FindMedia(fill.mediaId);
    if (media == nullptr || media->videoStreams < 1)
      return Refuse(why, RefusalCode::SourceExhausted, MediaRef(fill.mediaId));
  }
  GraphicParameterValue value = slot->defaultValue;
  value.type = GraphicParameterType::Media;
  value.mediaId = fill.mediaId;
  value.sourceIn = fill.sourceIn;
  value.sourceOut = fill.sourceOut;
  GraphicInstance next = target.clip->Extras().graphic;
  const auto existing = OverrideOf(next, slotId);
  if (existing != next.overrides.end()) {
    if (existing->value == value) return EditResult::Unchanged;
    existing->value = std::move(value);
  } else {
    next.overrides.push_back({std::string(slotId), std::move(value)});
  }
  if (!ValidateGraphicInstance(*target.definition, next))
    return Refuse(why, RefusalCode::InvalidValue, ClipRef(clipId));
  target.clip->MutableExtras().graphic = std::move(next);
  return EditResult::Changed;
}

ProjectCommandPtr FillSlot(uint64_t sequenceId, uint64_t clipId, std::string slotId, GraphicSlotMedia fill) {
  if (sequenceId == 0 || clipId == 0 || slotId.empty() || fill.mediaId == 0) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Fill Slot", sequenceId,
      [clipId, slotId = std::move(slotId), fill](Project& project, Sequence& sequence, Refusal& why) {
        return WriteSlot(project, sequence, clipId, slotId, fill, why);
      });
}

ProjectCommandPtr ClearSlot(uint64_t sequenceId, uint64_t clipId, std::string slotId) {
  if (sequenceId == 0 || clipId == 0 || slotId.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Clear Slot", sequenceId,
      [clipId, slotId = std::move(slotId)](Project& project, Sequence& sequence, Refusal& why) {
        return WriteSlot(project, sequence, clipId, slotId, GraphicSlotMedia{}, why);
      });
}

ProjectCommandPtr SetGraphicParameter(uint64_t sequenceId, uint64_t clipId, std::string parameterId,
                                      GraphicParameterValue value) {
  if (sequenceId == 0 || clipId == 0 || parameterId.empty()) return nullptr;
  EditFunction edit = [clipId, parameterId, value = std::move(value)](Project& project, Sequence& sequence,
                                                                      Refusal& why) {
    GraphicTarget target;
    if (!FindGraphicTarget(project, sequence, clipId, parameterId, why, target)) return EditResult::Failed;
    if (value.type != target.type) return Refuse(why, RefusalCode::InvalidValue, ClipRef(clipId));
    GraphicInstance next = target.clip->Extras().graphic;
    const auto existing = OverrideOf(next, parameterId);
    if (existing != next.overrides.end()) {
      if (existing->value == value) return EditResult::Unchanged;
      existing->value = value;
    } else {
      next.overrides.push_back({parameterId, value});
    }
    if (!ValidateGraphicInstance(*target.definition, next))
      return Refuse(why, RefusalCode::InvalidValue, ClipRef(clipId));
    return Commit(project, sequence, target, parameterId, std::move(next), why);
  };
  return std::make_unique<DeferredGraphicParameterEdit>(L"Edit Graphic", sequenceId, clipId, std::move(parameterId),
                                                        true, std::move(edit));
}

ProjectCommandPtr ResetGraphicParameter(uint64_t sequenceId, uint64_t clipId, std::string parameterId) {
  if (sequenceId == 0 || clipId == 0 || parameterId.empty()) return nullptr;
  EditFunction edit = [clipId, parameterId](Project& project, Sequence& sequence, Refusal& why) {
    GraphicTarget target;
    if (!FindGraphicTarget(project, sequence, clipId, parameterId, why, target)) return EditResult::Failed;
    GraphicInstance next = target.clip->Extras().graphic;
    const auto existing = OverrideOf(next, parameterId);
    if (existing == next.overrides.end()) return EditResult::Unchanged;
    next.overrides.erase(existing);
    return Commit(project, sequence, target, parameterId, std::move(next), why);
  };
  return std::make_unique<DeferredGraphicParameterEdit>(L"Reset Graphic Parameter", sequenceId, clipId,
                                                        std::move(parameterId), false, std::move(edit));
}

}  // namespace mt::project::commands
