#pragma once

// A thread-safe cache of shared, immutable values charged by their size in
// bytes against a budget, evicted least recently used first.
//
// A producer about to build a large value (a whole file read into memory) can
// reserve its bytes first: reserved bytes count against the budget while the
// value is built, so other puts see that much less room, and committing the
// reservation turns them into the new entry's resident bytes.
//
// Retention: speculative entries are evicted before any normal one; re-putting
// a key that holds a normal entry keeps it normal whatever the caller asks.
//
// Budget: 0 stores nothing. "Room for n bytes" means budget != 0 and
// reserved + resident + n <= budget, compared by subtraction so no sum can
// overflow. Owners change the budget with SetBudgetBytes, or under Lock()
// with SetBudgetLocked when they combine it with other work.
//
// Threads: every member takes the cache's mutex for its whole run; the
// *Locked members expect the caller to hold it (Lock()). Values are shared
// pointers, so a holder keeps a value after it is evicted. Nothing throws on a
// full cache: a value that does not fit is refused with false.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zk::platform {

enum class Retention : uint8_t { kSpeculative = 0, kNormal = 1 };

template <typename Key, typename Value, typename Hash = std::hash<Key>, typename Equal = std::equal_to<Key>>
class LruByteCache {
 public:
  struct Entry {
    Value value{};
    uint64_t bytes = 0;  // size charged, never 0
    uint64_t last_use = 0;
    Retention retention = Retention::kNormal;
  };

  struct Stats {
    uint64_t budget_bytes = 0, resident_bytes = 0, reserved_bytes = 0, entries = 0;
    uint64_t hits = 0, misses = 0, evictions = 0, speculative_entries = 0, speculative_bytes = 0;
  };

  // Bytes held against the budget while a value is built; returned when the
  // reservation ends uncommitted. Movable; an empty (moved-from or committed)
  // reservation holds nothing.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept : cache_(std::exchange(other.cache_, nullptr)), bytes_(other.bytes_) {}
    Reservation& operator=(Reservation&& other) noexcept {
      if (this != &other) {
        Release();
        cache_ = std::exchange(other.cache_, nullptr);
        bytes_ = other.bytes_;
      }
      return *this;
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() { Release(); }

    uint64_t bytes() const noexcept { return cache_ ? bytes_ : 0; }

    // Stores the value under `key` with the reserved bytes. False for an empty
    // reservation or when the put fails (the bytes are returned either way).
    bool Commit(const Key& key, Value value, Retention retention) {
      LruByteCache* cache = std::exchange(cache_, nullptr);
      if (!cache) return false;
      return cache->CommitReserved(key, std::move(value), bytes_, retention);
    }

   private:
    friend class LruByteCache;
    Reservation(LruByteCache* cache, uint64_t bytes) : cache_(cache), bytes_(bytes) {}
    void Release() {
      LruByteCache* cache = std::exchange(cache_, nullptr);
      if (!cache) return;
      std::lock_guard lock(cache->mutex_);
      cache->reserved_bytes_ = cache->reserved_bytes_ >= bytes_ ? cache->reserved_bytes_ - bytes_ : 0;
    }
    LruByteCache* cache_ = nullptr;
    uint64_t bytes_ = 0;
  };

  explicit LruByteCache(uint64_t budget_bytes = 0) : budget_bytes_(budget_bytes) {}
  LruByteCache(const LruByteCache&) = delete;
  LruByteCache& operator=(const LruByteCache&) = delete;

