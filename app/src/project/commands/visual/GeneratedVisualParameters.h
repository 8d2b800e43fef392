#pragma once
// Edits of one parameter of a backdrop or particle clip's own parameter list (not an
// effect of its stack), addressed by path as effect parameters are, so the inspector, the
// keyframe lanes and automation treat both alike. One clip at a time; a clip of any other
// kind, a missing clip or one on a locked track fails the edit. Times are sequence ticks;
// curves are clip-local. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/commands/clip/EffectParameterCommands.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// ParameterEditLabel(path): the value clamped into the parameter's range at `time`.
// Repeats for the same clip, path and time fold.
ProjectCommandPtr SetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path, double value,
                                              int64_t time);
// The values in order under one folding `key`; `label`, or ParameterEditLabel of the
// first path. A path that does not resolve fails the whole edit. None for no values or
// an empty key.
ProjectCommandPtr SetGeneratedVisualParameters(uint64_t sequenceId, uint64_t clipId,
                                               std::vector<EffectParameterValue> values, int64_t time, std::wstring key,
                                               std::wstring label);
// "Enable Animation" / "Disable Animation"; nothing to do when already so.
ProjectCommandPtr SetGeneratedVisualParameterAnimated(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                      bool animated, int64_t time);
// "Add Keyframe" (only on an animated curve without a key there) / "Delete Keyframe".
ProjectCommandPtr SetGeneratedVisualParameterKeyframeAt(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                        int64_t time, bool present);
// `label`, or "Adjust " + path + " Keyframes": the curve replaced whole.
ProjectCommandPtr SetGeneratedVisualParameterCurve(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                   zk::Curve curve, std::wstring label);
// "Reset " + path: a constant at the default without keys.
ProjectCommandPtr ResetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path);

}  // namespace mt::project::commands
