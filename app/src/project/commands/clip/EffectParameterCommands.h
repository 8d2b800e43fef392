#pragma once
// Undoable edits of one effect parameter, addressed by its path (EffectParameterPath.h):
// set a value, set several values, replace the curve, switch animation, add or delete a
// keyframe, change a keyframe's interpolation, reset. UI thread only.
//
// Times are sequence ticks; curves are stored in clip time, so every command writes at
// the time less the clip's timeline start. Values are clamped into the parameter's range
// before they are written; a value that is not finite is refused by the factory.
//
// One-clip forms fail for a missing clip, a locked track, a missing effect or a path that
// does not resolve. Many-clip forms name the effect by its id on one clip and reach the
// effect of the same type and rank on every other clip (DescribeEffect); they skip locked
// and missing clips, and fail when nothing changed and a clip was skipped, or when the
// path resolved on none of the effects.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

struct EffectParameterValue {
  std::wstring path;
  double value = 0.0;
};

// ParameterEditLabel(path). The many-clip form folds a repeat with the same clip ids
// (same order), effect id, path and time; the one-clip form one with the same clip,
// effect id, path and time. Null for effect id 0 or no clips (many), or a value that is
// not finite.
ProjectCommandPtr SetEffectParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                     std::wstring path, double value, int64_t time, Refusal* why = nullptr);
ProjectCommandPtr SetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                     double value, int64_t time, Refusal* why = nullptr);

// Writes the values in order; one path that does not resolve fails the whole edit.
// Folds by `key`. Null for an empty list or key, or a value that is not finite.
ProjectCommandPtr SetEffectParameters(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                      std::vector<EffectParameterValue> values, int64_t time, std::wstring key,
                                      std::wstring label, Refusal* why = nullptr);

// Replaces the curve whole; `label` empty gives "Adjust " + path + " Keyframes".
ProjectCommandPtr SetEffectParameterCurve(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                          std::wstring path, zk::Curve curve, std::wstring label,
                                          Refusal* why = nullptr);
ProjectCommandPtr SetEffectParameterCurve(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                          zk::Curve curve, std::wstring label, Refusal* why = nullptr);

// "Enable Animation" or "Disable Animation". The one-clip form fails when the curve
// already is in the asked state; the many-clip form leaves such curves alone.
ProjectCommandPtr SetEffectParameterAnimated(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                             std::wstring path, bool animated, int64_t time, Refusal* why = nullptr);
ProjectCommandPtr SetEffectParameterAnimated(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                             bool animated, int64_t time);

// "Add Keyframe" or "Delete Keyframe", on animated curves only.
ProjectCommandPtr SetEffectParameterKeyframeAt(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                               std::wstring path, int64_t time, bool present, Refusal* why = nullptr);

// "Set Interpolation": fails without a key at exactly the time, or when it already has
// that interpolation.
ProjectCommandPtr SetEffectKeyframeInterpolation(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                                 std::wstring path, int64_t time, zk::Interpolation interpolation);

// "Delete Keyframe": fails without a key at exactly the time; the last key leaves the
// curve holding the value it had there.
ProjectCommandPtr RemoveEffectKeyframe(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                       int64_t time);

// "Reset Effect Parameter": the default as the constant, without keys.
ProjectCommandPtr ResetEffectParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                       std::wstring path, Refusal* why = nullptr);
ProjectCommandPtr ResetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path);

}  // namespace mt::project::commands
