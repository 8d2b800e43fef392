// The project's operations on bins: creating, renaming and moving bins and their items,
// the icon order, and the freeform canvas with its named layouts.

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <unordered_set>

#include "project/Project.h"

namespace mt::project {
namespace {

bool HasRepeat(const std::vector<uint64_t>& ids) {
  std::unordered_set<uint64_t> seen;
  for (uint64_t id : ids) {
    if (!seen.insert(id).second) return true;
  }
  return false;
}

bool Contains(const std::vector<uint64_t>& ids, uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

Bin* FindIn(std::vector<Bin>& bins, uint64_t id) {
  for (Bin& bin : bins) {
    if (bin.id == id) return &bin;
  }
  return nullptr;
}

const Bin* FindIn(const std::vector<Bin>& bins, uint64_t id) {
  for (const Bin& bin : bins) {
    if (bin.id == id) return &bin;
  }
  return nullptr;
}

std::wstring Trim(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::iswspace(static_cast<wint_t>(text[begin]))) ++begin;
  while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::vector<uint64_t> PlacementIds(const Bin& bin) {
  std::vector<uint64_t> ids;
  ids.reserve(bin.freeformItems.size());
  for (const auto& p : bin.freeformItems) ids.push_back(p.itemId);
  return ids;
}

// Every id has a placement in the bin. Checked before anything changes, so that a request
// naming an unplaced id changes nothing rather than part of the canvas.
bool AllPlaced(const Bin& bin, const std::vector<uint64_t>& ids) {
  std::unordered_set<uint64_t> placed;
  for (const auto& p : bin.freeformItems) placed.insert(p.itemId);
  for (uint64_t id : ids) {
    if (!placed.count(id)) return false;
  }
  return true;
}

}  // namespace

const Bin* Project::FindBin(uint64_t id) const noexcept {
  return FindIn(std::as_const(*data_->bins), id);
}

Bin* Project::FindBin(uint64_t id) {
  EnsureUniqueBins();
  return FindIn(*data_->bins, id);
}

Bin* Project::AddBin(std::wstring name, uint64_t parentId) {
  EnsureUniqueBins();
  const uint64_t id = AllocateId();  // a bin never keeps an id given from outside
  if (id == 0) return nullptr;
  Bin* parent = BinOrRoot(parentId);
  Bin bin;
  bin.id = id;
  bin.name = std::move(name);
  bin.parentId = parent ? parent->id : 0;
  if (parent) PlaceInBin(*parent, BinItemList::ChildBins, id);
  data_->bins->push_back(std::move(bin));  // may reallocate: `parent` is not used after this
  SetModifiedMark();
  return &data_->bins->back();
}

bool Project::RenameBin(uint64_t id, const std::wstring& name) {
  if (name.empty()) return false;
  EnsureUniqueBins();
  Bin* bin = FindIn(*data_->bins, id);
  if (!bin || bin->name == name) return false;
  bin->name = name;
  SetModifiedMark();
  return true;
}

bool Project::MoveMediaToBin(uint64_t mediaId, uint64_t binId) {
  if (!std::as_const(*this).FindMedia(mediaId) || !FindBin(binId)) return false;
  Bin* target = FindIn(*data_->bins, binId);  // the bins are detached now
  if (Contains(target->mediaIds, mediaId)) return false;
  for (Bin& bin : *data_->bins) TakeOutOfBin(bin, BinItemList::Media, mediaId);
  PlaceInBin(*target, BinItemList::Media, mediaId);
  SetModifiedMark();
  return true;
}

bool Project::MoveSequenceToBin(uint64_t sequenceId, uint64_t binId) {
  if (!std::as_const(*this).FindSequence(sequenceId) || !FindBin(binId)) return false;
  Bin* target = FindIn(*data_->bins, binId);
  if (Contains(target->sequenceIds, sequenceId)) return false;
  for (Bin& bin : *data_->bins) TakeOutOfBin(bin, BinItemList::Sequences, sequenceId);
  PlaceInBin(*target, BinItemList::Sequences, sequenceId);
  SetModifiedMark();
  return true;
}

bool Project::MoveBinToBin(uint64_t binId, uint64_t targetId) {
  const auto& constBins = *data_->bins;
  if (constBins.empty() || binId == targetId || binId == constBins.front().id) return false;
  EnsureUniqueBins();
  auto& bins = *data_->bins;
  Bin* moved = FindIn(bins, binId);
  Bin* target = FindIn(bins, targetId);
  if (!moved || !target) return false;

  // Walk up from the target; meeting the moved bin means the target lies inside it.
  // The walk is bounded by the number of bins so that a damaged parent chain ends.
  uint64_t walk = targetId;
  for (size_t steps = 0; walk != 0 && steps <= bins.size(); ++steps) {
    if (walk == binId) return false;
    const Bin* bin = FindIn(bins, walk);
    if (!bin) break;
    walk = bin->parentId;
  }
  if (moved->parentId == targetId) return false;

  if (Bin* parent = FindIn(bins, moved->parentId)) {
    parent->childBinIds.erase(std::remove(parent->childBinIds.begin(), parent->childBinIds.end(), binId),
                              parent->childBinIds.end());
    RemoveFromIconOrder(*parent, binId);
    RemoveFromFreeform(*parent, binId);
  }
  PlaceInBin(*target, BinItemList::ChildBins, binId);
  moved->parentId = targetId;
  SetModifiedMark();
  return true;
}

bool Project::ReorderBinItems(uint64_t binId, const std::vector<uint64_t>& ids, uint64_t anchorId) {
  if (ids.empty()) return false;
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  if (bin->iconOrder.empty()) RebuildAutomaticIconOrder(*bin);
  if (HasRepeat(ids)) return false;
  for (uint64_t id : ids) {
    if (!Contains(bin->iconOrder, id)) return false;
  }
  if (anchorId != 0 && (!Contains(bin->iconOrder, anchorId) || Contains(ids, anchorId))) return false;

  const std::unordered_set<uint64_t> moving(ids.begin(), ids.end());
  std::vector<uint64_t> block;
  std::vector<uint64_t> rest;
  for (uint64_t id : bin->iconOrder) (moving.count(id) ? block : rest).push_back(id);
  auto at = anchorId == 0 ? rest.end() : std::find(rest.begin(), rest.end(), anchorId);
  rest.insert(at, block.begin(), block.end());
  if (rest == bin->iconOrder) return false;
  bin->iconOrder = std::move(rest);
  bin->manualIconOrder = true;
  SetModifiedMark();
  return true;
}

bool Project::MoveFreeformItems(uint64_t binId, const std::vector<uint64_t>& ids, int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || ids.empty()) return false;
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  EnsureCurrentFreeformItems(*bin);
  if (HasRepeat(ids) || !AllPlaced(*bin, ids)) return false;
  const std::unordered_set<uint64_t> moving(ids.begin(), ids.end());
  std::vector<FreeformItemPlacement> kept;
  std::vector<FreeformItemPlacement> moved;
  for (const auto& p : bin->freeformItems) (moving.count(p.itemId) ? moved : kept).push_back(p);
  for (auto& p : moved) {
    p.x = ClampFreeformCoordinate(static_cast<int64_t>(p.x) + dx);
    p.y = ClampFreeformCoordinate(static_cast<int64_t>(p.y) + dy);
    kept.push_back(p);
  }
  bin->freeformItems = std::move(kept);
  SetModifiedMark();
  return true;
}

bool Project::SetFreeformItemSize(uint64_t binId, const std::vector<uint64_t>& ids, FreeformItemSize size) {
  if (ids.empty()) return false;
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  EnsureCurrentFreeformItems(*bin);
  if (HasRepeat(ids) || !AllPlaced(*bin, ids)) return false;
  const std::unordered_set<uint64_t> chosen(ids.begin(), ids.end());
  bool changed = false;
  for (auto& p : bin->freeformItems) {
    if (!chosen.count(p.itemId)) continue;
    if (p.size != size) {
      p.size = size;
      changed = true;
    }
  }
  if (!changed) return false;
  SetModifiedMark();
  return true;
}

bool Project::AlignFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& requested) {
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  EnsureCurrentFreeformItems(*bin);
  const std::vector<uint64_t> ids = requested.empty() ? PlacementIds(*bin) : requested;
  if (HasRepeat(ids) || !AllPlaced(*bin, ids)) return false;
  const std::unordered_set<uint64_t> chosen(ids.begin(), ids.end());
  bool changed = false;
  for (auto& p : bin->freeformItems) {
    if (!chosen.count(p.itemId)) continue;
    const int32_t x = SnapFreeformCoordinate(p.x);
    const int32_t y = SnapFreeformCoordinate(p.y);
    changed = changed || x != p.x || y != p.y;
    p.x = x;
    p.y = y;
  }
  if (!changed) return false;
  SetModifiedMark();
  return true;
}

