#include "project/commands/clip/EffectStack.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "project/TranscriptClips.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/EffectCatalog.h"
#include "project/effects/MakeEffect.h"
#include "project/presets/EffectPreset.h"

namespace mt::project::commands {

namespace {

bool NeverStacked(EffectType type) {
  return type == EffectType::ParticleSystem || IsBackdropEffect(type);
}

bool IsCaptionLike(EffectType type) {
  return type == EffectType::Captions || type == EffectType::MusicVisualization;
}

constexpr size_t kMaxCaptionLikeEffects = 4;

size_t CountCaptionLike(const Clip& clip) {
  return static_cast<size_t>(
      std::count_if(clip.effects.begin(), clip.effects.end(), [](const Effect& e) { return IsCaptionLike(e.type); }));
}

bool DomainMatches(const Clip& clip, EffectType type) {
  return (DomainOf(type) == EffectDomain::Audio) == (clip.kind == ClipKind::Audio);
}

// The clip when its track exists and is unlocked; else null with the reason.
Clip* FindUnlockedClip(Sequence& sequence, uint64_t clipId, RefusalCode* reason) {
  Refusal why;
  if (ReachableClip(sequence, clipId, &why) == nullptr) {
    *reason = why.code;
    return nullptr;
  }
  return sequence.FindClip(clipId);
}

// Whether `clip` may take a new effect of `type`: its domain, and for Captions a clip
// that shows captions.
bool Takes(const Clip& clip, EffectType type) {
  if (type == EffectType::Captions && !ClipAcceptsCaptions(clip)) return false;
  return DomainMatches(clip, type);
}

// Captions and Music Visualization are checked on every clip before any clip changes.
EditResult CheckCaptionLikeSelection(Sequence& sequence, const std::vector<uint64_t>& clipIds, EffectType type,
                                     Refusal& why) {
  for (uint64_t clipId : clipIds) {
    RefusalCode reason = RefusalCode::None;
    const Clip* clip = FindUnlockedClip(sequence, clipId, &reason);
    if (clip == nullptr) return Refuse(why, reason, ClipRef(clipId));
    if (!Takes(*clip, type) || CountCaptionLike(*clip) >= kMaxCaptionLikeEffects) {
      return Refuse(why, RefusalCode::EffectRefused, ClipRef(clipId));
    }
  }
  return EditResult::Changed;
}

// Where a copy goes: next to its anchor when the anchor is in the copy's unit, else at
// the end of its unit.
void InsertPastedEffect(std::vector<Effect>& effects, Effect effect, uint64_t beforeEffectId, uint64_t afterEffectId) {
  const uint64_t anchor = beforeEffectId != 0 ? beforeEffectId : afterEffectId;
  if (anchor != 0) {
    auto at = std::find_if(effects.begin(), effects.end(), [anchor](const Effect& e) { return e.id == anchor; });
    if (at != effects.end() && ProgramUnitOf(at->type) == ProgramUnitOf(effect.type)) {
      if (beforeEffectId == 0) ++at;
      effects.insert(at, std::move(effect));
      return;
    }
  }
  InsertEffectAtProgramUnitEnd(effects, std::move(effect));
}

// Adds to every listed clip that takes it a copy of `make(id)` placed by `place`.
EditResult AddToClips(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, EffectType type,
                      Refusal& why, const std::function<Effect(uint64_t)>& make,
                      const std::function<void(std::vector<Effect>&, Effect)>& place) {
  if (IsCaptionLike(type) && CheckCaptionLikeSelection(sequence, clipIds, type, why) == EditResult::Failed) {
    return EditResult::Failed;
  }
  bool added = false;
  RefusalCode lastReason = RefusalCode::EffectRefused;
  uint64_t lastClip = 0;
  for (uint64_t clipId : clipIds) {
    RefusalCode reason = RefusalCode::None;
    Clip* clip = FindUnlockedClip(sequence, clipId, &reason);
    if (clip == nullptr || !Takes(*clip, type)) {
      lastReason = clip == nullptr ? reason : RefusalCode::EffectRefused;
      lastClip = clipId;
      continue;
    }
    project.EnsureUnique();
    const uint64_t id = project.AllocateId();
    if (id == 0) return Refuse(why, RefusalCode::IdsExhausted);
    place(clip->effects, make(id));
    added = true;
  }
  if (!added) return Refuse(why, lastReason, ClipRef(lastClip));
  return EditResult::Changed;
}

const wchar_t* CountedLabel(size_t count, const wchar_t* one, const wchar_t* many) {
  return count == 1 ? one : many;
}

// The many-clip work, with the described effect refused when its type never stacks.
ProjectCommandPtr DescribedEffectEdit(std::wstring label, uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                      uint64_t effectId,
                                      std::function<EffectWork(Clip&, Effect&, const Effect& defaults)> work,
                                      bool needsDefaults) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        [clipIds = std::move(clipIds), effectId, work = std::move(work), needsDefaults](
                                            Project&, Sequence& sequence, Refusal& why) {
                                          EffectType type{};
                                          uint32_t rank = 0;
                                          if (!DescribeEffect(sequence, clipIds, effectId, &type, &rank)) {
                                            return Refuse(why, RefusalCode::EffectMissing);
                                          }
                                          Effect defaults;
                                          if (needsDefaults) {
                                            if (NeverStacked(type)) return Refuse(why, RefusalCode::EffectRefused);
                                            defaults = MakeEffect(type, 0);
                                          }
                                          return ForEachDescribedEffect(
                                              sequence, clipIds, effectId, why,
                                              [&](Clip& clip, Effect& effect) { return work(clip, effect, defaults); });
                                        });
}

