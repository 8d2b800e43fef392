#include "project/commands/visual/ClipMoves.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "project/commands/timeline/GraphicSoundCues.h"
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

// The first unlocked audio track with room for `clip`, else a new one at the end.
Track* SoundTrackFor(Project& project, Sequence& sequence, const Clip& clip) {
  for (const Track& track : std::as_const(sequence).Read().audioTracks) {
    if (!track.Read().locked && track.IsRangeFree(clip.timelineStart, clip.timelineDuration, 0)) {
      return sequence.FindTrack(track.Id());
    }
  }
  return AppendTrack(project, sequence, TrackKind::Audio);
}

// Places the move's sound under picture clip `clipId`, its accent on the clip's start
// (or end, for an accent move), bonded to the picture by a shared link group. A sound
// that cannot be placed is left out; the move stands either way.
void PlaceMoveSound(Project& project, uint64_t sequenceId, uint64_t clipId, KineticMove move,
                    const GraphicSoundAsset& sound) {
  const Clip* picture = std::as_const(project).FindSequence(sequenceId)->FindClip(clipId);
  if (picture == nullptr) return;
  const int64_t accent = KineticMoveAccent(move) ? zk::SaturatingAdd(picture->timelineStart, picture->timelineDuration)
                                                 : picture->timelineStart;
  Clip soundClip;
  if (!FillBundledSoundClip(project, sound, accent, &soundClip)) return;
  soundClip.id = project.AllocateId();
  if (soundClip.id == 0) return;
  Sequence& sequence = *project.FindSequence(sequenceId);
  Track* track = SoundTrackFor(project, sequence, soundClip);
  if (track == nullptr) return;
  const Track* pictureTrack = std::as_const(sequence).FindTrackOfClip(clipId);
  if (pictureTrack == nullptr || pictureTrack->Read().locked) return;
  Clip* writable = sequence.FindClip(clipId);
  if (writable == nullptr) return;
  if (writable->linkGroupId == 0) {
    const uint64_t group = project.AllocateId();
    if (group == 0) return;
    writable = project.FindSequence(sequenceId)->FindClip(clipId);
    writable->linkGroupId = group;
  }
  soundClip.linkGroupId = writable->linkGroupId;
  track = project.FindSequence(sequenceId)->FindTrack(track->Id());
  if (track != nullptr) track->Insert(std::move(soundClip));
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
        // An id that names no built-in sound leaves the move without one.
        const GraphicSoundAsset* sound =
            params.moveSoundId.empty() ? nullptr : FindBundledGraphicSound(params.moveSoundId);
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
          if (sound != nullptr) PlaceMoveSound(project, sequenceId, id, move, *sound);
          changed = true;
        }
        return changed ? EditResult::Changed : Refuse(why, RefusalCode::EffectRefused, SequenceRef(sequenceId));
      },
      true);
}

}  // namespace mt::project::commands
