#include "project/Bin.h"

#include <algorithm>
#include <unordered_set>

namespace mt::project {
namespace {

std::vector<uint64_t>& ListOf(Bin& bin, BinItemList list) {
  switch (list) {
    case BinItemList::Media:
      return bin.mediaIds;
    case BinItemList::Sequences:
      return bin.sequenceIds;
    case BinItemList::ChildBins:
      break;
  }
  return bin.childBinIds;
}

void EraseAll(std::vector<uint64_t>& ids, uint64_t id) {
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

FreeformItemPlacement AutomaticPlacement(uint64_t id, size_t n) {
  FreeformItemPlacement p;
  p.itemId = id;
  p.x = ClampFreeformCoordinate(static_cast<int64_t>(n % kFreeformColumns) * kFreeformCellWidth);
  p.y = ClampFreeformCoordinate(static_cast<int64_t>(n / kFreeformColumns) * kFreeformCellHeight);
  p.size = FreeformItemSize::Medium;
  return p;
}

}  // namespace

int32_t ClampFreeformCoordinate(int64_t value) noexcept {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -kFreeformCoordinateLimit, kFreeformCoordinateLimit));
}

int32_t SnapFreeformCoordinate(int32_t value) noexcept {
  const int64_t v = value;
  const int64_t magnitude = v < 0 ? -v : v;
  int64_t cells = magnitude / kFreeformGrid;
  if (2 * (magnitude % kFreeformGrid) >= kFreeformGrid) ++cells;
  const int64_t snapped = cells * kFreeformGrid;
  return ClampFreeformCoordinate(v < 0 ? -snapped : snapped);
}

void RebuildAutomaticIconOrder(Bin& bin) {
  bin.iconOrder.clear();
  bin.iconOrder.reserve(bin.childBinIds.size() + bin.sequenceIds.size() + bin.mediaIds.size());
  bin.iconOrder.insert(bin.iconOrder.end(), bin.childBinIds.begin(), bin.childBinIds.end());
  bin.iconOrder.insert(bin.iconOrder.end(), bin.sequenceIds.begin(), bin.sequenceIds.end());
  bin.iconOrder.insert(bin.iconOrder.end(), bin.mediaIds.begin(), bin.mediaIds.end());
}

void AddToFreeform(Bin& bin, uint64_t itemId) {
  const size_t items = bin.mediaIds.size() + bin.sequenceIds.size() + bin.childBinIds.size();
  if (bin.freeformItems.empty() && items >= 2) {
    EnsureCurrentFreeformItems(bin);
    return;
  }
  bin.freeformItems.push_back(AutomaticPlacement(itemId, bin.freeformItems.size()));
}

void EnsureCurrentFreeformItems(Bin& bin) {
  std::vector<uint64_t> current;
  if (!bin.iconOrder.empty()) {
    current = bin.iconOrder;
  } else {
    current.insert(current.end(), bin.childBinIds.begin(), bin.childBinIds.end());
    current.insert(current.end(), bin.sequenceIds.begin(), bin.sequenceIds.end());
    current.insert(current.end(), bin.mediaIds.begin(), bin.mediaIds.end());
  }
  const std::unordered_set<uint64_t> currentSet(current.begin(), current.end());
  auto& placements = bin.freeformItems;
  placements.erase(std::remove_if(placements.begin(), placements.end(),
                                  [&](const FreeformItemPlacement& p) { return !currentSet.count(p.itemId); }),
                   placements.end());
  std::unordered_set<uint64_t> placed;
  for (const auto& p : placements) placed.insert(p.itemId);
  size_t n = placements.size();
  for (uint64_t id : current) {
    if (!placed.insert(id).second) continue;
    placements.push_back(AutomaticPlacement(id, n));
    ++n;
  }
}

void RemoveFromIconOrder(Bin& bin, uint64_t itemId) {
  EraseAll(bin.iconOrder, itemId);
  if (!bin.manualIconOrder) RebuildAutomaticIconOrder(bin);
}

void RemoveFromFreeform(Bin& bin, uint64_t itemId) {
  auto drop = [itemId](std::vector<FreeformItemPlacement>& placements) {
    placements.erase(std::remove_if(placements.begin(), placements.end(),
                                    [itemId](const FreeformItemPlacement& p) { return p.itemId == itemId; }),
                     placements.end());
  };
  drop(bin.freeformItems);
  for (auto& layout : bin.freeformLayouts) drop(layout.items);
}

void PlaceInBin(Bin& bin, BinItemList list, uint64_t itemId) {
  ListOf(bin, list).push_back(itemId);
  if (bin.manualIconOrder) {
    bin.iconOrder.push_back(itemId);
  } else {
    RebuildAutomaticIconOrder(bin);
  }
  AddToFreeform(bin, itemId);
}

void TakeOutOfBin(Bin& bin, BinItemList list, uint64_t itemId) {
  EraseAll(ListOf(bin, list), itemId);
  RemoveFromIconOrder(bin, itemId);
  RemoveFromFreeform(bin, itemId);
}

bool BinListsItem(const Bin& bin, uint64_t itemId) noexcept {
  auto has = [itemId](const std::vector<uint64_t>& ids) {
    return std::find(ids.begin(), ids.end(), itemId) != ids.end();
  };
  return has(bin.mediaIds) || has(bin.sequenceIds) || has(bin.childBinIds);
}

}  // namespace mt::project