// A whole copy of `effect` (enabled flag, parameters, profile and mask binding) with a
// fresh id on every clip that takes it; what pasting and applying a preset share.
ProjectCommandPtr InsertEffectCopy(std::wstring label, uint64_t sequenceId, Effect effect,
                                   std::vector<uint64_t> clipIds, uint64_t beforeEffectId, uint64_t afterEffectId,
                                   Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (NeverStacked(effect.type) || (beforeEffectId != 0 && afterEffectId != 0)) {
    return RefuseCommand(why, RefusalCode::EffectRefused);
  }
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [clipIds = std::move(clipIds), effect = std::move(effect), beforeEffectId, afterEffectId](
          Project& project, Sequence& sequence, Refusal& refusal) {
        return AddToClips(
            project, sequence, clipIds, effect.type, refusal,
            [&effect](uint64_t id) {
              Effect copy = effect;
              copy.id = id;
              return copy;
            },
            [beforeEffectId, afterEffectId](std::vector<Effect>& effects, Effect copy) {
              InsertPastedEffect(effects, std::move(copy), beforeEffectId, afterEffectId);
            });
      });
}

}  // namespace

bool DescribeEffect(const Sequence& sequence, const std::vector<uint64_t>& clipIds, uint64_t effectId, EffectType* type,
                    uint32_t* rank) {
  for (uint64_t clipId : clipIds) {
    const Clip* clip = sequence.FindClip(clipId);
    if (clip == nullptr) continue;
    std::map<EffectType, uint32_t> seen;
    for (const Effect& effect : clip->effects) {
      if (effect.id == effectId) {
        *type = effect.type;
        *rank = seen[effect.type];
        return true;
      }
      ++seen[effect.type];
    }
  }
  return false;
}

Effect* FindEffectOfRank(Clip& clip, EffectType type, uint32_t rank) {
  uint32_t seen = 0;
  for (Effect& effect : clip.effects) {
    if (effect.type != type) continue;
    if (seen == rank) return &effect;
    ++seen;
  }
  return nullptr;
}

EditResult ForEachDescribedEffect(Sequence& sequence, const std::vector<uint64_t>& clipIds, uint64_t effectId,
                                  Refusal& why, const std::function<EffectWork(Clip&, Effect&)>& work) {
  EffectType type{};
  uint32_t rank = 0;
  if (!DescribeEffect(sequence, clipIds, effectId, &type, &rank)) return Refuse(why, RefusalCode::EffectMissing);
  bool changed = false;
  bool reached = false;
  RefusalCode skipped = RefusalCode::None;
  uint64_t skippedClip = 0;
  for (uint64_t clipId : clipIds) {
    RefusalCode reason = RefusalCode::None;
    Clip* clip = FindUnlockedClip(sequence, clipId, &reason);
    if (clip == nullptr) {
      skipped = reason;
      skippedClip = clipId;
      continue;
    }
    Effect* effect = FindEffectOfRank(*clip, type, rank);
    if (effect == nullptr) continue;
    const EffectWork done = work(*clip, *effect);
    changed = changed || done == EffectWork::Changed;
    reached = reached || done != EffectWork::NotFound;
  }
  if (changed) return EditResult::Changed;
  if (skipped != RefusalCode::None) return Refuse(why, skipped, ClipRef(skippedClip));
  if (!reached) return Refuse(why, RefusalCode::ParameterMissing);
  return EditResult::Unchanged;
}

