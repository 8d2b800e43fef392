#include "project/commands/project/MediaRefresh.h"

#include <functional>
#include <string>
#include <utility>

#include "project/Project.h"

namespace mt::project::commands {
namespace {

bool Stale(const MediaItem& item, const std::optional<ExpectedMediaIdentity>& expected) {
  if (!expected) return false;
  return item.path.lexically_normal() != expected->path.lexically_normal() ||
         item.identityHigh != expected->identityHigh || item.identityLow != expected->identityLow ||
         item.fileSize != expected->fileSize || item.sourceWriteStamp != expected->sourceWriteStamp ||
         item.sourceChangeStamp != expected->sourceChangeStamp;
}

// A command applied once, without an undo entry: Revert does nothing and answers false.
class RefreshEdit : public ProjectCommand {
 public:
  RefreshEdit(std::wstring label, std::function<bool(Project&)> apply)
      : label_(std::move(label)), apply_(std::move(apply)) {}
  const std::wstring& Label() const override { return label_; }
  bool Apply(Project& project) override { return apply_(project); }
  bool Revert(Project&) override { return false; }

 private:
  std::wstring label_;
  std::function<bool(Project&)> apply_;
};

}  // namespace

ProjectCommandPtr RefreshMediaGeometry(std::vector<MediaGeometryUpdate> updates,
                                       std::shared_ptr<MediaRefreshResult> result) {
  if (updates.empty() && result == nullptr) return nullptr;
  return std::make_unique<RefreshEdit>(
      L"Update Media Properties", [updates = std::move(updates), result](Project& project) {
        if (result) *result = MediaRefreshResult{};
        uint64_t changed = 0;
        for (const MediaGeometryUpdate& u : updates) {
          const MediaItem* item = std::as_const(project).FindMedia(u.mediaId);
          if (item == nullptr || Stale(*item, u.expectedIdentity)) continue;
          if (project.SetMediaGeometry(u.mediaId, u.pixelAspect, u.fieldOrder, u.alphaMode, u.rotationDegrees, u.width,
                                       u.height)) {
            ++changed;
          }
        }
        if (result) result->changedCount = changed;
        return changed > 0;
      });
}

ProjectCommandPtr RefreshMediaAvailability(std::vector<MediaAvailabilityUpdate> updates,
                                           std::shared_ptr<MediaRefreshResult> result) {
  if (updates.empty() && result == nullptr) return nullptr;
  return std::make_unique<RefreshEdit>(L"Update Media Availability",
                                       [updates = std::move(updates), result](Project& project) {
                                         if (result) *result = MediaRefreshResult{};
                                         MediaRefreshResult counts;
                                         for (const MediaAvailabilityUpdate& u : updates) {
                                           const MediaItem* item = std::as_const(project).FindMedia(u.mediaId);
                                           if (item == nullptr || Stale(*item, u.expectedIdentity)) continue;
                                           const bool wasOffline = item->offline;
                                           if (!project.SetMediaOffline(u.mediaId, u.offline, u.reason)) continue;
                                           ++counts.changedCount;
                                           if (wasOffline && !u.offline) ++counts.cameOnlineCount;
                                         }
                                         if (result) *result = counts;
                                         return counts.changedCount > 0;
                                       });
}

ProjectCommandPtr RefreshMediaIdentity(MediaIdentityUpdate update) {
  if (update.mediaId == 0) return nullptr;
  return std::make_unique<RefreshEdit>(L"Update Media Identity", [u = std::move(update)](Project& project) {
    return project.SetMediaIdentity(u.mediaId, u.identityHigh, u.identityLow, u.fileSize, u.sourceWriteStamp,
                                    u.sourceChangeStamp, u.duration, u.sampleRate, u.channelCount);
  });
}

}  // namespace mt::project::commands
