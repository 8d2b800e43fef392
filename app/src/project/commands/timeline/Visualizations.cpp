#include "project/commands/timeline/Visualizations.h"

#include <memory>
#include <utility>

#include "project/commands/timeline/GeneratedClips.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {
namespace {

bool Partners(const Clip& a, const Clip& b) {
  return a.linkGroupId != 0 && a.linkGroupId == b.linkGroupId && a.sourceId != 0 && a.sourceId == b.sourceId &&
         a.streamIndex == b.streamIndex;
}

uint64_t PartnerOf(const Sequence& sequence, uint64_t clipId, ClipKind from, ClipKind to) {
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr || clip->kind != from || clip->linkGroupId == 0) return 0;
  for (uint64_t id : sequence.LinkedClips(clipId)) {
    const Clip* other = sequence.FindClip(id);
    if (id != clipId && other != nullptr && other->kind == to && Partners(*clip, *other)) return id;
  }
  return 0;
}

Effect VisualizationEffect(uint64_t id, const VisualizationPlacement& placement) {
  Effect effect = MakeEffect(EffectType::MusicVisualization, id);
  for (const EffectParam& given : placement.params) {
    if (EffectParam* param = effect.Find(given.Name())) *param = given;
  }
  if (EffectParam* style = effect.Find(L"Style")) {
    style->value.keys.clear();
    style->value.constant = static_cast<double>(placement.style);
  }
  if (placement.params.empty()) ApplyVisualizationStyleTuning(effect, placement.style);
  return effect;
}

EditResult Visualize(Project& project, uint64_t sequenceId, const std::vector<uint64_t>& audioClipIds,
                     const VisualizationPlacement& placement, Refusal& why) {
  if (std::as_const(project).FindSequence(sequenceId) == nullptr) {
    return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
  }
  Sequence& sequence = *project.FindSequence(sequenceId);
  std::vector<uint64_t> addedTracks;
  bool inserted = false;
  for (uint64_t audioId : audioClipIds) {
    const Track* audioTrack = std::as_const(sequence).FindTrackOfClip(audioId);
    if (audioTrack == nullptr || audioTrack->Read().locked) continue;
    const Clip audio = *audioTrack->FindClip(audioId);
    if (audio.kind != ClipKind::Audio || audio.sourceId == 0 || audio.timelineDuration <= 0 ||
        HasLinkedVisualization(sequence, audioId)) {
      continue;
    }
    Clip clip;
    clip.id = project.AllocateId();
    clip.kind = ClipKind::Visualization;
    clip.sourceId = audio.sourceId;
    clip.streamIndex = audio.streamIndex;
    clip.sourceIn = audio.sourceIn;
    clip.sourceOut = audio.sourceOut;
    clip.speed = audio.speed;
    clip.freezeFrame = audio.freezeFrame;
    clip.freezeSourceTick = audio.freezeSourceTick;
    clip.timelineStart = audio.timelineStart;
    clip.timelineDuration = clip.DurationForSource(sequence.FrameRate());
    clip.name = audio.name;
    clip.labelColor = audio.labelColor;
    clip.effects.push_back(VisualizationEffect(project.AllocateId(), placement));
    clip.motion.CenterIn(sequence.Read().settings.width, sequence.Read().settings.height);
    if (clip.id == 0 || clip.effects.front().id == 0) return Refuse(why, RefusalCode::IdsExhausted);

    const TickRange range{clip.timelineStart, clip.timelineDuration};
    Track* target = nullptr;
    if (placement.onNewTrack) {
      for (uint64_t id : addedTracks) {
        const Track* added = std::as_const(sequence).FindTrack(id);
        if (added != nullptr && added->IsRangeFree(range.start, range.length, 0)) {
          target = sequence.FindTrack(id);
          break;
        }
      }
      if (target == nullptr) {
        target = AppendTrack(project, sequence, TrackKind::Vuzer);
        if (target != nullptr) addedTracks.push_back(target->Id());
      }
    } else if (placement.trackId != 0) {
      const Track* named = std::as_const(sequence).FindTrack(placement.trackId);
      if (named == nullptr || named->Kind() != TrackKind::Vuzer || named->Read().locked ||
          !named->IsRangeFree(range.start, range.length, 0)) {
        return Refuse(why, RefusalCode::NoDestinationTrack, TrackRef(placement.trackId));
      }
      target = sequence.FindTrack(placement.trackId);
    } else {
      target = ResolveOverlayRow(project, sequence, {range});
    }
    if (target == nullptr) return Refuse(why, RefusalCode::NoDestinationTrack, SequenceRef(sequenceId));
    if (target->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(target->Id()));
    const uint64_t targetId = target->Id();

    uint64_t link = audio.linkGroupId;
    if (link == 0) {
      link = project.AllocateId();
      if (link == 0) return Refuse(why, RefusalCode::IdsExhausted);
      sequence.FindClip(audioId)->linkGroupId = link;
    }
    clip.linkGroupId = link;
    if (!sequence.FindTrack(targetId)->Insert(std::move(clip))) {
      return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(targetId));
    }
    inserted = true;
  }
  return inserted ? EditResult::Changed : Refuse(why, RefusalCode::Refused, SequenceRef(sequenceId));
}

}  // namespace

ProjectCommandPtr AddVisualization(uint64_t sequenceId, std::vector<uint64_t> audioClipIds,
                                   VisualizationPlacement placement) {
  if (sequenceId == 0 || audioClipIds.empty()) return nullptr;
  return std::make_unique<ProjectEdit>(
      L"Add Music Visualization",
      [sequenceId, audioClipIds = std::move(audioClipIds), placement = std::move(placement)](
          Project& project, Refusal& why) { return Visualize(project, sequenceId, audioClipIds, placement, why); },
      true);
}

uint64_t LinkedVisualizationOf(const Sequence& sequence, uint64_t audioClipId) {
  return PartnerOf(sequence, audioClipId, ClipKind::Audio, ClipKind::Visualization);
}

bool HasLinkedVisualization(const Sequence& sequence, uint64_t audioClipId) {
  return LinkedVisualizationOf(sequence, audioClipId) != 0;
}

uint64_t LinkedAudioOf(const Sequence& sequence, uint64_t visualizationClipId) {
  return PartnerOf(sequence, visualizationClipId, ClipKind::Visualization, ClipKind::Audio);
}

}  // namespace mt::project::commands
