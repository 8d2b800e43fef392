#include "project/commands/project/FreeformCommands.h"

#include <functional>
#include <memory>
#include <utility>

#include "project/Project.h"
#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {
namespace {

// A canvas edit: the operation's true is a change, its false a refusal.
ProjectCommandPtr CanvasEdit(std::wstring label, std::function<bool(Project&)> operation) {
  return std::make_unique<ProjectEdit>(
      std::move(label),
      [operation = std::move(operation)](Project& project, Refusal& why) {
        return operation(project) ? EditResult::Changed : Refuse(why, RefusalCode::Refused);
      },
      false);
}

}  // namespace

ProjectCommandPtr MoveFreeformItems(uint64_t binId, std::vector<uint64_t> itemIds, int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || itemIds.empty()) return nullptr;
  return CanvasEdit(L"Move Freeform Items", [binId, itemIds = std::move(itemIds), dx, dy](Project& project) {
    return project.MoveFreeformItems(binId, itemIds, dx, dy);
  });
}

ProjectCommandPtr SetFreeformItemSize(uint64_t binId, std::vector<uint64_t> itemIds, FreeformItemSize size) {
  if (itemIds.empty()) return nullptr;
  return CanvasEdit(L"Set Freeform Clip Size", [binId, itemIds = std::move(itemIds), size](Project& project) {
    return project.SetFreeformItemSize(binId, itemIds, size);
  });
}

ProjectCommandPtr AlignFreeformItemsToGrid(uint64_t binId, std::vector<uint64_t> itemIds) {
  return CanvasEdit(L"Align Freeform Items to Grid", [binId, itemIds = std::move(itemIds)](Project& project) {
    return project.AlignFreeformItemsToGrid(binId, itemIds);
  });
}

ProjectCommandPtr ResetFreeformItemsToGrid(uint64_t binId, std::vector<uint64_t> itemIds) {
  return CanvasEdit(L"Reset Freeform Items to Grid", [binId, itemIds = std::move(itemIds)](Project& project) {
    return project.ResetFreeformItemsToGrid(binId, itemIds);
  });
}

ProjectCommandPtr SaveFreeformLayout(uint64_t binId, std::wstring name) {
  if (name.empty()) return nullptr;
  return CanvasEdit(L"Save Freeform Layout", [binId, name = std::move(name)](Project& project) {
    return project.SaveFreeformLayout(binId, name);
  });
}

ProjectCommandPtr RestoreFreeformLayout(uint64_t binId, std::wstring name) {
  if (name.empty()) return nullptr;
  return CanvasEdit(L"Restore Freeform Layout", [binId, name = std::move(name)](Project& project) {
    return project.RestoreFreeformLayout(binId, name);
  });
}

ProjectCommandPtr DeleteFreeformLayout(uint64_t binId, std::wstring name) {
  if (name.empty()) return nullptr;
  return CanvasEdit(L"Delete Freeform Layout", [binId, name = std::move(name)](Project& project) {
    return project.DeleteFreeformLayout(binId, name);
  });
}

}  // namespace mt::project::commands
