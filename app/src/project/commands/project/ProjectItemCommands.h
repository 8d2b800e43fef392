#pragma once
// The undoable commands that change the project's item tree: import media into a bin,
// commit a prepared whole-project replacement, delete media items, sequences and bins
// (folders), create and rename bins, move items between bins and reorder one bin.
//
// Factories answer no command for a request that is empty or invalid on its face (see
// each); callers then push nothing. Everything else is a project edit: a refused edit
// (a missing bin, a move into the item's own subtree, a removal the project refuses)
// leaves the project exactly as it was and adds no undo step. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// The name without leading and trailing white space (iswspace); inner spaces stay.
std::wstring CleanProjectItemName(std::wstring_view name);

// "Import Media" into bin `binId` (0 = the root bin). Items whose path the project
// already has are skipped; refused when every one is. Affects derived output when an
// item is a font file (its font families become available). None for an empty list.
ProjectCommandPtr AddMedia(std::vector<MediaItem> items, uint64_t binId);
// Installs `prepared`, a project made off the stack from `preparedFrom` (a copy of the
// live project taken before preparing), as one undoable step labelled `label`. It
// refuses at apply when the live project is no longer `preparedFrom`: prepare again.
// None for an empty label or a prepared project that breaks the invariants.
ProjectCommandPtr CommitPreparedProject(std::wstring label, Project preparedFrom, Project prepared);
// "Delete Project Item" for one id in all, else "Delete Project Items". Removes what the
// ids name (bins with everything filed below them) and the clips that use it; refused
// when nothing named exists, when every sequence would go, or when an affected clip lies
// on a locked track. None when all lists are empty.
ProjectCommandPtr RemoveProjectItems(std::vector<uint64_t> mediaIds, std::vector<uint64_t> sequenceIds,
                                     std::vector<uint64_t> binIds);
ProjectCommandPtr RemoveMedia(std::vector<uint64_t> mediaIds);
// "New Folder" under `parentBinId` (0 = the root bin). None when the cleaned name is empty.
ProjectCommandPtr CreateBin(uint64_t parentBinId, std::wstring name);
// "Rename Folder"; refused for a missing bin and for the name it already has. None when
// the cleaned name is empty.
ProjectCommandPtr RenameBin(uint64_t binId, std::wstring name);
// "Move Project Items" into `targetBinId`. Checked whole first: refused, moving nothing,
// for a missing target or item, the root bin, the target itself or one of its
// ancestors. Nothing to do when everything already is in the target.
ProjectCommandPtr MoveProjectItems(std::vector<uint64_t> mediaIds, std::vector<uint64_t> sequenceIds,
                                   std::vector<uint64_t> binIds, uint64_t targetBinId);
// "Reorder Project Items": the ids, as one run in the given order, before `beforeId` (0
// = at the end) in the bin's icon order, which becomes manual. Refused when the order
// would not change or a rule is broken (Project::ReorderBinItems). None for no ids.
//   a b c d  -- {b, c} before a -->  b c a d
ProjectCommandPtr ReorderProjectItems(uint64_t binId, std::vector<uint64_t> itemIds, uint64_t beforeId);

}  // namespace mt::project::commands