bool Project::ResetFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& requested) {
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  EnsureCurrentFreeformItems(*bin);
  std::vector<uint64_t> ids = requested;
  int32_t originX = 0;
  int32_t originY = 0;
  if (!ids.empty()) {
    const std::unordered_set<uint64_t> chosen(ids.begin(), ids.end());
    originX = kFreeformCoordinateLimit;
    originY = kFreeformCoordinateLimit;
    for (const auto& p : bin->freeformItems) {
      if (!chosen.count(p.itemId)) continue;
      originX = std::min(originX, p.x);
      originY = std::min(originY, p.y);
    }
    originX = SnapFreeformCoordinate(originX);
    originY = SnapFreeformCoordinate(originY);
  } else {
    ids = PlacementIds(*bin);
  }
  if (HasRepeat(ids) || !AllPlaced(*bin, ids)) return false;
  const int64_t columns =
      std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(ids.size())))));
  const std::unordered_set<uint64_t> chosen(ids.begin(), ids.end());
  int64_t k = 0;
  bool changed = false;
  for (auto& p : bin->freeformItems) {
    if (!chosen.count(p.itemId)) continue;
    const int32_t x = ClampFreeformCoordinate(originX + (k % columns) * kFreeformCellWidth);
    const int32_t y = ClampFreeformCoordinate(originY + (k / columns) * kFreeformCellHeight);
    changed = changed || x != p.x || y != p.y;
    p.x = x;
    p.y = y;
    ++k;
  }
  if (!changed) return false;
  SetModifiedMark();
  return true;
}

