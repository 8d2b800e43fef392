#include "project/commands/clip/TransitionCommands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/Time.h"
#include "project/commands/clip/EffectParameterPath.h"
#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/commands/timeline/TransitionFit.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/SmartTransition.h"

namespace mt::project::commands {
namespace {

bool IsSmart(TransitionType type, const std::string& packageId) {
  return type == TransitionType::smartTransition && !packageId.empty();
}

std::wstring TypeLabelName(TransitionType type, const std::string& packageId) {
  if (IsSmart(type, packageId)) {
    if (const TransitionPackage* package = FindSmartTransition(packageId)) return package->name;
  }
  return std::wstring(TransitionName(type));
}

// A fit that refuses, as a refusal: a locked track as such, every other limit with its
// own words and the remedy.
// `trackId` 0 (every targeted track) names no object.
EditResult RefuseFit(Refusal& why, const TransitionFit& fit, uint64_t trackId) {
  const ObjectRef track = trackId != 0 ? TrackRef(trackId) : ObjectRef{};
  if (fit.limit == TransitionFitLimit::lockedTrack) return Refuse(why, RefusalCode::TrackLocked, track);
  const std::wstring limit = TransitionFitMessage(fit.limit);
  if (limit.empty()) return Refuse(why, RefusalCode::TransitionDoesNotFit, track);
  return Refuse(&why, RefusalCode::TransitionDoesNotFit, track,
                limit + L". Choose a shorter duration or another edit point.");
}

// The track and the transition an edit names, the track unlocked.
struct Target {
  Track* track = nullptr;
  Transition* transition = nullptr;
};

bool FindTarget(Sequence& sequence, uint64_t trackId, uint64_t transitionId, Refusal& why, Target& target) {
  target.track = sequence.FindTrack(trackId);
  if (target.track == nullptr) {
    Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
    return false;
  }
  if (target.track->Read().locked) {
    Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
    return false;
  }
  target.transition = target.track->FindTransition(transitionId);
  if (target.transition == nullptr) {
    Refuse(why, RefusalCode::TransitionMissing, TrackRef(trackId));
    return false;
  }
  return true;
}

// A phase of a frozen transition: finite and within 0..1 (negative zero counts as 0).
bool UsablePhase(double phase) {
  return std::isfinite(phase) && phase >= 0.0 && phase <= 1.0;
}

struct AddRequest {
  uint64_t trackId = 0;
  int64_t cutPoint = 0;
  TransitionType type = TransitionType::crossDissolve;
  int64_t duration = 0;
  TransitionAlignment alignment = TransitionAlignment::centered;
  std::string packageId;
  std::string soundId;
  std::optional<bool> freeze;
  std::optional<double> frozenPhase;
};

EditResult AddTransitionWork(Project& project, Sequence& sequence, const AddRequest& r, Refusal& why) {
  const int64_t cut = zk::SnapToFrame(r.cutPoint, sequence.FrameRate());
  const int64_t duration = r.duration > 0 ? r.duration : zk::kTicksPerSecond;
  // A stored phase must be a finite number from 0 to 1 (files refuse anything else).
  if (r.frozenPhase && !UsablePhase(*r.frozenPhase)) {
    return Refuse(why, RefusalCode::InvalidValue, r.trackId != 0 ? TrackRef(r.trackId) : ObjectRef{});
  }
  const TransitionFit preflight =
      EvaluateAddTransitionFit(project, sequence, r.trackId, r.cutPoint, r.type, r.duration, r.alignment);
  if (!preflight.fits) return RefuseFit(why, preflight, r.trackId);

  // The sound's media item, found or added once for every track that takes the transition.
  uint64_t soundMediaId = 0;
  bool added = false;
  std::vector<uint64_t> linked;
  std::vector<uint64_t> trackIds;
  for (const Track* track : std::as_const(sequence).AllTracks()) trackIds.push_back(track->Id());
  for (uint64_t id : trackIds) {
    const Track* track = std::as_const(sequence).FindTrack(id);
    if (track->Read().locked) continue;
    if (r.trackId != 0 ? id != r.trackId : !track->Read().targeted) continue;
    if (!TransitionSuitsTrack(r.type, *track)) continue;
    if (!EvaluateTransitionFit(project, sequence, *track, cut, r.type, duration, r.alignment, 0).fits) continue;
    const uint64_t transitionId = project.AllocateId();
    Track& writable = *sequence.FindTrack(id);
    const bool placed = IsSmart(r.type, r.packageId)
                            ? writable.AddSmartTransition(cut, r.packageId, duration, r.alignment, transitionId)
                            : writable.AddTransition(cut, r.type, duration, r.alignment, transitionId);
    if (!placed) continue;  // the id stays drawn
    added = true;
    if (IsAudioTransition(r.type)) continue;
    Transition& transition = *writable.FindTransition(transitionId);
    if (!r.soundId.empty()) {
      const GraphicSoundAsset* sound = FindBundledGraphicSound(r.soundId);
      if (soundMediaId == 0 && sound != nullptr) soundMediaId = EnsureBundledSoundMedia(project, *sound);
      if (soundMediaId == 0) return Refuse(why, RefusalCode::SoundUnavailable, TrackRef(id));
      transition.soundId = r.soundId;
      transition.soundMediaId = soundMediaId;
    }
    if (r.frozenPhase) {
      transition.freezePhase = *r.frozenPhase + 0.0;  // negative zero is stored as 0
      transition.freeze = r.freeze.value_or(true);
    } else if (r.freeze) {
      transition.freeze = *r.freeze;
    }
    for (uint64_t linkedId : LinkedAudioTracksAtCut(sequence, writable, cut)) {
      if (std::find(linked.begin(), linked.end(), linkedId) == linked.end()) linked.push_back(linkedId);
    }
  }
  if (!added) {
    return Refuse(why, RefusalCode::TransitionDoesNotFit, r.trackId != 0 ? TrackRef(r.trackId) : ObjectRef{});
  }

  for (uint64_t id : linked) {
    const Track* track = std::as_const(sequence).FindTrack(id);
    if (track == nullptr) continue;
    const auto& transitions = track->Transitions();
    if (std::any_of(transitions.begin(), transitions.end(), [&](const Transition& t) { return t.cutPoint == cut; })) {
      continue;
    }
    const TransitionFit fit =
        EvaluateTransitionFit(project, sequence, *track, cut, TransitionType::constantPower, duration, r.alignment, 0);
    if (!fit.fits) return RefuseFit(why, fit, id);
    const uint64_t transitionId = project.AllocateId();
    if (!sequence.FindTrack(id)->AddTransition(cut, TransitionType::constantPower, duration, r.alignment,
                                               transitionId)) {
      return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(id));
    }
  }
  return EditResult::Changed;
}

// A sequence edit of one transition found on an unlocked track.
using TransitionWork = std::function<EditResult(Project&, Sequence&, Target&, Refusal&)>;

SequenceEdit::ExplainedEditFunction OnTransition(uint64_t trackId, uint64_t transitionId, TransitionWork work) {
  return [trackId, transitionId, work = std::move(work)](Project& project, Sequence& sequence, Refusal& why) {
    Target target;
    if (!FindTarget(sequence, trackId, transitionId, why, target)) return EditResult::Failed;
    return work(project, sequence, target, why);
  };
}

ProjectCommandPtr TransitionEdit(std::wstring label, uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                 TransitionWork work) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        OnTransition(trackId, transitionId, std::move(work)));
}

}  // namespace

