#pragma once

// Probes media files on background threads. A caller queues a file under a
// serial of its own (and, when it refreshes an existing item, the item's id);
// workers answer from the probe cache when the queue has one and the entry is
// current, and otherwise probe the file (ProbeMedia) and store a successful
// result in the cache. The caller takes finished probes on the UI thread in
// its tick and drops work it no longer wants by serial.
//
// Owners size their queues: the application (imports, relinks, refreshes) 2
// workers and 4096 waiting requests with its probe cache; the media explorer
// 2 and 128 without a cache; the timeline's drag preview 1 and 64 without.
//
// Threads: Enqueue, TakeCompleted, CancelBefore, SetCache and the destructor
// on the owner's (UI) thread; probes on the workers, at utility priority.
// Failed probes are answered (the error text says why) but never cached.

#include "media/probe/MediaProbe.h"
#include "media/probe/MediaProbeCache.h"

#include "framework/platform/WorkQueue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace mt::media {

class MediaProbeQueue {
 public:
  struct Job {
    uint64_t serial = 0;
    std::filesystem::path path;
    uint64_t mediaId = 0;  // 0 for a new file
  };
  struct Completed {
    uint64_t serial = 0;
    MediaProbeResult result;
    bool fromCache = false;
    uint64_t mediaId = 0;
  };

  // Counts of 0 count as 1. Waiting requests are dropped at shutdown.
  MediaProbeQueue(uint64_t threads, uint64_t maxWaiting);
  // Drops waiting requests and untaken results, lets running probes finish
  // and joins the workers, then releases the cache.
  ~MediaProbeQueue();
  MediaProbeQueue(const MediaProbeQueue&) = delete;
  MediaProbeQueue& operator=(const MediaProbeQueue&) = delete;

  // False for an empty path, a serial below the cancel threshold, a full
  // queue (try again later) or a queue shut down.
  bool Enqueue(uint64_t serial, std::filesystem::path path, uint64_t mediaId);
  // Finished probes not yet taken, in the order they finished.
  std::vector<Completed> TakeCompleted();
  // Raises the cancel threshold to `serial`: waiting requests and untaken
  // results below it are dropped, and a running probe below it is dropped as
  // it finishes.
  void CancelBefore(uint64_t serial);

  // Later probes use `cache` (null: probe every file).
  void SetCache(std::shared_ptr<MediaProbeCache> cache);
  std::shared_ptr<MediaProbeCache> Cache() const;

 private:
  std::optional<Completed> Run(Job job);

  mutable std::mutex mutex_;
  std::shared_ptr<MediaProbeCache> cache_;
  // Last member: shut down before the cache pointer goes.
  zk::platform::WorkQueue<Job, Completed> work_;
};

}  // namespace mt::media
