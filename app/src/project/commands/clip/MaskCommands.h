#pragma once
// Undoable edits of a picture clip's masks: add, replace, remove, bind to an effect or as
// the clip's alpha mask, and replace one named mask curve. UI thread only.
//
// Every edit fails for a missing clip or a locked track. The commands count the mask
// data they hold (their own copy and the largest mask list they saw before or after an
// apply) in their memory cost, so that the undo history can bound what masks keep.
// Successive SetMaskCurve edits of one clip, mask and curve name fold into one undo step.

#include <cstdint>
#include <string>

#include "framework/core/Curve.h"
#include "project/Mask.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// "Add Mask": a picture clip with fewer than 32 masks gets a copy of `mask` with fresh
// ids (the mask, then each contour followed by its points), appended; `asAlphaMask` makes
// it the clip's alpha mask.
ProjectCommandPtr AddMask(uint64_t sequenceId, uint64_t clipId, Mask mask, bool asAlphaMask);

// "Edit Mask": replaces the mask of the same id; contours and points keep their ids when
// the present mask has them, new ones get fresh ids. Null for a mask that is not valid.
ProjectCommandPtr UpdateMask(uint64_t sequenceId, uint64_t clipId, Mask mask, Refusal* why = nullptr);

// "Remove Mask": also clears the alpha mask and unbinds the effects it limited.
ProjectCommandPtr RemoveMask(uint64_t sequenceId, uint64_t clipId, uint64_t maskId);

// "Bind Mask": `maskId` (0 unbinds) limits the effect `effectId`, a plain picture effect
// other than Transform and Cutout; with effect id 0 it becomes the clip's alpha mask,
// which cannot be inverted.
ProjectCommandPtr BindMask(uint64_t sequenceId, uint64_t clipId, uint64_t maskId, uint64_t effectId, bool invert);

// "Edit Mask " + `curveName`: replaces the named curve (MaskRules.h), animating a fixed
// option first. Null for a curve holding values that are not finite.
ProjectCommandPtr SetMaskCurve(uint64_t sequenceId, uint64_t clipId, uint64_t maskId, std::wstring curveName,
                               zk::Curve curve, Refusal* why = nullptr);

}  // namespace mt::project::commands
