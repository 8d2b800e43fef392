#pragma once
// The undoable edits of transitions: add one (or a smart transition) at a cut, delete
// it, change its duration, alignment, type, freeze settings, frozen phase or one
// parameter, reset its parameters and move it to another cut.
//
// The commands that place a transition or change its timing (add, duration, alignment,
// move) evaluate the fit at the cut first (TransitionFit.h) and refuse what does not fit,
// with TransitionDoesNotFit and a sentence naming the limit (a locked track gives
// TrackLocked). Adding a picture transition where its clips are linked to sound also
// adds an Equal Power crossfade at the same cut on each linked audio track, in the same
// undo step; when one of those cannot take it, nothing is added at all.
//
// Cut points and the duration SetTransitionDuration sets are snapped down to the start
// of a frame of the sequence's rate. Every command affects derived output. All are
// sequence edits, except AddTransition with a sound id, which is a project edit because
// it may add the sound's media item. UI thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "project/commands/clip/Coalescing.h"
#include "project/edit/ProjectCommand.h"
#include "project/effects/Transition.h"

namespace mt::project::commands {

// Edits of one parameter (or the frozen phase) of one transition fold into one undo
// step; the sequence id is not part of the key.
struct TransitionParameterKey {
  uint64_t trackId = 0;
  uint64_t transitionId = 0;
  std::wstring parameterName;  // exact, "Frozen Phase" for the phase
  friend bool operator==(const TransitionParameterKey&, const TransitionParameterKey&) = default;
};
using TransitionParameterEdit = CoalescingEdit<TransitionParameterKey>;

// "Add " and the transition's name (a smart package's own name when the catalog has it).
// Track id 0 means every targeted track; duration 0 or less means one second. A smart
// transition (type smartTransition with a package id) takes the package's look. A
// picture transition that was added takes the sound (which must be a built-in sound)
// and the freeze settings: a phase alone freezes at that phase; a freeze value alone
// sets only the flag; a phase must be a finite number from 0 to 1. Fails, adding
// nothing, when the addition does not fit.
ProjectCommandPtr AddTransition(uint64_t sequenceId, uint64_t trackId, int64_t cutPoint, TransitionType type,
                                int64_t duration, TransitionAlignment alignment, std::string packageId = {},
                                std::string soundId = {}, std::optional<bool> freeze = std::nullopt,
                                std::optional<double> frozenPhase = std::nullopt);
// "Delete Transition".
ProjectCommandPtr RemoveTransition(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId);
// "Set Transition Duration". Shorter than one frame fails; longer than the source allows
// holds frames when the clips are long enough.
ProjectCommandPtr SetTransitionDuration(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, int64_t duration);
// "Set Transition Alignment"; refitted with the new alignment.
ProjectCommandPtr SetTransitionAlignment(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                         TransitionAlignment alignment);
// "Set Transition Type: " and the new type's name. The type must suit the track; the
// parameters are conformed to the new type's list (values of same-named parameters
// kept). Cut, duration and alignment are not refitted.
ProjectCommandPtr SetTransitionType(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, TransitionType type,
                                    std::string packageId = {});
// "Freeze Transition" / "Unfreeze Transition". Picture transitions only; a given phase
// must be finite and within 0..1.
ProjectCommandPtr SetTransitionFreeze(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, bool freeze,
                                      std::optional<double> frozenPhase = std::nullopt);
// "Set Frozen Phase"; folds like a parameter edit. The freeze flag is not touched.
ProjectCommandPtr SetTransitionFreezePhase(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, double phase);
// "Set " and the name. The value is clamped to the parameter's range (NaN stores the
// maximum) and becomes the curve's constant; keyframes stay as they are.
ProjectCommandPtr SetTransitionParameter(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId,
                                         std::wstring name, double value);
// "Reset Transition": the type's (or package's) default list; sound and freeze stay.
ProjectCommandPtr ResetTransitionParameters(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId);
// "Set Transition Sound": the built-in sound played with a picture transition (empty =
// none). A project edit, since the sound's media item may be added. Nothing to do when
// the transition has that sound and its media item still plays it (present, online,
// with audio); asking again for a sound whose item went re-links it to the sound's
// item. Refused for a sound crossfade, and for an id that names no built-in sound or
// one whose file is not installed (SoundUnavailable).
ProjectCommandPtr SetTransitionSound(uint64_t sequenceId, uint64_t trackId, uint64_t transitionId, std::string soundId);
// "Move Transition" to `cutPoint` on `targetTrackId` (0 = the same track), a track of
// the same kind. A move gives up held frames where it can: the duration shrinks to the
// new cut's real-frame maximum when that is positive and shorter.
ProjectCommandPtr MoveTransitionToCut(uint64_t sequenceId, uint64_t sourceTrackId, uint64_t transitionId,
                                      uint64_t targetTrackId, int64_t cutPoint);

}  // namespace mt::project::commands
