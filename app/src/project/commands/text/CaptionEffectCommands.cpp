#include "project/commands/text/CaptionEffectCommands.h"

#include <algorithm>
#include <utility>

#include "project/CaptionEffect.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/TranscriptClips.h"
#include "project/commands/text/TranscriptCommands.h"
#include "project/commands/text/detail/PrivateCopyEdit.h"
#include "project/commands/timeline/TrackCommands.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {
namespace {

bool IsCaptionLike(EffectType type) {
  return type == EffectType::Captions || type == EffectType::MusicVisualization;
}

// The frame a caption on the clip is laid out for.
std::pair<int32_t, int32_t> CaptionFrameFor(const Project& project, const Sequence& sequence, const Clip& clip) {
  if (const MediaItem* media = project.FindMedia(clip.sourceId); media != nullptr) {
    if (media->width >= 1 && media->height >= 1) return {media->width, media->height};
  }
  if (clip.kind == ClipKind::Nested) {
    if (const Sequence* nested = project.FindSequence(clip.sourceId); nested != nullptr) {
      const auto& settings = nested->Read().settings;
      if (settings.width >= 1 && settings.height > 0) return {settings.width, settings.height};
    }
  }
  return {sequence.Read().settings.width, sequence.Read().settings.height};
}

EditResult ApplyCaptionEffectsEdit(Project& project, Sequence& sequence, std::vector<CaptionEffectTarget> targets,
                                   uint64_t sourceTrackId, const CaptionStyle& style, const TranscriptRules& rules,
                                   const std::shared_ptr<std::vector<CaptionEffectTarget>>& results, Refusal& why) {
  const Track* source = std::as_const(sequence).FindTrack(sourceTrackId);
  const bool setsSource = std::any_of(targets.begin(), targets.end(), [](const auto& t) { return !t.keepSource; });
  if (setsSource && sourceTrackId != 0 && (source == nullptr || source->Kind() != TrackKind::Transcript))
    return Refuse(&why, RefusalCode::TrackRefusesClip, TrackRef(sourceTrackId),
                  L"Choose a Transcript track as the captions' source.");

  for (size_t k = 0; k < targets.size(); ++k) {
    const CaptionEffectTarget& target = targets[k];
    const Track* track = std::as_const(sequence).FindTrackOfClip(target.clipId);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(target.clipId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip& clip = *track->FindClip(target.clipId);
    if (!ClipAcceptsCaptions(clip)) return Refuse(why, RefusalCode::EffectRefused, ClipRef(target.clipId));
    for (size_t j = 0; j < k; ++j)
      if (targets[j].clipId == target.clipId) return Refuse(why, RefusalCode::ClipNamedTwice, ClipRef(target.clipId));
    if (target.effectId != 0) {
      const Effect* effect = clip.FindEffect(target.effectId);
      if (effect == nullptr || effect->type != EffectType::Captions)
        return Refuse(why, RefusalCode::EffectMissing, ClipRef(target.clipId));
    } else {
      if (target.keepSource) return Refuse(why, RefusalCode::EffectRefused, ClipRef(target.clipId));
      const auto count = std::count_if(clip.effects.begin(), clip.effects.end(),
                                       [](const Effect& e) { return IsCaptionLike(e.type); });
      if (static_cast<size_t>(count) >= kMaxCaptionLikeEffects)
        return Refuse(&why, RefusalCode::EffectRefused, ClipRef(target.clipId),
                      L"A clip holds at most four Captions and Music Visualization effects. Remove one first.");
    }
  }

  const std::wstring sourceName = source != nullptr ? source->Read().name : std::wstring();
  bool changed = false;
  std::vector<CaptionEffectTarget> applied;
  for (CaptionEffectTarget target : targets) {
    const auto [width, height] = CaptionFrameFor(project, sequence, *std::as_const(sequence).FindClip(target.clipId));
    Clip& clip = *sequence.FindClip(target.clipId);
    if (target.effectId == 0) {
      const uint64_t id = project.AllocateId();
      if (id == 0) return Refuse(why, RefusalCode::IdsExhausted);
      InsertEffectAtProgramUnitEnd(clip.effects, MakeEffect(EffectType::Captions, id));
      target.effectId = id;
      changed = true;
    }
    Effect& effect = *clip.FindEffect(target.effectId);
    const std::vector<EffectParam> before = effect.params;
    SetCaptionEffectAppearance(effect, style, FitReadingRulesToLook(rules, style, width, height));
    if (!target.keepSource) {
      EffectParam* param = effect.Find(L"Source Track");
      if (param == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(target.clipId));
      param->reference = sourceTrackId;
      param->referenceScope = sourceTrackId != 0 ? sequence.Id() : 0;
      param->text = sourceName;
    }
    if (effect.params != before) changed = true;
    applied.push_back(target);
  }
  if (results) *results = std::move(applied);
  return changed ? EditResult::Changed : EditResult::Unchanged;
}

// The first transcript clip bonded to the clip, in LinkedClips order, or null.
const Clip* BondedTranscriptOf(const Sequence& sequence, uint64_t clipId) {
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr) return nullptr;
  for (uint64_t id : sequence.LinkedClips(clipId)) {
    const Clip* candidate = sequence.FindClip(id);
    if (candidate != nullptr && IsTranscriptLinkedToAudio(*candidate, *clip)) return candidate;
  }
  return nullptr;
}

struct TrackPair {
  uint64_t audioTrack = 0;
  uint64_t transcriptTrack = 0;
};

// Stores one recognized transcript in the copy; new transcript tracks of one audio track
// are merged where the ranges allow.
EditResult StoreTranscript(Project& copy, uint64_t sequenceId, const RecognizedTranscript& recognized,
                           std::vector<TrackPair>& pairs, bool& changed, Refusal& why) {
  const Sequence* sequence = copy.FindSequence(sequenceId);
  if (sequence == nullptr) return EditResult::Failed;
  const Track* audioTrack = sequence->FindTrackOfClip(recognized.clipId);
  if (audioTrack == nullptr || audioTrack->FindClip(recognized.clipId) == nullptr) return EditResult::Failed;
  const uint64_t audioTrackId = audioTrack->Id();
  const bool hadTranscript = BondedTranscriptOf(*sequence, recognized.clipId) != nullptr;

  const detail::InnerOutcome outcome =
      detail::ApplyInner(copy, ApplyTranscript(sequenceId, recognized.clipId, recognized.transcript, 0, false), &why);
  if (outcome == detail::InnerOutcome::Failed) return EditResult::Failed;
  if (outcome == detail::InnerOutcome::Applied) changed = true;
  if (hadTranscript) return EditResult::Changed;

  sequence = copy.FindSequence(sequenceId);
  const Clip* made = BondedTranscriptOf(*sequence, recognized.clipId);
  const Track* madeTrack = made != nullptr ? sequence->FindTrackOfClip(made->id) : nullptr;
  if (madeTrack == nullptr) return EditResult::Failed;
  const Clip clip = *made;
  const uint64_t newTrackId = madeTrack->Id();
  for (const TrackPair& pair : pairs) {
    if (pair.audioTrack != audioTrackId) continue;
    const Track* shared = sequence->FindTrack(pair.transcriptTrack);
    if (shared == nullptr || !shared->IsRangeFree(clip.timelineStart, clip.timelineDuration, 0)) continue;
    Sequence* editable = copy.FindSequence(sequenceId);
    if (!editable->FindTrack(newTrackId)->Remove(clip.id)) return EditResult::Failed;
    if (!editable->FindTrack(pair.transcriptTrack)->Insert(clip)) return EditResult::Failed;
    if (detail::ApplyInner(copy, RemoveTrack(sequenceId, newTrackId)) != detail::InnerOutcome::Applied)
      return EditResult::Failed;
    return EditResult::Changed;
  }
  pairs.push_back({audioTrackId, newTrackId});
  return EditResult::Changed;
}

EditResult TranscriptionEdit(Project& project, Sequence& sequence, const std::vector<RecognizedTranscript>& transcripts,
                             const std::vector<TranscriptionCaptionTarget>& targets,
                             const std::shared_ptr<std::vector<CaptionEffectTarget>>& results, Refusal& why) {
  const uint64_t sequenceId = sequence.Id();
  Project copy = project;
  bool changed = false;
  std::vector<TrackPair> pairs;
  for (const RecognizedTranscript& recognized : transcripts) {
    if (StoreTranscript(copy, sequenceId, recognized, pairs, changed, why) == EditResult::Failed)
      return why.code != RefusalCode::None ? EditResult::Failed
                                           : Refuse(why, RefusalCode::Refused, ClipRef(recognized.clipId));
  }

  struct CaptionPair {
    uint64_t clipId = 0;
    uint64_t trackId = 0;
  };
  std::vector<CaptionPair> captionPairs;
  for (const TranscriptionCaptionTarget& target : targets) {
    if (std::none_of(transcripts.begin(), transcripts.end(),
                     [&](const RecognizedTranscript& r) { return r.clipId == target.sourceClipId; }))
      continue;
    const Sequence& current = *copy.FindSequence(sequenceId);
    const Clip* bonded = BondedTranscriptOf(current, target.sourceClipId);
    const Track* track = bonded != nullptr ? current.FindTrackOfClip(bonded->id) : nullptr;
    if (track == nullptr) return Refuse(why, RefusalCode::Refused, ClipRef(target.sourceClipId));
    const CaptionPair pair{target.captionClipId, track->Id()};
    if (std::none_of(captionPairs.begin(), captionPairs.end(),
                     [&](const CaptionPair& p) { return p.clipId == pair.clipId && p.trackId == pair.trackId; }))
      captionPairs.push_back(pair);
  }

  std::vector<CaptionEffectTarget> collected;
  for (const CaptionPair& pair : captionPairs) {
    const Sequence& current = *copy.FindSequence(sequenceId);
    const Track* track = current.FindTrackOfClip(pair.clipId);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(pair.clipId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip& clip = *track->FindClip(pair.clipId);
    if (!ClipAcceptsCaptions(clip)) return Refuse(why, RefusalCode::EffectRefused, ClipRef(pair.clipId));
    const auto reading = std::find_if(clip.effects.begin(), clip.effects.end(), [&](const Effect& e) {
      const EffectParam* param = e.Find(L"Source Track");
      return e.type == EffectType::Captions && CaptionEffectSourceTrack(e) == pair.trackId && param != nullptr &&
             (param->referenceScope == 0 || param->referenceScope == sequenceId);
    });
    if (reading != clip.effects.end()) {
      collected.push_back({pair.clipId, reading->id, false});
      continue;
    }
    std::shared_ptr<const CaptionStyle> chosen;
    for (const TranscriptionCaptionTarget& target : targets) {
      if (target.captionClipId != pair.clipId || target.style == nullptr) continue;
      if (current.FindClip(target.sourceClipId) == nullptr) continue;
      const std::vector<uint64_t> linked = current.LinkedClips(target.sourceClipId);
      const Clip* source = current.FindClip(target.sourceClipId);
      const bool onTrack = std::any_of(linked.begin(), linked.end(), [&](uint64_t id) {
        const Clip* candidate = current.FindClip(id);
        const Track* holder = current.FindTrackOfClip(id);
        return candidate != nullptr && holder != nullptr && holder->Id() == pair.trackId &&
               IsTranscriptLinkedToAudio(*candidate, *source);
      });
      if (onTrack) {
        chosen = target.style;
        break;
      }
    }
    const CaptionStyle style = chosen != nullptr ? *chosen : MakeCaptionStyle(CaptionStylePreset{});
    const TranscriptRules rules = current.Read().readingRules.value_or(TranscriptRules{});
    auto inner = std::make_shared<std::vector<CaptionEffectTarget>>();
    if (detail::ApplyInner(copy, ApplyCaptionEffects(sequenceId, {{pair.clipId, 0, false}}, pair.trackId, style, rules,
                                                     inner)) != detail::InnerOutcome::Applied)
      return Refuse(why, RefusalCode::EffectRefused, ClipRef(pair.clipId));
    collected.insert(collected.end(), inner->begin(), inner->end());
    changed = true;
  }

  EditResult result = EditResult::Unchanged;
  if (changed) {
    result = detail::AdoptPrivateCopy(project, sequence, copy, why);
    if (result == EditResult::Failed) return result;
  }
  if (results) *results = std::move(collected);
  return result;
}

}  // namespace

ProjectCommandPtr ApplyCaptionEffects(uint64_t sequenceId, std::vector<CaptionEffectTarget> targets,
                                      uint64_t sourceTrackId, CaptionStyle style, TranscriptRules rules,
                                      std::shared_ptr<std::vector<CaptionEffectTarget>> results) {
  if (sequenceId == 0 || targets.empty()) return nullptr;
  SanitizeCaptionStyle(&style);
  return std::make_unique<SequenceEdit>(L"Apply Captions", sequenceId,
                                        [targets = std::move(targets), sourceTrackId, style = std::move(style), rules,
                                         results](Project& project, Sequence& sequence, Refusal& why) {
                                          return ApplyCaptionEffectsEdit(project, sequence, targets, sourceTrackId,
                                                                         style, rules, results, why);
                                        });
}

std::vector<TranscriptionCaptionTarget> ResolveTranscriptionCaptionTargets(
    const Sequence& sequence, const std::vector<uint64_t>& sourceClipIds, const std::vector<uint64_t>& captionClipIds) {
  std::vector<TranscriptionCaptionTarget> pairs;
  for (uint64_t captionId : captionClipIds) {
    const Clip* caption = sequence.FindClip(captionId);
    if (caption == nullptr) continue;
    bool bonded = false;
    for (uint64_t sourceId : sourceClipIds) {
      const Clip* source = sequence.FindClip(sourceId);
      if (source == nullptr || caption->linkGroupId == 0 || caption->linkGroupId != source->linkGroupId) continue;
      pairs.push_back({sourceId, captionId, nullptr});
      bonded = true;
    }
    if (bonded) continue;
    for (uint64_t sourceId : sourceClipIds) {
      const Clip* source = sequence.FindClip(sourceId);
      if (source == nullptr) continue;
      if (source->timelineStart < ClipTimelineEnd(*caption) && caption->timelineStart < ClipTimelineEnd(*source))
        pairs.push_back({sourceId, captionId, nullptr});
    }
  }
  return pairs;
}

ProjectCommandPtr ApplyTranscriptionResults(uint64_t sequenceId, std::vector<RecognizedTranscript> transcripts,
                                            std::vector<TranscriptionCaptionTarget> captionTargets,
                                            std::shared_ptr<std::vector<CaptionEffectTarget>> results) {
  if (transcripts.empty()) return nullptr;
  std::wstring label = captionTargets.empty() ? L"Transcribe" : L"Transcribe and Add Captions";
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        [transcripts = std::move(transcripts), targets = std::move(captionTargets),
                                         results](Project& project, Sequence& sequence, Refusal& why) {
                                          return TranscriptionEdit(project, sequence, transcripts, targets, results,
                                                                   why);
                                        });
}

}  // namespace mt::project::commands
