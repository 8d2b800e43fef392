#include "project/commands/clip/ClipDenoise.h"

#include <memory>
#include <utility>

#include "project/commands/clip/EffectStack.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {

namespace {

// The Denoise effect that switching on works on: the last enabled one, else the first.
Effect* ChosenDenoise(Clip& clip) {
  Effect* first = nullptr;
  Effect* lastEnabled = nullptr;
  for (Effect& effect : clip.effects) {
    if (effect.type != EffectType::Denoise) continue;
    if (first == nullptr) first = &effect;
    if (effect.enabled) lastEnabled = &effect;
  }
  return lastEnabled != nullptr ? lastEnabled : first;
}

bool SwitchOff(Clip& clip) {
  bool changed = false;
  for (Effect& effect : clip.effects) {
    if (effect.type != EffectType::Denoise || !effect.enabled) continue;
    effect.enabled = false;
    changed = true;
  }
  return changed;
}

}  // namespace

ProjectCommandPtr SetClipsDenoise(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool on,
                                  std::vector<DenoiseProfilePtr> profiles, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (!profiles.empty() && profiles.size() != clipIds.size()) return RefuseCommand(why, RefusalCode::Refused);
  return std::make_unique<SequenceEdit>(on ? L"De-noise" : L"Bypass De-noise", sequenceId,
                                        [clipIds = std::move(clipIds), on, profiles = std::move(profiles)](
                                            Project& project, Sequence& sequence, Refusal& refusal) {
                                          // Every clip is checked before any changes, so a bad one leaves the rest as they are.
                                          for (uint64_t clipId : clipIds) {
                                            const Clip* clip = FindEditableClip(sequence, clipId, refusal);
                                            if (clip == nullptr) return EditResult::Failed;
                                            if (clip->kind != ClipKind::Audio)
                                              return Refuse(refusal, RefusalCode::EffectRefused, ClipRef(clipId));
                                          }
                                          bool changed = false;
                                          for (size_t i = 0; i < clipIds.size(); ++i) {
                                            Clip& clip = *sequence.FindClip(clipIds[i]);
                                            if (!on) {
                                              changed = SwitchOff(clip) || changed;
                                              continue;
                                            }
                                            Effect* denoise = ChosenDenoise(clip);
                                            if (denoise == nullptr) {
                                              project.EnsureUnique();
                                              const uint64_t id = project.AllocateId();
                                              if (id == 0) return Refuse(refusal, RefusalCode::IdsExhausted);
                                              const size_t at = InsertEffectAtProgramUnitEnd(
                                                  clip.effects, MakeEffect(EffectType::Denoise, id));
                                              denoise = &clip.effects[at];
                                              changed = true;
                                            }
                                            if (!denoise->enabled) {
                                              denoise->enabled = true;
                                              changed = true;
                                            }
                                            if (!profiles.empty() && denoise->denoiseProfile != profiles[i]) {
                                              denoise->denoiseProfile = profiles[i];
                                              changed = true;
                                            }
                                          }
                                          return changed ? EditResult::Changed : EditResult::Unchanged;
                                        });
}

}  // namespace mt::project::commands
