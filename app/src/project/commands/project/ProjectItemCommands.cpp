#include "project/commands/project/ProjectItemCommands.h"

#include <cwctype>
#include <memory>
#include <utility>

#include "project/edit/PreparedProjectEdit.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {
namespace {

ProjectCommandPtr Edit(std::wstring label, bool affectsDerivedOutput, ProjectEdit::ExplainedEditFunction edit) {
  return std::make_unique<ProjectEdit>(std::move(label), std::move(edit), affectsDerivedOutput);
}

EditResult ChangedOrRefused(bool changed, Refusal& why) {
  return changed ? EditResult::Changed : Refuse(why, RefusalCode::Refused);
}

// The bin `binId`, or the root bin (the first) for 0; null when there is none.
const Bin* BinOrRoot(const Project& project, uint64_t binId) {
  if (binId != 0) return project.FindBin(binId);
  return project.Bins().empty() ? nullptr : &project.Bins().front();
}

// Whether `binId` is `targetId` or one of its ancestors.
bool IsSelfOrAncestor(const Project& project, uint64_t binId, uint64_t targetId) {
  for (const Bin* bin = project.FindBin(targetId); bin != nullptr; bin = project.FindBin(bin->parentId)) {
    if (bin->id == binId) return true;
    if (bin->parentId == 0 || bin->parentId == bin->id) break;
  }
  return false;
}

}  // namespace

std::wstring CleanProjectItemName(std::wstring_view name) {
  const auto space = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  size_t first = 0;
  size_t last = name.size();
  while (first < last && space(name[first])) ++first;
  while (last > first && space(name[last - 1])) --last;
  return std::wstring(name.substr(first, last - first));
}

ProjectCommandPtr AddMedia(std::vector<MediaItem> items, uint64_t binId) {
  if (items.empty()) return nullptr;
  bool fonts = false;
  for (const MediaItem& item : items) fonts = fonts || !item.fontFamilies.empty();
  return Edit(L"Import Media", fonts, [items = std::move(items), binId](Project& project, Refusal& why) {
    const Bin* bin = BinOrRoot(project, binId);
    if (bin == nullptr) return Refuse(why, RefusalCode::Refused);
    const uint64_t target = bin->id;
    bool added = false;
    for (const MediaItem& item : items) {
      if (std::as_const(project).FindMediaByPath(item.path) != nullptr) continue;
      added = project.AddMedia(item, target) != nullptr || added;
    }
    return ChangedOrRefused(added, why);
  });
}

ProjectCommandPtr CommitPreparedProject(std::wstring label, Project preparedFrom, Project prepared) {
  if (label.empty() || !prepared.CheckInvariants()) return nullptr;
  return std::make_unique<PreparedProjectEdit>(std::move(label), std::move(preparedFrom), std::move(prepared));
}

ProjectCommandPtr RemoveProjectItems(std::vector<uint64_t> mediaIds, std::vector<uint64_t> sequenceIds,
                                     std::vector<uint64_t> binIds) {
  const size_t named = mediaIds.size() + sequenceIds.size() + binIds.size();
  if (named == 0) return nullptr;
  return Edit(named > 1 ? L"Delete Project Items" : L"Delete Project Item", true,
              [mediaIds = std::move(mediaIds), sequenceIds = std::move(sequenceIds), binIds = std::move(binIds)](
                  Project& project, Refusal& why) {
                return ChangedOrRefused(project.RemoveProjectItems(mediaIds, sequenceIds, binIds), why);
              });
}

ProjectCommandPtr RemoveMedia(std::vector<uint64_t> mediaIds) {
  return RemoveProjectItems(std::move(mediaIds), {}, {});
}

ProjectCommandPtr CreateBin(uint64_t parentBinId, std::wstring name) {
  std::wstring cleaned = CleanProjectItemName(name);
  if (cleaned.empty()) return nullptr;
  return Edit(L"New Folder", false, [parentBinId, cleaned = std::move(cleaned)](Project& project, Refusal& why) {
    const Bin* parent = BinOrRoot(project, parentBinId);
    if (parent == nullptr) return Refuse(why, RefusalCode::Refused);
    return ChangedOrRefused(project.AddBin(cleaned, parent->id) != nullptr, why);
  });
}

ProjectCommandPtr RenameBin(uint64_t binId, std::wstring name) {
  std::wstring cleaned = CleanProjectItemName(name);
  if (cleaned.empty()) return nullptr;
  return Edit(L"Rename Folder", false, [binId, cleaned = std::move(cleaned)](Project& project, Refusal& why) {
    return ChangedOrRefused(project.RenameBin(binId, cleaned), why);
  });
}

ProjectCommandPtr MoveProjectItems(std::vector<uint64_t> mediaIds, std::vector<uint64_t> sequenceIds,
                                   std::vector<uint64_t> binIds, uint64_t targetBinId) {
  if (mediaIds.empty() && sequenceIds.empty() && binIds.empty()) return nullptr;
  return Edit(L"Move Project Items", false,
              [mediaIds = std::move(mediaIds), sequenceIds = std::move(sequenceIds), binIds = std::move(binIds),
               targetBinId](Project& project, Refusal& why) {
                const Project& read = project;
                if (read.FindBin(targetBinId) == nullptr) return Refuse(why, RefusalCode::Refused);
                for (uint64_t id : mediaIds) {
                  if (read.FindMedia(id) == nullptr) return Refuse(why, RefusalCode::Refused, MediaRef(id));
                }
                for (uint64_t id : sequenceIds) {
                  if (read.FindSequence(id) == nullptr)
                    return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(id));
                }
                const uint64_t root = read.Bins().empty() ? 0 : read.Bins().front().id;
                for (uint64_t id : binIds) {
                  // A bin cannot go into itself or anything below it.
                  if (read.FindBin(id) == nullptr || id == root || IsSelfOrAncestor(read, id, targetBinId)) {
                    return Refuse(why, RefusalCode::Refused);
                  }
                }
                bool moved = false;
                for (uint64_t id : mediaIds) moved = project.MoveMediaToBin(id, targetBinId) || moved;
                for (uint64_t id : sequenceIds) moved = project.MoveSequenceToBin(id, targetBinId) || moved;
                for (uint64_t id : binIds) moved = project.MoveBinToBin(id, targetBinId) || moved;
                return moved ? EditResult::Changed : EditResult::Unchanged;
              });
}

ProjectCommandPtr ReorderProjectItems(uint64_t binId, std::vector<uint64_t> itemIds, uint64_t beforeId) {
  if (itemIds.empty()) return nullptr;
  return Edit(L"Reorder Project Items", false,
              [binId, itemIds = std::move(itemIds), beforeId](Project& project, Refusal& why) {
                return ChangedOrRefused(project.ReorderBinItems(binId, itemIds, beforeId), why);
              });
}

}  // namespace mt::project::commands
