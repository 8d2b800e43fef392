#pragma once
// The undoable edits of a bin's freeform canvas: move, size, align and reset its items,
// and save, restore and delete named layouts. Each is a project edit over one canvas
// operation of the project (Project.h), whose rules keep coordinates within -100000 to
// 100000 and lay out items not yet placed on the 184 by 136 grid, five to a row.
//
// These edits never report nothing to do: an operation that would change nothing is
// refused, leaving no undo step. None affects derived output. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Bin.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// "Move Freeform Items" by (dx, dy); the moved items are drawn last. None for no offset
// or no ids.
ProjectCommandPtr MoveFreeformItems(uint64_t binId, std::vector<uint64_t> itemIds, int32_t dx, int32_t dy);
// "Set Freeform Clip Size". None for no ids.
ProjectCommandPtr SetFreeformItemSize(uint64_t binId, std::vector<uint64_t> itemIds, FreeformItemSize size);
// "Align Freeform Items to Grid": to the nearest multiple of 16, halves away from zero
// (24 to 32, 23 to 16). No ids means every item.
ProjectCommandPtr AlignFreeformItemsToGrid(uint64_t binId, std::vector<uint64_t> itemIds);
// "Reset Freeform Items to Grid": a near-square grid from the items' aligned top left
// (from 0, 0 for every item). No ids means every item.
ProjectCommandPtr ResetFreeformItemsToGrid(uint64_t binId, std::vector<uint64_t> itemIds);
// "Save Freeform Layout" under the trimmed name, made the active layout. None for an
// empty name.
ProjectCommandPtr SaveFreeformLayout(uint64_t binId, std::wstring name);
// "Restore Freeform Layout" of exactly that name. None for an empty name.
ProjectCommandPtr RestoreFreeformLayout(uint64_t binId, std::wstring name);
// "Delete Freeform Layout"; the canvas stays. None for an empty name.
ProjectCommandPtr DeleteFreeformLayout(uint64_t binId, std::wstring name);

}  // namespace mt::project::commands
