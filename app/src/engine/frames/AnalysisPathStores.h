#pragma once
// Two process-wide caches of paths derived from a media item's analysis, so
// that every program frame does not rebuild a whole clip's path for the frame
// it draws:
// - FollowCameraStore: a tracked target's samples smoothed into one aim point
//   per analysed frame, under a dead zone and a smoothness;
// - StabilizationPathStore: a stabilization result turned into the correction
//   of each analysed frame at a smoothness.
//
// Each is a least-recently-used list of at most 24 entries within a byte
// budget (64 MiB at first); the newest entry is never evicted for bytes alone.
// Results are shared pointers to const lists: a caller keeps what it received
// after the entry is evicted or the store cleared. The sample lists are keyed
// by the address of their shared storage (a new analysis is a new list), and
// entries keep that storage alive so the address cannot be reused.
//
// Threads: any thread; one mutex per store. Paths are built outside the lock,
// so two threads missing on one key may both build; only one entry is kept and
// both callers get the kept path.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "media/analysis/FollowCamera.h"
#include "media/analysis/StabilizationPath.h"
#include "project/MediaItem.h"

namespace mt::engine {

inline constexpr std::size_t kPathStoreMaxEntries = 24;
inline constexpr std::uint64_t kPathStoreDefaultBudget = 64ull * 1024 * 1024;

// The list, its byte count and budget, shared by both stores.
template <class Entry>
class PathStoreEntries {
 public:
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
  }
  std::size_t EntryCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  std::uint64_t Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::uint64_t ByteBudget() const {
    std::lock_guard lock(mutex_);
    return budget_;
  }
  // Stores the budget and evicts at once.
  void SetByteBudget(std::uint64_t budget) {
    std::lock_guard lock(mutex_);
    budget_ = budget;
    EvictLocked();
  }

 protected:
  // The first entry (most recent first) that `match` accepts; with `touch` it
  // moves to the front. Null on a miss. The caller holds the lock.
  template <class Match>
  const Entry* FindLocked(const Match& match, bool touch) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!match(*it)) continue;
      if (touch) entries_.splice(entries_.begin(), entries_, it);
      return &*it;
    }
    return nullptr;
  }
  void InsertLocked(Entry entry) {
    bytes_ += entry.bytes;
    entries_.push_front(std::move(entry));
    EvictLocked();
  }
  // Drops the least recently used entries while more than 24 are held, or
  // more bytes than the budget with at least two entries.
  void EvictLocked() {
    while (entries_.size() > kPathStoreMaxEntries || (bytes_ > budget_ && entries_.size() >= 2)) {
      bytes_ -= entries_.back().bytes;
      entries_.pop_back();
    }
  }

  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::uint64_t bytes_ = 0;
  std::uint64_t budget_ = kPathStoreDefaultBudget;
};

struct FollowCameraStoreEntry {
  std::uint64_t mediaId = 0;
  std::uint64_t targetId = 0;
  const void* samplesIdentity = nullptr;
  std::int64_t deadZoneKey = 0;    // dead zone x 1000, rounded
  std::int64_t smoothnessKey = 0;  // smoothness x 100, rounded
  project::TrackedTargetSamples samples;
  std::shared_ptr<const std::vector<media::FollowAimSample>> aimPath;
  std::uint64_t bytes = 0;
};

class FollowCameraStore : public PathStoreEntries<FollowCameraStoreEntry> {
 public:
  using Entry = FollowCameraStoreEntry;
  static FollowCameraStore& Instance();

  // The aim path of `target` under `deadZone` (picture fractions) and
  // `smoothness` (0..1); empty when the target has no samples. Dead zones
  // equal to a thousandth and smoothness to a hundredth share an entry.
  std::shared_ptr<const std::vector<media::FollowAimSample>> Resolve(std::uint64_t mediaId,
                                                                     const project::MediaTrackedTarget& target,
                                                                     double deadZone, double smoothness);
};

struct StabilizationPathStoreEntry {
  std::uint64_t mediaId = 0;
  project::StabilizationSamples samples;  // its address is the identity of the result
  std::int64_t smoothnessKey = 0;         // whole percent 0..100
  std::shared_ptr<const media::StabilizationCorrectionPath> path;
  std::uint64_t bytes = 0;
};

class StabilizationPathStore : public PathStoreEntries<StabilizationPathStoreEntry> {
 public:
  using Entry = StabilizationPathStoreEntry;
  static StabilizationPathStore& Instance();

  // The correction path of the media's stabilization at `smoothness`, taken
  // as a whole percent of 0..1 (a negative one as 0); empty without samples.
  // Invalid samples add no motion but still take the running position; with
  // an analysed size below 1 the path stays at 0.
  std::shared_ptr<const media::StabilizationCorrectionPath> Resolve(std::uint64_t mediaId,
                                                                    const project::MediaStabilization& stabilization,
                                                                    double smoothness);
};

// A key of a double rounded half away from zero, limited in double first so
// that no value (NaN, infinities, 1e300) overflows: NaN gives 0.
std::int64_t PathStoreKey(double value);

}  // namespace mt::engine
