#pragma once

// Whole media files held in RAM so that playback does not re-read the disk.
// A worker warms a file ahead of use; the decoders ask for the RAM copy when
// they open the file and read from memory when they get one. Copies are keyed
// by path and file identity, so a file changed on disk is never served stale.
//
// A lease keeps the bytes of a warmed file alive until the first Acquire of
// that file takes them, even when the LRU cache evicted its copy meanwhile.
//
// Budget: SetBudgetBytes returns at once; the maintenance thread (or the next
// WarmFile) applies it, so lowering it never frees memory on the caller's
// thread. Failures are false or null results without a message.
//
// Threads: any. The LRU lock and the lease lock are never held together; files
// are read with no lock held (the reservation keeps their bytes accounted).

#include "framework/platform/LruByteCache.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zk::platform {
struct FileIdentity;
}

namespace mt::media {

class IntermediateCache {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  enum class AssetState : int32_t { kNotHeld = 0, kResident = 1, kLeased = 2 };

  struct Stats {
    uint64_t budget_bytes = 0, resident_bytes = 0, entries = 0, hits = 0, misses = 0, evictions = 0;
  };

  explicit IntermediateCache(uint64_t budget_bytes);
  ~IntermediateCache();
  IntermediateCache(const IntermediateCache&) = delete;
  IntermediateCache& operator=(const IntermediateCache&) = delete;

  void SetBudgetBytes(uint64_t bytes);
  uint64_t BudgetBytes() const;

  // Reads the whole file into the cache (or, when `limit` is non-zero and
  // smaller than the file, only reads its first `limit` bytes to warm the
  // system's file cache, storing nothing). True when the file is now resident
  // or the partial read succeeded.
  bool WarmFile(const std::filesystem::path& path, uint64_t limit);
  Bytes WarmAndAcquire(const std::filesystem::path& path, uint64_t limit);
  // The RAM copy of the file as it is now on disk, or null; `state` may be null.
  Bytes Acquire(const std::filesystem::path& path, AssetState* state);
  bool Contains(const std::filesystem::path& path);
  void Remove(const std::filesystem::path& path);
  void Clear();
  void RememberLease(const std::wstring& key, Bytes bytes);
  void ForgetLease(const std::wstring& key);
  Stats GetStats() const;

  // "<normal path>#size#mtime-ns#ctime-ns[#device#file-id]".
  static std::wstring Key(const std::filesystem::path& path, const zk::platform::FileIdentity& identity);
  static std::wstring Key(const std::filesystem::path& path);
  static std::wstring PathKey(const std::filesystem::path& path);

 private:
  void MaintenanceMain();
  void ApplyBudget();

  zk::platform::LruByteCache<std::wstring, Bytes> lru_;
  mutable std::mutex lease_mutex_;
  std::unordered_map<std::wstring, Bytes> leases_;
  std::atomic<uint64_t> budget_;
  std::mutex maintenance_mutex_;
  std::condition_variable maintenance_cv_;
  bool dirty_ = false;
  bool stop_ = false;
  std::thread maintenance_;
};

}  // namespace mt::media
