#pragma once

// Probe results kept on disk, one small JSON file per media file, so that a
// file unchanged since it was last probed is not opened with FFmpeg again.
//
// Entries are keyed by the file's identity (device and inode), not its path:
// a file moved or renamed on the same volume is still found, and the hit then
// carries the new path and name. An entry is current while the file keeps
// its size and modification time and, at the recorded path, its status-change
// time. Anything else (a stale, unreadable or malformed entry) is a miss, and
// the entry is deleted so the next store writes a fresh one.
//
// Layout: <caches folder>/probes/<16 hex digits>.json, where the digits are a
// 64-bit FNV-1a of the identity (basis 0x14650fb0739d0383; the device number's
// 8 bytes least significant first, then each character of the inode text).
// The file: kind "zoa-media-probe-cache-entry", version 6, the identity it was
// stored for and the media item's probed fields.
//
// The folder is held under a byte budget: once after each Configure, and
// after a store that takes the totals past the budget, the folder is counted
// again and files are deleted oldest modification time first until it fits. Every hit touches its entry, so the order is least recently
// used first.
//
// Off (every lookup a miss, every store refused) until Configure gives a
// caches folder and a budget above 0.
//
// Threads: Lookup and Store from the probe queue's workers; Configure,
// GetStats, BeginClear and EndClear from the UI thread; ClearOwned from a
// clearing thread; a recount after Configure on the cache's own maintenance
// worker. One mutex is held for the whole of each operation. While a clear
// runs (between BeginClear and EndClear) lookups and stores are refused at
// once without touching the disk.
//
// Failures: every operation answers with its flag or byte count; errors while
// touching, trimming or scanning single entries are ignored.

#include "media/probe/MediaProbe.h"

#include "framework/platform/WorkQueue.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

namespace mt::media {

class MediaProbeCache {
 public:
  struct Stats {
    uint64_t hits = 0;       // lookups answered from an entry
    uint64_t misses = 0;     // lookups not answered
    uint64_t stores = 0;     // entries written
    uint64_t evictions = 0;  // files deleted by trimming
    uint64_t bytes = 0;      // current totals of the folder
    uint64_t entries = 0;
  };

  // `beforeWrite` (may be empty) runs before every entry write.
  explicit MediaProbeCache(std::function<void()> beforeWrite = {});
  // Stops the maintenance worker (a waiting recount is dropped).
  ~MediaProbeCache();
  MediaProbeCache(const MediaProbeCache&) = delete;
  MediaProbeCache& operator=(const MediaProbeCache&) = delete;

  // Entries go to `cachesFolder`/probes (an empty caches folder turns the
  // cache off), held under `budgetBytes` (0 turns it off). The recount and
  // trim for the new setting runs on the maintenance worker, or inside the
  // first lookup or store that comes before it.
  void Configure(const std::filesystem::path& cachesFolder, uint64_t budgetBytes);

  // True when `out` was filled from a current entry for `file`: the media
  // item's probed fields with the current path, name and stamps. `out` is
  // left alone on a miss.
  bool Lookup(const std::filesystem::path& file, MediaProbeResult* out);

  // True when an entry was written; false for a result with an error text,
  // a cache that is off or clearing, or a file whose identity cannot be read.
  bool Store(const std::filesystem::path& file, const MediaProbeResult& result);

  // Deletes the cache's own folder with everything in it and makes it again.
  // `cachesFolder` names it (its "probes" folder must be this cache's own);
  // empty means the own folder. A folder that is not the cache's own is
  // refused (false) and left alone: a caller's mistake must not delete
  // another folder.
  bool Clear(const std::filesystem::path& cachesFolder);

  void BeginClear();
  void EndClear();
  // Deletes the own folder's ".json" files, asking `cancel` before each
  // deletion; returns the bytes deleted.
  uint64_t ClearOwned(const std::function<bool()>& cancel);

  Stats GetStats() const;

  // The folder entries live in (empty while off).
  std::filesystem::path Folder() const;

 private:
  struct MaintenanceJob {
    uint64_t generation = 0;
  };

  void MaintainLocked();
  void RecountAndTrimLocked();
  bool RemoveEntryLocked(const std::filesystem::path& path);

  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  uint64_t budget_ = 0;
  Stats stats_;
  uint64_t generation_ = 0;
  uint64_t maintainedGeneration_ = 0;
  std::atomic<bool> clearing_{false};
  std::function<void()> beforeWrite_;
  // Last member: its worker is joined before the state above goes.
  zk::platform::WorkQueue<MaintenanceJob, bool> maintenance_;
};

}  // namespace mt::media
