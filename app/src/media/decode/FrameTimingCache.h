#pragma once

// Picture timing indexes built on a worker thread and kept in an LRU byte
// cache keyed by path, so the editor can step and snap the source viewer by
// real pictures. Each index carries the identity of the file it was built
// from; a request for a file that changed since replaces it. Failures are
// cached like successes (an index without pictures, with its message), so a
// failing file is not scanned again on every request.
//
// The newest request is served first. The worker starts with the first
// request and ends with the cache.
//
// Threads: the UI thread calls every member; the worker scans with no lock
// held. The cache's lock and the queue's lock are never held together.

#include "framework/platform/LruByteCache.h"
#include "media/decode/FrameTiming.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace mt::media {

class FrameTimingCache {
 public:
  using IndexPtr = std::shared_ptr<const FrameTimingIndex>;
  static constexpr uint64_t kDefaultBudgetBytes = 268435456;  // 256 MiB
  static constexpr int64_t kScanLimit = 4000000;

  FrameTimingCache();
  explicit FrameTimingCache(uint64_t budget_bytes);
  ~FrameTimingCache();
  FrameTimingCache(const FrameTimingCache&) = delete;
  FrameTimingCache& operator=(const FrameTimingCache&) = delete;

  void Request(const std::filesystem::path& path);
  IndexPtr Find(const std::filesystem::path& path);
  uint64_t Count() const;
  uint64_t ResidentBytes() const;
  uint64_t BudgetBytes() const;
  uint64_t Evictions() const;
  void SetBudgetBytes(uint64_t bytes);
  void Clear();
  // Scans run so far (for tests: cached files are not scanned again).
  uint64_t ScanCountForTest() const;
  // Waits until no request is pending or running; false after `limitMs`.
  bool WaitIdleForTest(int64_t limitMs);
  // Called on the worker just before each scan (tests hold the worker or
  // change the file there). Set before the first Request.
  void SetScanObserverForTest(std::function<void(const std::filesystem::path&)> observer);

  static FrameTimingStamp StampOf(const std::filesystem::path& path);

 private:
  void WorkerMain();

  zk::platform::LruByteCache<std::wstring, IndexPtr> cache_;
  mutable std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::condition_variable idle_cv_;
  std::unordered_set<std::wstring> pending_keys_;
  std::vector<std::filesystem::path> pending_paths_;
  std::thread worker_;
  bool stop_ = false;
  uint64_t scans_ = 0;
  std::function<void(const std::filesystem::path&)> scan_observer_;
};

}  // namespace mt::media
