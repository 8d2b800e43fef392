#include "media/probe/MediaProbeQueue.h"

#include <utility>

namespace mt::media {

MediaProbeQueue::MediaProbeQueue(uint64_t threads, uint64_t maxWaiting)
    : work_({.threads = threads == 0 ? 1 : threads,
             .maxPending = maxWaiting == 0 ? 1 : maxWaiting,
             .latestOnly = false,
             .runPendingOnShutdown = false},
            [this](Job job, uint64_t) { return Run(std::move(job)); }) {}

MediaProbeQueue::~MediaProbeQueue() {
  work_.Shutdown();
}

bool MediaProbeQueue::Enqueue(uint64_t serial, std::filesystem::path path, uint64_t mediaId) {
  if (path.empty()) return false;
  return work_.Enqueue(Job{serial, std::move(path), mediaId}, serial);
}

std::vector<MediaProbeQueue::Completed> MediaProbeQueue::TakeCompleted() {
  return work_.TakeCompleted();
}

void MediaProbeQueue::CancelBefore(uint64_t serial) {
  work_.CancelBefore(serial);
}

void MediaProbeQueue::SetCache(std::shared_ptr<MediaProbeCache> cache) {
  std::lock_guard lock(mutex_);
  cache_ = std::move(cache);
}

std::shared_ptr<MediaProbeCache> MediaProbeQueue::Cache() const {
  std::lock_guard lock(mutex_);
  return cache_;
}

std::optional<MediaProbeQueue::Completed> MediaProbeQueue::Run(Job job) {
  const std::shared_ptr<MediaProbeCache> cache = Cache();
  Completed done;
  done.serial = job.serial;
  done.mediaId = job.mediaId;
  if (cache && cache->Lookup(job.path, &done.result)) {
    done.fromCache = true;
    return done;
  }
  done.result = ProbeMedia(job.path);
  if (cache && done.result.error.empty()) cache->Store(job.path, done.result);
  return done;
}

}  // namespace mt::media