ProjectCommandPtr AddTransition(uint64_t sequenceId, uint64_t trackId, int64_t cutPoint, TransitionType type,
                                int64_t duration, TransitionAlignment alignment, std::string packageId,
                                std::string soundId, std::optional<bool> freeze, std::optional<double> frozenPhase) {
  std::wstring label = L"Add " + TypeLabelName(type, packageId);
  auto request = std::make_shared<const AddRequest>(AddRequest{
      trackId, cutPoint, type, duration, alignment, std::move(packageId), std::move(soundId), freeze, frozenPhase});
  if (request->soundId.empty()) {
    return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                          [request](Project& project, Sequence& sequence, Refusal& why) {
                                            return AddTransitionWork(project, sequence, *request, why);
                                          });
  }
  // The sound may add a media item, so the whole project is kept; the clean-up a
  // sequence edit does after its work is done here.
  return std::make_unique<ProjectEdit>(
      std::move(label),
      [request, sequenceId](Project& project, Refusal& why) {
        Sequence* sequence = project.FindSequence(sequenceId);
        if (sequence == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        const EditResult result = AddTransitionWork(project, *sequence, *request, why);
        if (result == EditResult::Failed) return result;
        for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
        DropBondsWithOneMember(*sequence);
        return result;
      },
      true);
}

