#pragma once
// A bin: one folder of the project browser.
//
// Every media item and sequence lies in exactly one bin and every bin but the root in
// exactly one parent bin. A bin orders its items for the list and grid views
// (`iconOrder`, rebuilt automatically unless the user chose it), places them on a free
// canvas (`freeformItems`) and keeps named snapshots of that canvas (`freeformLayouts`).
// An "item" of a bin is any id in its `mediaIds`, `sequenceIds` or `childBinIds`.
//
// The routines below change only the bin they are given and never set the project's
// modified mark; the project operations that call them do that.

#include <cstdint>
#include <string>
#include <vector>

namespace mt::project {

// Size of an item on the freeform canvas (file tokens "small", "medium", "large").
enum class FreeformItemSize : int32_t { Small = 0, Medium = 1, Large = 2 };

// Where one item sits on the freeform canvas, in canvas units.
struct FreeformItemPlacement {
  uint64_t itemId = 0;  // media item, sequence or child bin id
  int32_t x = 0;        // always within -kFreeformCoordinateLimit .. kFreeformCoordinateLimit
  int32_t y = 0;
  FreeformItemSize size = FreeformItemSize::Medium;

  friend bool operator==(const FreeformItemPlacement&, const FreeformItemPlacement&) = default;
};

// A named snapshot of a bin's canvas.
struct FreeformLayout {
  std::wstring name;
  std::vector<FreeformItemPlacement> items;

  friend bool operator==(const FreeformLayout&, const FreeformLayout&) = default;
};

struct Bin {
  uint64_t id = 0;                 // project-wide id
  std::wstring name;               // display name
  uint64_t parentId = 0;           // 0 only for the root bin
  std::vector<uint64_t> mediaIds;  // in arrival order
  std::vector<uint64_t> sequenceIds;
  std::vector<uint64_t> childBinIds;
  std::vector<uint64_t> iconOrder;  // display order of all items
  bool manualIconOrder = false;     // false: iconOrder is rebuilt automatically
  std::vector<FreeformItemPlacement> freeformItems;
  std::vector<FreeformLayout> freeformLayouts;
  std::wstring activeFreeformLayout;  // layout last saved or restored; empty = none

  friend bool operator==(const Bin&, const Bin&) = default;
};

// Freeform canvas constants, in canvas units.
inline constexpr int32_t kFreeformCellWidth = 184;  // automatic placement cell
inline constexpr int32_t kFreeformCellHeight = 136;
inline constexpr int32_t kFreeformColumns = 5;  // automatic cells per row
inline constexpr int32_t kFreeformGrid = 16;    // snapping grid
inline constexpr int32_t kFreeformCoordinateLimit = 100000;

// Clamps a canvas coordinate to -kFreeformCoordinateLimit .. kFreeformCoordinateLimit.
int32_t ClampFreeformCoordinate(int64_t value) noexcept;
// Nearest multiple of the grid (halves away from zero), then clamped.
int32_t SnapFreeformCoordinate(int32_t value) noexcept;

// Which of a bin's three item lists an id belongs to.
enum class BinItemList { Media, Sequences, ChildBins };

// iconOrder becomes childBinIds, then sequenceIds, then mediaIds.
void RebuildAutomaticIconOrder(Bin& bin);
// Gives an item (already listed by the bin) its place on the canvas: the next automatic
// cell, or, for a canvas that was never laid out and now holds two or more items, lays
// out every item.
void AddToFreeform(Bin& bin, uint64_t itemId);
// Brings the placements in line with the bin's items without moving any placed item:
// drops placements of ids the bin no longer lists and places new items in the next cells.
void EnsureCurrentFreeformItems(Bin& bin);
// Removes the id from iconOrder (and rebuilds it when automatic).
void RemoveFromIconOrder(Bin& bin, uint64_t itemId);
// Removes the id's placements from the canvas and from every saved layout.
void RemoveFromFreeform(Bin& bin, uint64_t itemId);

// Appends the id to the list, to the icon order (manual) or rebuilds it (automatic),
// then places it on the canvas.
void PlaceInBin(Bin& bin, BinItemList list, uint64_t itemId);
// Removes every occurrence of the id from the list and the icon order, rebuilds an
// automatic icon order and removes its canvas placements.
void TakeOutOfBin(Bin& bin, BinItemList list, uint64_t itemId);

// True when the id is one of the bin's media, sequence or child bin ids.
bool BinListsItem(const Bin& bin, uint64_t itemId) noexcept;

}  // namespace mt::project