Clip* FindEditableClip(Sequence& sequence, uint64_t clipId, Refusal& why) {
  RefusalCode reason = RefusalCode::None;
  Clip* clip = FindUnlockedClip(sequence, clipId, &reason);
  if (clip == nullptr) Refuse(why, reason, ClipRef(clipId));
  return clip;
}

ProjectCommandPtr AddEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, EffectType type, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (NeverStacked(type)) return RefuseCommand(why, RefusalCode::EffectRefused);
  return std::make_unique<SequenceEdit>(
      L"Add " + std::wstring(EffectName(type)), sequenceId,
      [clipIds = std::move(clipIds), type](Project& project, Sequence& sequence, Refusal& refusal) {
        return AddToClips(
            project, sequence, clipIds, type, refusal, [type](uint64_t id) { return MakeEffect(type, id); },
            [](std::vector<Effect>& effects, Effect effect) {
              InsertEffectAtProgramUnitEnd(effects, std::move(effect));
            });
      });
}

ProjectCommandPtr PasteEffect(uint64_t sequenceId, Effect effect, std::vector<uint64_t> clipIds,
                              uint64_t beforeEffectId, uint64_t afterEffectId, Refusal* why) {
  return InsertEffectCopy(L"Paste Effect", sequenceId, std::move(effect), std::move(clipIds), beforeEffectId,
                          afterEffectId, why);
}

ProjectCommandPtr ApplyEffectPreset(uint64_t sequenceId, const EffectPreset& preset, std::vector<uint64_t> clipIds,
                                    Refusal* why) {
  return InsertEffectCopy(L"Apply " + preset.name, sequenceId, MakeEffectPresetEffect(preset, 0), std::move(clipIds), 0,
                          0, why);
}

ProjectCommandPtr DuplicateEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, Refusal* why) {
  if (clipId == 0 || effectId == 0) return RefuseCommand(why, RefusalCode::EffectMissing);
  return std::make_unique<SequenceEdit>(
      L"Duplicate Effect", sequenceId, [clipId, effectId](Project& project, Sequence& sequence, Refusal& refusal) {
        Clip* clip = FindEditableClip(sequence, clipId, refusal);
        if (clip == nullptr) return EditResult::Failed;
        auto at = std::find_if(clip->effects.begin(), clip->effects.end(),
                               [effectId](const Effect& e) { return e.id == effectId; });
        if (at == clip->effects.end()) return Refuse(refusal, RefusalCode::EffectMissing, ClipRef(clipId));
        if (NeverStacked(at->type) || (IsCaptionLike(at->type) && CountCaptionLike(*clip) >= kMaxCaptionLikeEffects)) {
          return Refuse(refusal, RefusalCode::EffectRefused, ClipRef(clipId));
        }
        project.EnsureUnique();
        Effect copy = *at;
        copy.id = project.AllocateId();
        if (copy.id == 0) return Refuse(refusal, RefusalCode::IdsExhausted);
        clip->effects.insert(at + 1, std::move(copy));
        return EditResult::Changed;
      });
}

ProjectCommandPtr RemoveEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (effectId == 0) return RefuseCommand(why, RefusalCode::EffectMissing);
  const wchar_t* label = CountedLabel(clipIds.size(), L"Remove Effect", L"Remove Effects");
  return DescribedEffectEdit(
      label, sequenceId, std::move(clipIds), effectId,
      [](Clip& clip, Effect& effect, const Effect&) {
        const uint64_t id = effect.id;  // `effect` points into the list erased below
        std::erase_if(clip.effects, [id](const Effect& e) { return e.id == id; });
        return EffectWork::Changed;
      },
      false);
}