ProjectCommandPtr RemoveTransition(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId) {
  return std::make_unique<SequenceEdit>(L"Delete Transition", sequenceId,
                                        [trackId, transitionId](Project&, Sequence& sequence, Refusal& why) {
                                          Track* track = sequence.FindTrack(trackId);
                                          if (track == nullptr)
                                            return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
                                          if (track->Read().locked)
                                            return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
                                          if (!track->RemoveTransition(transitionId)) {
                                            return Refuse(why, RefusalCode::TransitionMissing, TrackRef(trackId));
                                          }
                                          return EditResult::Changed;
                                        });
}

ProjectCommandPtr SetTransitionDuration(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                        int64_t duration) {
  return TransitionEdit(L"Set Transition Duration", sequenceId, trackId, transitionId,
                        [duration, trackId](Project& project, Sequence& sequence, Target& target, Refusal& why) {
                          if (duration < 1) return Refuse(why, RefusalCode::InvalidValue, TrackRef(trackId));
                          const int64_t snapped = zk::SnapToFrame(duration, sequence.FrameRate());
                          if (snapped < 1) return Refuse(why, RefusalCode::ClipTooShort, TrackRef(trackId));
                          Transition& t = *target.transition;
                          if (snapped == t.duration) return EditResult::Unchanged;
                          const TransitionFit fit = EvaluateTransitionFit(project, sequence, *target.track, t.cutPoint,
                                                                          t.type, snapped, t.alignment, t.id);
                          if (!fit.fits) return RefuseFit(why, fit, trackId);
                          t.duration = snapped;
                          return EditResult::Changed;
                        });
}

ProjectCommandPtr SetTransitionAlignment(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                         TransitionAlignment alignment) {
  return TransitionEdit(L"Set Transition Alignment", sequenceId, trackId, transitionId,
                        [alignment, trackId](Project& project, Sequence& sequence, Target& target, Refusal& why) {
                          Transition& t = *target.transition;
                          if (t.alignment == alignment) return EditResult::Unchanged;
                          const TransitionFit fit = EvaluateTransitionFit(project, sequence, *target.track, t.cutPoint,
                                                                          t.type, t.duration, alignment, t.id);
                          if (!fit.fits) return RefuseFit(why, fit, trackId);
                          t.alignment = alignment;
                          return EditResult::Changed;
                        });
}

ProjectCommandPtr SetTransitionType(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, TransitionType type,
                                    std::string packageId) {
  std::wstring label = L"Set Transition Type: " + TypeLabelName(type, packageId);
  return TransitionEdit(
      std::move(label), sequenceId, trackId, transitionId,
      [type, trackId, packageId = std::move(packageId)](Project&, Sequence&, Target& target, Refusal& why) {
        if (!TransitionSuitsTrack(type, *target.track)) {
          return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(trackId));
        }
        Transition& t = *target.transition;
        const bool typeChanged = t.type != type;
        if (type != TransitionType::smartTransition) {
          if (!typeChanged) return EditResult::Unchanged;
          t.type = type;
          t.package.clear();
          t.packageVersion = 0;
          t.packageSeed = 0;
          ConformTransitionParams(&t);
          return EditResult::Changed;
        }
        if (!typeChanged && t.package == packageId) return EditResult::Unchanged;
        const TransitionPackage* package = FindSmartTransition(packageId);
        if (package == nullptr) return Refuse(why, RefusalCode::PresetMissing, TrackRef(trackId));
        t.type = type;
        t.package = packageId;
        t.packageVersion = package->version;
        t.packageSeed = MakeSmartTransitionSeed(packageId, t.id, t.cutPoint);
        ConformTransitionParams(&t);
        return EditResult::Changed;
      });
}

