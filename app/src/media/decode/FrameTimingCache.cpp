#include "media/decode/FrameTimingCache.h"

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"
#include "framework/platform/FileIdentity.h"
#include "framework/platform/ThreadClass.h"

#include <chrono>
#include <exception>

namespace mt::media {
namespace {

std::wstring KeyOf(const std::filesystem::path& path) {
  return zk::PathToWide(path);
}

}  // namespace

FrameTimingStamp FrameTimingCache::StampOf(const std::filesystem::path& path) {
  const zk::platform::FileIdentity id = zk::platform::ReadFileIdentity(path);
  FrameTimingStamp stamp;
  stamp.device = id.device;
  // FNV-1a over whole UTF-32 code units; an empty text hashes to 0.
  stamp.fileIdHash = id.fileId.empty() ? 0 : zk::Fnv1a64(std::wstring_view(id.fileId));
  stamp.size = id.size;
  stamp.modifiedNs = id.modifiedNs;
  stamp.changedNs = id.changedNs;
  stamp.valid = id.valid;
  return stamp;
}

FrameTimingCache::FrameTimingCache() : FrameTimingCache(kDefaultBudgetBytes) {}
FrameTimingCache::FrameTimingCache(uint64_t budget_bytes) : cache_(budget_bytes) {}

FrameTimingCache::~FrameTimingCache() {
  {
    std::lock_guard lock(queue_mutex_);
    stop_ = true;
  }
  queue_cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FrameTimingCache::Request(const std::filesystem::path& path) {
  if (path.empty()) return;
  const std::wstring key = KeyOf(path);
  cache_.Touch(key);
  std::lock_guard lock(queue_mutex_);
  if (stop_ || !pending_keys_.insert(key).second) return;
  pending_paths_.push_back(path);
  if (!worker_.joinable()) worker_ = std::thread([this] { WorkerMain(); });
  queue_cv_.notify_all();
}

FrameTimingCache::IndexPtr FrameTimingCache::Find(const std::filesystem::path& path) {
  if (path.empty()) return nullptr;
  auto found = cache_.Get(KeyOf(path));
  return found ? *found : nullptr;
}

void FrameTimingCache::WorkerMain() {
  // Background work: never take time from the interface.
  zk::platform::SetCurrentThreadUtilityPriority();
  for (;;) {
    std::filesystem::path path;
    {
      std::unique_lock lock(queue_mutex_);
      queue_cv_.wait(lock, [this] { return stop_ || !pending_paths_.empty(); });
      if (stop_) return;
      path = std::move(pending_paths_.back());
      pending_paths_.pop_back();
    }
    const std::wstring key = KeyOf(path);
    auto finish = [&] {
      std::lock_guard lock(queue_mutex_);
      pending_keys_.erase(key);
      idle_cv_.notify_all();
    };
    FrameTimingStamp stamp = StampOf(path);
    {
      auto lock = cache_.Lock();
      const IndexPtr* cached = cache_.PeekLocked(key);
      if (cached && *cached && (*cached)->source_stamp == stamp) {
        cache_.TouchLocked(key);
        lock.unlock();
        finish();
        continue;
      }
    }
    cache_.Remove(key);
    auto scanOnce = [&] {
      {
        std::lock_guard lock(queue_mutex_);
        ++scans_;
      }
      if (scan_observer_) scan_observer_(path);
      try {
        return ScanFrameTiming(path, kScanLimit);
      } catch (const std::exception& e) {
        FrameTimingScan failed;
        failed.message = e.what();
        failed.index.message = failed.message;
        return failed;
      }
    };
    FrameTimingScan scan = scanOnce();
    FrameTimingStamp after = StampOf(path);
    if (!(after == stamp)) {
      stamp = after;
      scan = scanOnce();
      after = StampOf(path);
      if (!(after == stamp)) {  // the file keeps changing: cache nothing
        finish();
        continue;
      }
    }
    auto index = std::make_shared<FrameTimingIndex>(std::move(scan.index));
    index->source_stamp = stamp;
    if (index->message.empty()) index->message = scan.message;
    const uint64_t bytes = FrameTimingIndexBytes(key, *index);
    cache_.Put(key, IndexPtr(std::move(index)), bytes, zk::platform::Retention::kNormal);
    finish();
  }
}

uint64_t FrameTimingCache::Count() const {
  return cache_.GetStats().entries;
}
uint64_t FrameTimingCache::ResidentBytes() const {
  return cache_.GetStats().resident_bytes;
}
uint64_t FrameTimingCache::BudgetBytes() const {
  return cache_.GetStats().budget_bytes;
}
uint64_t FrameTimingCache::Evictions() const {
  return cache_.GetStats().evictions;
}
void FrameTimingCache::SetBudgetBytes(uint64_t bytes) {
  cache_.SetBudgetBytes(bytes);
}
void FrameTimingCache::Clear() {
  cache_.Clear();
}

uint64_t FrameTimingCache::ScanCountForTest() const {
  std::lock_guard lock(queue_mutex_);
  return scans_;
}

void FrameTimingCache::SetScanObserverForTest(std::function<void(const std::filesystem::path&)> observer) {
  scan_observer_ = std::move(observer);
}

bool FrameTimingCache::WaitIdleForTest(int64_t limitMs) {
  std::unique_lock lock(queue_mutex_);
  return idle_cv_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return pending_keys_.empty(); });
}

}  // namespace mt::media