ProjectCommandPtr RemoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId) {
  return std::make_unique<SequenceEdit>(
      L"Delete Effect", sequenceId, [clipId, effectId](Project&, Sequence& sequence, Refusal& refusal) {
        Clip* clip = FindEditableClip(sequence, clipId, refusal);
        if (clip == nullptr) return EditResult::Failed;
        if (clip->FindEffect(effectId) == nullptr) return Refuse(refusal, RefusalCode::EffectMissing, ClipRef(clipId));
        std::erase_if(clip->effects, [effectId](const Effect& e) { return e.id == effectId; });
        return EditResult::Changed;
      });
}

ProjectCommandPtr SetEffectEnabled(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId, bool enabled,
                                   Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (effectId == 0) return RefuseCommand(why, RefusalCode::EffectMissing);
  const wchar_t* label = enabled ? CountedLabel(clipIds.size(), L"Enable Effect", L"Enable Effects")
                                 : CountedLabel(clipIds.size(), L"Bypass Effect", L"Bypass Effects");
  return DescribedEffectEdit(
      label, sequenceId, std::move(clipIds), effectId,
      [enabled](Clip&, Effect& effect, const Effect&) {
        if (effect.enabled == enabled) return EffectWork::Unchanged;
        effect.enabled = enabled;
        return EffectWork::Changed;
      },
      false);
}

ProjectCommandPtr SetEffectEnabled(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, bool enabled) {
  return std::make_unique<SequenceEdit>(enabled ? L"Enable Effect" : L"Disable Effect", sequenceId,
                                        [clipId, effectId, enabled](Project&, Sequence& sequence, Refusal& refusal) {
                                          Clip* clip = FindEditableClip(sequence, clipId, refusal);
                                          if (clip == nullptr) return EditResult::Failed;
                                          Effect* effect = clip->FindEffect(effectId);
                                          if (effect == nullptr)
                                            return Refuse(refusal, RefusalCode::EffectMissing, ClipRef(clipId));
                                          if (effect->enabled == enabled) return EditResult::Unchanged;
                                          effect->enabled = enabled;
                                          return EditResult::Changed;
                                        });
}

ProjectCommandPtr MoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, int32_t newIndex) {
  return std::make_unique<SequenceEdit>(
      L"Reorder Effect", sequenceId, [clipId, effectId, newIndex](Project&, Sequence& sequence, Refusal& refusal) {
        Clip* clip = FindEditableClip(sequence, clipId, refusal);
        if (clip == nullptr) return EditResult::Failed;
        std::vector<Effect>& effects = clip->effects;
        auto at =
            std::find_if(effects.begin(), effects.end(), [effectId](const Effect& e) { return e.id == effectId; });
        if (at == effects.end()) return Refuse(refusal, RefusalCode::EffectMissing, ClipRef(clipId));
        if (newIndex < 0 || static_cast<size_t>(newIndex) >= effects.size()) {
          return Refuse(refusal, RefusalCode::EffectRefused, ClipRef(clipId));
        }
        const auto from = static_cast<size_t>(at - effects.begin());
        const auto to = static_cast<size_t>(newIndex);
        if (from == to) return EditResult::Unchanged;
        if (ProgramUnitOf(effects[to].type) != ProgramUnitOf(at->type)) {
          return Refuse(refusal, RefusalCode::EffectRefused, ClipRef(clipId));
        }
        Effect moving = std::move(*at);
        effects.erase(at);
        effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
        return EditResult::Changed;
      });
}

ProjectCommandPtr ResetEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (effectId == 0) return RefuseCommand(why, RefusalCode::EffectMissing);
  return DescribedEffectEdit(
      L"Reset Effect", sequenceId, std::move(clipIds), effectId,
      [](Clip&, Effect& effect, const Effect& defaults) {
        std::vector<EffectParam> params = defaults.params;
        if (effect.type == EffectType::Captions) {
          // A reset keeps the caption track the effect reads.
          const EffectParam* source = std::as_const(effect).Find(L"Source Track");
          for (EffectParam& param : params) {
            if (source != nullptr && param.Name() == L"Source Track") param = *source;
          }
        }
        if (params == effect.params) return EffectWork::Unchanged;
        effect.params = std::move(params);
        return EffectWork::Changed;
      },
      true);
}

}  // namespace mt::project::commands