ProjectCommandPtr SetTransitionFreeze(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, bool freeze,
                                      std::optional<double> frozenPhase) {
  return TransitionEdit(freeze ? L"Freeze Transition" : L"Unfreeze Transition", sequenceId, trackId, transitionId,
                        [freeze, frozenPhase, trackId](Project&, Sequence&, Target& target, Refusal& why) {
                          Transition& t = *target.transition;
                          if (IsAudioTransition(t.type)) {
                            return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(trackId));
                          }
                          if (frozenPhase && !UsablePhase(*frozenPhase)) {
                            return Refuse(why, RefusalCode::InvalidValue, TrackRef(trackId));
                          }
                          const double phase = frozenPhase ? *frozenPhase + 0.0 : t.freezePhase;
                          if (t.freeze == freeze && t.freezePhase == phase) return EditResult::Unchanged;
                          t.freeze = freeze;
                          t.freezePhase = phase;
                          return EditResult::Changed;
                        });
}

ProjectCommandPtr SetTransitionFreezePhase(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, double phase) {
  return std::make_unique<TransitionParameterEdit>(
      L"Set Frozen Phase", sequenceId, TransitionParameterKey{trackId, transitionId, L"Frozen Phase"},
      OnTransition(trackId, transitionId, [phase, trackId](Project&, Sequence&, Target& target, Refusal& why) {
        Transition& t = *target.transition;
        if (IsAudioTransition(t.type)) return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(trackId));
        if (!UsablePhase(phase)) return Refuse(why, RefusalCode::InvalidValue, TrackRef(trackId));
        if (t.freezePhase == phase) return EditResult::Unchanged;
        t.freezePhase = phase + 0.0;
        return EditResult::Changed;
      }));
}

ProjectCommandPtr SetTransitionParameter(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                         std::wstring name, double value) {
  std::wstring label = ParameterEditLabel(name);
  TransitionParameterKey key{trackId, transitionId, name};
  return std::make_unique<TransitionParameterEdit>(
      std::move(label), sequenceId, std::move(key),
      OnTransition(trackId, transitionId,
                   [name = std::move(name), value, trackId](Project&, Sequence&, Target& target, Refusal& why) {
                     EffectParam* param = target.transition->Find(name);
                     if (param == nullptr) return Refuse(why, RefusalCode::ParameterMissing, TrackRef(trackId));
                     const EffectParamDescriptor& d = param->Descriptor();
                     // Written so that NaN takes the maximum: no comparison with NaN holds.
                     double clamped = value < d.maximum ? value : d.maximum;
                     clamped = d.minimum < clamped ? clamped : d.minimum;
                     // The constant is what changes; keyframes stay. A keyed curve ignores its
                     // constant in curve equality, so the constant is compared on its own.
                     if (param->value.constant == clamped) return EditResult::Unchanged;
                     param->value.constant = clamped;
                     return EditResult::Changed;
                   }));
}

ProjectCommandPtr ResetTransitionParameters(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId) {
  return TransitionEdit(L"Reset Transition", sequenceId, trackId, transitionId,
                        [](Project&, Sequence&, Target& target, Refusal&) {
                          Transition& t = *target.transition;
                          std::vector<EffectParam> defaults = TransitionParams(t.type, t.package);
                          if (defaults == t.params) return EditResult::Unchanged;
                          t.params = std::move(defaults);
                          return EditResult::Changed;
                        });
}

