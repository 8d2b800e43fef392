#pragma once
// Undoable edits of a clip's effect stack: add, paste, duplicate, remove, enable or
// bypass, move and reset effects, on one clip or on a selection. UI thread only.
//
// A stack stays grouped by program unit, in rising order:
//
//   | Step Rate, Frame Hold | Slow Shutter | other picture effects | Border, Follow, Aperture | audio |
//            unit 0             unit 1             unit 2                  unit 3            unit 4
//
// A new effect goes in at the end of its unit's group; a copy may sit next to an effect of
// its own unit; a move stays within its unit.
//
// On a selection, an effect picked on one clip is found again on the others by its type
// and its rank among the effects of that type (DescribeEffect): bypassing A's second blur
// bypasses the second blur of every other selected clip, whatever its id there. Clips on
// locked tracks are never changed: a many-clip command skips them and changes the others,
// and fails when it changed nothing and skipped something.
//
// Factories return null (and fill `why` when given) for arguments that make no edit; the
// edit itself fails, restoring the sequence, for what the document decides.

#include <cstdint>
#include <functional>
#include <vector>

#include "project/Clip.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"
#include "project/effects/Effect.h"
#include "project/presets/EffectPreset.h"

namespace mt::project::commands {

// "Add " and the type's name. Null for an empty list, Particle System or a backdrop type.
// Every clip that can take the effect gets one with a fresh id (in list order); Captions
// and Music Visualization check every clip first (at most four of the two on a clip,
// Captions only on clips that show captions) and fail the whole edit on the first that
// cannot. Fails when no clip took the effect.
ProjectCommandPtr AddEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, EffectType type,
                            Refusal* why = nullptr);

// "Paste Effect": a whole copy of `effect` (enabled flag, parameters, profile and mask
// binding) with a fresh id on each clip, right before `beforeEffectId` or right after
// `afterEffectId` when that effect is on the clip and in the copy's unit, else at the
// end of its unit. Null for an empty list, both anchors given, Particle System or a
// backdrop type.
ProjectCommandPtr PasteEffect(uint64_t sequenceId, Effect effect, std::vector<uint64_t> clipIds,
                              uint64_t beforeEffectId, uint64_t afterEffectId, Refusal* why = nullptr);

// "Apply " and the preset's name: as PasteEffect of MakeEffectPresetEffect(preset), at
// the end of its unit on every clip. Null for an empty list, Particle System or a
// backdrop type.
ProjectCommandPtr ApplyEffectPreset(uint64_t sequenceId, const EffectPreset& preset, std::vector<uint64_t> clipIds,
                                    Refusal* why = nullptr);

// "Duplicate Effect": a copy right after the effect. Null for a zero id.
ProjectCommandPtr DuplicateEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, Refusal* why = nullptr);

// "Remove Effect" (one clip id) or "Remove Effects": the effect of the described type and
// rank. Null for effect id 0 or an empty list.
ProjectCommandPtr RemoveEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                               Refusal* why = nullptr);
// "Delete Effect": fails when the effect is not on the clip.
ProjectCommandPtr RemoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId);

// "Enable Effect(s)" or "Bypass Effect(s)". Null for effect id 0 or an empty list.
ProjectCommandPtr SetEffectEnabled(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId, bool enabled,
                                   Refusal* why = nullptr);
// "Enable Effect" or "Disable Effect"; nothing to do when the flag already is so.
ProjectCommandPtr SetEffectEnabled(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, bool enabled);

// "Reorder Effect": moves the effect to `newIndex` of the stack. Fails for an index
// outside the stack or when the effect there is of another unit.
ProjectCommandPtr MoveEffect(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, int32_t newIndex);

// "Reset Effect": the type's defaults (a Captions effect keeps its "Source Track"),
// keeping id, enabled flag, profile and mask binding. Null for effect id 0 or an empty
// list.
ProjectCommandPtr ResetEffect(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                              Refusal* why = nullptr);

// ---- Shared by the many-clip commands of effects and their parameters.

// The type of the effect `effectId` on the first listed clip that holds it, and how many
// effects of that type come before it in that clip's stack. False when no listed clip
// holds it.
bool DescribeEffect(const Sequence& sequence, const std::vector<uint64_t>& clipIds, uint64_t effectId, EffectType* type,
                    uint32_t* rank);

// The effect of `type` with `rank` effects of that type before it on the clip, or null.
Effect* FindEffectOfRank(Clip& clip, EffectType type, uint32_t rank);

// What the work on one clip's effect did.
enum class EffectWork { Changed, Unchanged, NotFound };

// Runs `work` on the described effect of every listed clip. Clips that are missing or on
// locked tracks are skipped; clips without the effect are passed over. Changed when any
// work changed something; else failed when a clip was skipped; else failed when the work
// found its parameter on no clip (NotFound everywhere: the batch named something that no
// longer exists); else nothing to do.
EditResult ForEachDescribedEffect(Sequence& sequence, const std::vector<uint64_t>& clipIds, uint64_t effectId,
                                  Refusal& why, const std::function<EffectWork(Clip&, Effect&)>& work);

// The clip of a one-clip edit on an unlocked track, or null with the refusal recorded.
Clip* FindEditableClip(Sequence& sequence, uint64_t clipId, Refusal& why);

}  // namespace mt::project::commands