bool Project::SaveFreeformLayout(uint64_t binId, const std::wstring& name) {
  const std::wstring trimmed = Trim(name);
  if (trimmed.empty()) return false;
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  EnsureCurrentFreeformItems(*bin);
  auto existing = std::find_if(bin->freeformLayouts.begin(), bin->freeformLayouts.end(),
                               [&](const FreeformLayout& l) { return l.name == trimmed; });
  if (existing != bin->freeformLayouts.end()) {
    if (existing->items == bin->freeformItems && bin->activeFreeformLayout == trimmed) return false;
    existing->items = bin->freeformItems;
  } else {
    bin->freeformLayouts.push_back(FreeformLayout{trimmed, bin->freeformItems});
  }
  bin->activeFreeformLayout = trimmed;
  SetModifiedMark();
  return true;
}

bool Project::RestoreFreeformLayout(uint64_t binId, const std::wstring& name) {
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  EnsureCurrentFreeformItems(*bin);
  const auto layout = std::find_if(bin->freeformLayouts.begin(), bin->freeformLayouts.end(),
                                   [&](const FreeformLayout& l) { return l.name == name; });
  if (layout == bin->freeformLayouts.end()) return false;

  std::unordered_set<uint64_t> current;
  for (const auto& p : bin->freeformItems) current.insert(p.itemId);
  std::vector<FreeformItemPlacement> placements;
  std::unordered_set<uint64_t> restored;
  for (const auto& p : layout->items) {
    if (current.count(p.itemId) && restored.insert(p.itemId).second) placements.push_back(p);
  }
  for (const auto& p : bin->freeformItems) {
    if (!restored.count(p.itemId)) placements.push_back(p);
  }
  if (bin->activeFreeformLayout == name && placements == bin->freeformItems) return false;
  bin->freeformItems = std::move(placements);
  bin->activeFreeformLayout = name;
  SetModifiedMark();
  return true;
}

bool Project::DeleteFreeformLayout(uint64_t binId, const std::wstring& name) {
  Bin* bin = FindBin(binId);
  if (!bin) return false;
  auto& layouts = bin->freeformLayouts;
  const size_t before = layouts.size();
  layouts.erase(std::remove_if(layouts.begin(), layouts.end(), [&](const FreeformLayout& l) { return l.name == name; }),
                layouts.end());
  if (layouts.size() == before) return false;
  if (bin->activeFreeformLayout == name) bin->activeFreeformLayout.clear();
  SetModifiedMark();
  return true;
}

}  // namespace mt::project
