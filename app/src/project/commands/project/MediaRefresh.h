#pragma once
// Commands that bring what the media prober and the file watcher found into the
// project: picture geometry, availability and file identity. They carry only the new
// values, keep no copy of the old ones and cannot be reverted: the editor applies them
// once as operational commands, without an undo entry. The geometry and availability
// refreshes count what they changed in a record the caller shares, for its status and
// log texts. UI thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/Time.h"
#include "project/MediaItem.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// Zeroed at the start of every apply.
struct MediaRefreshResult {
  uint64_t changedCount = 0;     // media items changed
  uint64_t cameOnlineCount = 0;  // items an availability refresh brought back online
};

// The file facts an update was computed from. An update whose item now differs in any
// of them is stale (the file changed after the probe) and is skipped.
struct ExpectedMediaIdentity {
  std::filesystem::path path;
  uint64_t identityHigh = 0, identityLow = 0;
  uint64_t fileSize = 0;
  int64_t sourceWriteStamp = 0, sourceChangeStamp = 0;
};

struct MediaGeometryUpdate {
  uint64_t mediaId = 0;
  zk::Rational pixelAspect{1, 1};
  MediaFieldOrder fieldOrder = MediaFieldOrder::Progressive;
  MediaAlphaMode alphaMode = MediaAlphaMode::Straight;
  int32_t rotationDegrees = 0;
  int32_t width = 0, height = 0;
  std::optional<ExpectedMediaIdentity> expectedIdentity;
};

struct MediaAvailabilityUpdate {
  uint64_t mediaId = 0;
  bool offline = false;
  MediaOfflineReason reason = MediaOfflineReason::None;
  std::optional<ExpectedMediaIdentity> expectedIdentity;
};

struct MediaIdentityUpdate {
  uint64_t mediaId = 0;
  uint64_t identityHigh = 0, identityLow = 0;
  uint64_t fileSize = 0;
  int64_t sourceWriteStamp = 0, sourceChangeStamp = 0;
  int64_t duration = 0;                      // ticks
  int32_t sampleRate = 0, channelCount = 0;  // kept when 0 or less
};

// "Update Media Properties". None when there are no updates and no result record.
ProjectCommandPtr RefreshMediaGeometry(std::vector<MediaGeometryUpdate> updates,
                                       std::shared_ptr<MediaRefreshResult> result);
// "Update Media Availability". None when there are no updates and no result record.
ProjectCommandPtr RefreshMediaAvailability(std::vector<MediaAvailabilityUpdate> updates,
                                           std::shared_ptr<MediaRefreshResult> result);
// "Update Media Identity": also brings the item back online. None for media id 0.
ProjectCommandPtr RefreshMediaIdentity(MediaIdentityUpdate update);

}  // namespace mt::project::commands
