#include "project/commands/visual/ClipMoves.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {
namespace {

// The clip when it may take a picture move: on an unlocked track and not audio.
Clip* MovableClip(Sequence& sequence, uint64_t clipId) {
  const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
  if (track == nullptr || track->Read().locked) return nullptr;
  const Clip* clip = track->FindClip(clipId);
  if (clip == nullptr || clip->kind == ClipKind::Audio) return nullptr;
  return sequence.FindClip(clipId);
}

std::wstring ApplyLabel(std::wstring_view name) {
  return L"Apply " + std::wstring(name);
}

}  // namespace

ProjectCommandPtr ApplyApertureMove(uint64_t sequenceId, std::vector<uint64_t> clipIds, ApertureMove move) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      ApplyLabel(ApertureMoveName(move)), sequenceId,
      [clipIds = std::move(clipIds), move](Project& project, Sequence& sequence, Refusal& why) {
        bool changed = false;
        for (uint64_t id : clipIds) {
          Clip* clip = MovableClip(sequence, id);
          if (clip == nullptr) continue;
          const uint64_t effectId = project.AllocateId();
          if (effectId == 0) return Refuse(why, RefusalCode::IdsExhausted);
          clip = sequence.FindClip(id);
          InsertEffectAtProgramUnitEnd(clip->effects, StampApertureMove(move, DefaultApertureMoveParams(move),
                                                                        clip->timelineDuration, effectId));
          changed = true;
        }
        return changed ? EditResult::Changed : Refuse(why, RefusalCode::EffectRefused, SequenceRef(sequence.Id()));
      },
      true);
}

ProjectCommandPtr ApplyKineticAnimation(uint64_t sequenceId, std::vector<uint64_t> clipIds, KineticMove move,
                                        KineticAnimationParams params) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<ProjectEdit>(
      ApplyLabel(KineticMoveName(move)),
      [sequenceId, clipIds = std::move(clipIds), move, params = std::move(params)](Project& project, Refusal& why) {
        const Sequence* found = std::as_const(project).FindSequence(sequenceId);
        if (found == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        const double width = std::max(found->Read().settings.width, 1);
        const double height = std::max(found->Read().settings.height, 1);
        bool changed = false;
        for (uint64_t id : clipIds) {
          Sequence& sequence = *project.FindSequence(sequenceId);
          const Clip* clip = MovableClip(sequence, id);
          if (clip == nullptr || clip->timelineDuration <= 0) continue;
          const int64_t duration = clip->timelineDuration;
          const uint64_t effectId = project.AllocateId();
          if (effectId == 0) return Refuse(why, RefusalCode::IdsExhausted);
          Effect transform = MakeEffect(EffectType::Transform, effectId);
          transform.params = BuildKineticTransform(move, params, duration, width, height);
          InsertEffectAtProgramUnitEnd(project.FindSequence(sequenceId)->FindClip(id)->effects, std::move(transform));
          changed = true;
        }
        return changed ? EditResult::Changed : Refuse(why, RefusalCode::EffectRefused, SequenceRef(sequenceId));
      },
      true);
}

}  // namespace mt::project::commands