ProjectCommandPtr SetTransitionSound(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                     std::string soundId) {
  return std::make_unique<ProjectEdit>(
      L"Set Transition Sound",
      [sequenceId, trackId, transitionId, soundId = std::move(soundId)](Project& project, Refusal& why) {
        const Sequence* view = std::as_const(project).FindSequence(sequenceId);
        if (view == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        const Track* track = view->FindTrack(trackId);
        if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
        if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
        const Transition* current = track->FindTransition(transitionId);
        if (current == nullptr) return Refuse(why, RefusalCode::TransitionMissing, TrackRef(trackId));
        if (IsAudioTransition(current->type)) return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(trackId));

        // The sound it has still plays when its media item is there, online and audible.
        const MediaItem* media =
            current->soundMediaId != 0 ? std::as_const(project).FindMedia(current->soundMediaId) : nullptr;
        const bool usable = current->soundMediaId != 0
                                ? !soundId.empty() && media != nullptr && !media->offline && media->audioStreams >= 1
                                : soundId.empty();
        if (current->soundId == soundId && usable) return EditResult::Unchanged;
        uint64_t mediaId = 0;
        if (!soundId.empty()) {
          const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
          if (sound != nullptr) mediaId = EnsureBundledSoundMedia(project, *sound);
          if (mediaId == 0) return Refuse(why, RefusalCode::SoundUnavailable, TrackRef(trackId));
        }
        // An offline item found again at the sound's path is the one it already has.
        if (current->soundId == soundId && current->soundMediaId == mediaId) return EditResult::Unchanged;
        Transition& transition = *project.FindSequence(sequenceId)->FindTrack(trackId)->FindTransition(transitionId);
        transition.soundId = soundId;
        transition.soundMediaId = mediaId;
        return EditResult::Changed;
      },
      true);
}

ProjectCommandPtr MoveTransitionToCut(uint64_t sequenceId, uint64_t sourceTrackId, uint64_t transitionId,
                                      uint64_t targetTrackId, int64_t cutPoint) {
  return std::make_unique<SequenceEdit>(
      L"Move Transition", sequenceId,
      [sourceTrackId, transitionId, targetTrackId, cutPoint](Project& project, Sequence& sequence, Refusal& why) {
        Target source;
        if (!FindTarget(sequence, sourceTrackId, transitionId, why, source)) return EditResult::Failed;
        const uint64_t targetId = targetTrackId != 0 ? targetTrackId : sourceTrackId;
        const Track* target = std::as_const(sequence).FindTrack(targetId);
        if (target == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(targetId));
        if (target->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(targetId));
        if (target->Kind() != source.track->Kind()) {
          return Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(targetId));
        }
        const int64_t cut = zk::SnapToFrame(cutPoint, sequence.FrameRate());
        if (cut < 0) return Refuse(why, RefusalCode::OutsideProjectRange, TrackRef(targetId));
        const Transition copy = *source.transition;
        if (targetId == sourceTrackId && cut == copy.cutPoint) return EditResult::Unchanged;

        const uint64_t exclude = targetId == sourceTrackId ? copy.id : 0;
        int64_t duration = copy.duration;
        const TransitionFit first =
            EvaluateTransitionFit(project, sequence, *target, cut, copy.type, duration, copy.alignment, exclude);
        // Unbounded is the smallest value, so it never counts as a positive maximum.
        if (first.maxDuration > 0) duration = std::min(first.maxDuration, duration);
        const TransitionFit fit =
            EvaluateTransitionFit(project, sequence, *target, cut, copy.type, duration, copy.alignment, exclude);
        if (!fit.fits) return RefuseFit(why, fit, targetId);

        if (!source.track->RemoveTransition(copy.id)) {
          return Refuse(why, RefusalCode::TransitionMissing, TrackRef(sourceTrackId));
        }
        Track& destination = *sequence.FindTrack(targetId);
        if (destination.AddTransition(cut, copy.type, duration, copy.alignment, copy.id)) {
          destination.FindTransition(copy.id)->CopyAuthoredLookFrom(copy);
          return EditResult::Changed;
        }
        Track& back = *sequence.FindTrack(sourceTrackId);
        if (back.AddTransition(copy.cutPoint, copy.type, copy.duration, copy.alignment, copy.id)) {
          back.FindTransition(copy.id)->CopyAuthoredLookFrom(copy);
        }
        return Refuse(why, RefusalCode::TransitionDoesNotFit, TrackRef(targetId));
      });
}

}  // namespace mt::project::commands
