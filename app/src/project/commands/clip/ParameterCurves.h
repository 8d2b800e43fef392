#pragma once
// Undoable edits of a clip parameter's curve as a whole and of its keyframes: replace one
// or several curves of a clip (the keyframe graph, the motion path on the program
// monitor), copy a lead clip's motion onto other clips, replace the position path, turn
// animation on or off, add or delete a keyframe at a time and change a keyframe's
// interpolation. UI thread only.
//
// Parameters are addressed by ParamId and reached through CurveFor. Times given to the
// factories are sequence times in ticks; each edit works at the clip's own curve time
// (the time less the clip's timeline start), and keyframes are found by exact tick. A
// sequence time whose clip time does not fit in ticks is refused (OutsideProjectRange).
// Curves handed in are in clip-local ticks and must be usable: finite constant, values
// and handles, keys in strictly increasing time; otherwise the factory answers null with
// InvalidValue. Values are stored as given (no range).
//
// A clip on a locked track, or one the sequence does not hold, is unreachable. Editing
// Position X or Y keeps the motion path's spatial keys on the position key times; the
// transform parameters (Position to Pivot) settle an untouched clip's pivot first
// (MaterializeDefaultMotionAnchor), except where a factory says otherwise. Every edit is
// a plain sequence edit that affects derived output and never folds with another.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/Motion.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// One parameter's new curve, in clip-local ticks.
struct ParameterCurveChange {
  ParamId parameter = ParamId::Opacity;
  zk::Curve curve;

  friend bool operator==(const ParameterCurveChange&, const ParameterCurveChange&) = default;
};

// Replaces the clip's curve for `id` (constant and keys). Labelled `label`, or "Adjust "
// + the parameter's name when it is empty. Fails when the clip is unreachable or does not
// carry the parameter (ParameterMissing); nothing to do when the curve is already equal
// (the pivot then stays as it is).
ProjectCommandPtr SetParameterCurve(uint64_t sequenceId, uint64_t clipId, ParamId id, zk::Curve curve,
                                    std::wstring label, Refusal* why = nullptr);

// Replaces several curves of one clip in one step, in list order. Fails, writing nothing,
// when any listed parameter is not on the clip. Null for an empty list, an empty label,
// or a parameter listed twice.
ProjectCommandPtr SetParameterCurves(uint64_t sequenceId, uint64_t clipId, std::vector<ParameterCurveChange> changes,
                                     std::wstring label, Refusal* why = nullptr);

// Copies a motion from the lead clip (the first id) onto the others at sequence time
// `time`. The lead receives the curves whole; every other clip receives each curve's value
// at the lead's clip time, written at its own clip time (as SetParameter writes a value).
// Changes the clips can carry are applied; unreachable clips are passed over. Fails when
// the sequence does not hold the lead; changed when any clip changed; otherwise fails
// when a clip was unreachable, else nothing to do. Labelled `label`, or "Adjust Motion".
// Null for an empty clip or change list.
//
//   lead    Scale  50 @0 ----- 100 @1s        time = lead start + 0.5 s
//   other   Scale  constant 100          ->   constant 75
ProjectCommandPtr SetParameterCurves(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                     std::vector<ParameterCurveChange> changes, int64_t time, std::wstring label,
                                     Refusal* why = nullptr);

// Replaces the position X and Y curves and the path's spatial keys together, settling the
// pivot first. The caller supplies a consistent path: every spatial key time is a key time
// of X or Y, keys in strictly increasing time, finite tangents (else null, InvalidValue).
// Null for an empty label.
ProjectCommandPtr SetPositionPath(uint64_t sequenceId, uint64_t clipId, zk::Curve positionX, zk::Curve positionY,
                                  std::vector<SpatialPositionKey> spatialKeys, std::wstring label,
                                  Refusal* why = nullptr);

// "Enable Animation" / "Disable Animation". Enabling puts one linear key at the clip time
// holding the constant; disabling makes the value at the clip time the constant and drops
// every key. The one-clip form fails when the clip is unreachable or lacks the parameter
// and is nothing to do when the curve already is in the asked state.
ProjectCommandPtr SetParameterAnimated(uint64_t sequenceId, uint64_t clipId, ParamId id, bool animated, int64_t time,
                                       Refusal* why = nullptr);
// The many-clip form passes over clips without the parameter or already in the state;
// changed when any clip changed; otherwise fails when a clip was unreachable or when no
// listed clip carries the parameter (ParameterMissing, naming the first), else nothing
// to do. Null for an empty list.
ProjectCommandPtr SetParameterAnimated(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id, bool animated,
                                       int64_t time, Refusal* why = nullptr);

// "Add Keyframe" / "Delete Keyframe" at the clip time of every listed clip, on animated
// curves only (an unanimated curve stays as it is). Adding inserts a linear key holding
// the curve's value there, unless a key is there already; deleting the last key leaves
// the curve unanimated at that key's value. Does not settle the pivot. Outcome as the
// many-clip SetParameterAnimated. Null for an empty list.
ProjectCommandPtr SetParameterKeyframeAt(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id, int64_t time,
                                         bool add, Refusal* why = nullptr);

// "Delete Keyframe": removes the key at exactly the clip time, the last one leaving its
// value as the constant. Fails when the clip is unreachable, lacks the parameter or has
// no key there (KeyframeMissing).
ProjectCommandPtr RemoveKeyframe(uint64_t sequenceId, uint64_t clipId, ParamId id, int64_t time,
                                 Refusal* why = nullptr);

// "Set Interpolation": the key at exactly the clip time gets `interpolation`, its time,
// value and handles kept. Fails as RemoveKeyframe; nothing to do when the key already has
// it. Null for an interpolation outside Hold, Linear and Bezier (InvalidValue).
ProjectCommandPtr SetKeyframeInterpolation(uint64_t sequenceId, uint64_t clipId, ParamId id, int64_t time,
                                           zk::Interpolation interpolation, Refusal* why = nullptr);

}  // namespace mt::project::commands
