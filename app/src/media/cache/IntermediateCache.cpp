#include "media/cache/IntermediateCache.h"

#include "framework/core/Unicode.h"
#include "framework/platform/FileIdentity.h"
#include "framework/platform/ThreadClass.h"

#include <fstream>
#include <new>
#include <system_error>

namespace mt::media {
namespace {

namespace fs = std::filesystem;
using zk::platform::FileIdentity;
using zk::platform::Retention;

constexpr size_t kWarmChunkBytes = 262144;

FileIdentity IdentityWithSize(const fs::path& path, uint64_t fallbackSize) {
  FileIdentity id = zk::platform::ReadFileIdentity(path);
  if (id.size == 0) id.size = static_cast<int64_t>(fallbackSize);
  return id;
}

}  // namespace

IntermediateCache::IntermediateCache(uint64_t budget_bytes) : lru_(budget_bytes), budget_(budget_bytes) {
  maintenance_ = std::thread([this] { MaintenanceMain(); });
}

IntermediateCache::~IntermediateCache() {
  {
    std::lock_guard lock(maintenance_mutex_);
    stop_ = true;
  }
  maintenance_cv_.notify_all();
  if (maintenance_.joinable()) maintenance_.join();
}

void IntermediateCache::SetBudgetBytes(uint64_t bytes) {
  budget_.store(bytes);
  {
    std::lock_guard lock(maintenance_mutex_);
    dirty_ = true;
  }
  maintenance_cv_.notify_all();
}

uint64_t IntermediateCache::BudgetBytes() const {
  return budget_.load();
}

void IntermediateCache::ApplyBudget() {
  lru_.SetBudgetBytes(budget_.load());
}

void IntermediateCache::MaintenanceMain() {
  // Background work: never take time from the interface.
  zk::platform::SetCurrentThreadUtilityPriority();
  std::unique_lock lock(maintenance_mutex_);
  for (;;) {
    maintenance_cv_.wait(lock, [this] { return stop_ || dirty_; });
    if (stop_) return;
    dirty_ = false;
    lock.unlock();
    ApplyBudget();
    lock.lock();
  }
}

std::wstring IntermediateCache::PathKey(const fs::path& path) {
  return zk::PathToWide(path.lexically_normal());
}

std::wstring IntermediateCache::Key(const fs::path& path, const FileIdentity& identity) {
  std::wstring key = PathKey(path);
  key += L'#';
  key += std::to_wstring(static_cast<uint64_t>(identity.size));
  key += L'#';
  key += std::to_wstring(identity.modifiedNs);
  key += L'#';
  key += std::to_wstring(identity.changedNs);
  if (identity.valid) {
    // The device number is a 32-bit value on some systems; sign-extend it so
    // that keys agree whichever width the platform reports.
    const auto device = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(identity.device)));
    key += L'#';
    key += std::to_wstring(device);
    key += L'#';
    key += identity.fileId;
  }
  return key;
}

std::wstring IntermediateCache::Key(const fs::path& path) {
  return Key(path, zk::platform::ReadFileIdentity(path));
}

bool IntermediateCache::WarmFile(const fs::path& path, uint64_t limit) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  if (ec || size == 0) return false;
  ApplyBudget();
  const FileIdentity identity = IdentityWithSize(path, size);
  const std::wstring key = Key(path, identity);
  {
    auto lock = lru_.Lock();
    if (lru_.ContainsLocked(key)) {
      auto bytes = lru_.GetLocked(key);
      lock.unlock();
      RememberLease(key, bytes ? *bytes : nullptr);
      return true;
    }
  }
  const uint64_t n = (limit != 0 && limit < size) ? limit : size;
  if (n >= size) {
    auto reservation = lru_.TryReserve(n);
    if (!reservation) return false;
    std::shared_ptr<std::vector<uint8_t>> buffer;
    try {
      buffer = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(buffer->data()), static_cast<std::streamsize>(n))) return false;
    const FileIdentity after = IdentityWithSize(path, size);
    if (after.size != identity.size || after.modifiedNs != identity.modifiedNs ||
        after.changedNs != identity.changedNs) {
      return false;  // the file changed while it was read
    }
    {
      auto lock = lru_.Lock();
      if (lru_.ContainsLocked(key)) {
        auto bytes = lru_.GetLocked(key);
        lock.unlock();
        RememberLease(key, bytes ? *bytes : nullptr);
        return true;
      }
    }
    Bytes shared = buffer;
    if (!reservation->Commit(key, shared, Retention::kNormal)) return false;
    RememberLease(key, shared);
    return true;
  }
  if (budget_.load() < n) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> scratch(kWarmChunkBytes);
  uint64_t left = n;
  while (left > 0) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, kWarmChunkBytes));
    if (!in.read(scratch.data(), static_cast<std::streamsize>(chunk))) return false;
    left -= chunk;
  }
  return true;
}

IntermediateCache::Bytes IntermediateCache::WarmAndAcquire(const fs::path& path, uint64_t limit) {
  if (!WarmFile(path, limit)) return nullptr;
  return Acquire(path, nullptr);
}

IntermediateCache::Bytes IntermediateCache::Acquire(const fs::path& path, AssetState* state) {
  const std::wstring key = Key(path);
  {
    auto lock = lru_.Lock();
    if (auto bytes = lru_.GetLocked(key)) {
      lock.unlock();
      if (state) *state = AssetState::kResident;
      ForgetLease(key);
      return *bytes;
    }
  }
  std::lock_guard lock(lease_mutex_);
  auto it = leases_.find(key);
  if (it == leases_.end()) {
    if (state) *state = AssetState::kNotHeld;
    return nullptr;
  }
  if (state) *state = AssetState::kLeased;
  Bytes bytes = std::move(it->second);
  leases_.erase(it);
  return bytes;
}

bool IntermediateCache::Contains(const fs::path& path) {
  const std::wstring key = Key(path);
  {
    auto lock = lru_.Lock();
    if (lru_.ContainsLocked(key)) return true;
  }
  std::lock_guard lock(lease_mutex_);
  return leases_.count(key) != 0;
}

void IntermediateCache::Remove(const fs::path& path) {
  const std::wstring key = Key(path);
  lru_.Remove(key);
  ForgetLease(key);
}

void IntermediateCache::Clear() {
  lru_.Clear();
  std::lock_guard lock(lease_mutex_);
  leases_.clear();
}

void IntermediateCache::RememberLease(const std::wstring& key, Bytes bytes) {
  if (!bytes) return;
  std::lock_guard lock(lease_mutex_);
  leases_[key] = std::move(bytes);
}

void IntermediateCache::ForgetLease(const std::wstring& key) {
  std::lock_guard lock(lease_mutex_);
  leases_.erase(key);
}

IntermediateCache::Stats IntermediateCache::GetStats() const {
  const auto s = lru_.GetStats();
  return Stats{budget_.load(), s.resident_bytes, s.entries, s.hits, s.misses, s.evictions};
}

}  // namespace mt::media