  std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(mutex_); }

  bool Put(const Key& key, Value value, uint64_t bytes, Retention retention) {
    std::lock_guard lock(mutex_);
    return PutLocked(key, std::move(value), bytes, retention);
  }

  bool PutLocked(const Key& key, Value value, uint64_t bytes, Retention retention) {
    if (bytes == 0 || bytes > budget_bytes_) return false;
    if (auto it = entries_.find(key); it != entries_.end()) {
      if (it->second.retention == Retention::kNormal) retention = Retention::kNormal;
      EraseLocked(it);
    }
    while (!entries_.empty() && !HasRoomLocked(bytes)) EvictOneLocked();
    if (!HasRoomLocked(bytes)) return false;
    resident_bytes_ += bytes;
    if (retention == Retention::kSpeculative) {
      ++speculative_entries_;
      speculative_bytes_ += bytes;
    }
    entries_.insert_or_assign(key, Entry{std::move(value), bytes, ++use_counter_, retention});
    return true;
  }

  bool Remove(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    EraseLocked(it);
    return true;
  }

  // Drops every entry; counters and outstanding reservations keep their values.
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    resident_bytes_ = 0;
    speculative_entries_ = 0;
    speculative_bytes_ = 0;
  }

  // A new stamp for a present key; counts neither hit nor miss.
  bool Touch(const Key& key) {
    std::lock_guard lock(mutex_);
    return TouchLocked(key);
  }
  bool TouchLocked(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    it->second.last_use = ++use_counter_;
    return true;
  }

  std::optional<Value> Get(const Key& key) {
    std::lock_guard lock(mutex_);
    return GetLocked(key);
  }
  // The counted lookup: stamps and counts a hit, or counts a miss.
  std::optional<Value> GetLocked(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      ++misses_;
      return std::nullopt;
    }
    it->second.last_use = ++use_counter_;
    ++hits_;
    return it->second.value;
  }

  // Present without stamping or counting.
  bool ContainsLocked(const Key& key) const { return entries_.find(key) != entries_.end(); }
  // The value without stamping or counting; null when absent. Valid while the lock is held.
  const Value* PeekLocked(const Key& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
  }

  void EvictOneLocked() {
    if (entries_.empty()) return;
    auto victim = entries_.end();
    const bool speculativeOnly = speculative_entries_ != 0;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (speculativeOnly && it->second.retention != Retention::kSpeculative) continue;
      if (victim == entries_.end() || it->second.last_use < victim->second.last_use) victim = it;
    }
    if (victim == entries_.end()) return;
    EraseLocked(victim);
    ++evictions_;
  }

  std::optional<Reservation> TryReserve(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    if (bytes == 0 || budget_bytes_ < bytes) return std::nullopt;
    while (!entries_.empty() && !HasRoomLocked(bytes)) EvictOneLocked();
    if (!HasRoomLocked(bytes)) return std::nullopt;
    reserved_bytes_ += bytes;
    return Reservation(this, bytes);
  }

  bool CommitReserved(const Key& key, Value value, uint64_t bytes, Retention retention) {
    std::lock_guard lock(mutex_);
    if (reserved_bytes_ < bytes) return false;
    reserved_bytes_ -= bytes;
    return PutLocked(key, std::move(value), bytes, retention);
  }

  void SetBudgetBytes(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    SetBudgetLocked(bytes);
  }
  // Stores the budget, then evicts until there is room for 0 more bytes.
  void SetBudgetLocked(uint64_t bytes) {
    budget_bytes_ = bytes;
    while (!entries_.empty() && !HasRoomLocked(0)) EvictOneLocked();
  }

  Stats GetStats() const {
    std::lock_guard lock(mutex_);
    return StatsLocked();
  }
  Stats StatsLocked() const {
    return Stats{budget_bytes_, resident_bytes_, reserved_bytes_,      entries_.size(),   hits_,
                 misses_,       evictions_,      speculative_entries_, speculative_bytes_};
  }

 private:
  using Map = std::unordered_map<Key, Entry, Hash, Equal>;

  bool HasRoomLocked(uint64_t bytes) const {
    if (budget_bytes_ == 0 || budget_bytes_ < reserved_bytes_) return false;
    const uint64_t free = budget_bytes_ - reserved_bytes_;
    return free >= bytes && free - bytes >= resident_bytes_;
  }

  void EraseLocked(typename Map::iterator it) {
    resident_bytes_ -= it->second.bytes;
    if (it->second.retention == Retention::kSpeculative) {
      --speculative_entries_;
      speculative_bytes_ -= it->second.bytes;
    }
    entries_.erase(it);
  }

  mutable std::mutex mutex_;
  Map entries_;
  uint64_t budget_bytes_ = 0;
  uint64_t resident_bytes_ = 0;
  uint64_t reserved_bytes_ = 0;
  uint64_t use_counter_ = 0;
  uint64_t hits_ = 0, misses_ = 0, evictions_ = 0;
  uint64_t speculative_entries_ = 0, speculative_bytes_ = 0;
};

}  // namespace zk::platform
