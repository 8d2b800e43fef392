#pragma once
// The in-memory, byte-bounded store of audio analysis results that renderers read: the
// feature track and voice-activity track of each analyzed audio stream, or the reason its
// analysis failed. Readers that find nothing note a want, which the application turns into
// analysis requests. Least recently used entries are evicted first once the accounted
// bytes exceed the budget; the entry just published always stays.
//
// The generation changes on every publish, forget and clear (never on eviction or a
// budget change), so consumers caching derived data can tell that the store changed.
//
// Thread-safe: every operation holds one mutex for its whole body and never calls out.
// Tracks are handed out as shared read-only data, usable after eviction or replacement.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/audio/FeatureTrack.h"
#include "framework/audio/VoiceActivity.h"
#include "media/PeakSourceIdentity.h"
#include "project/MediaItem.h"

namespace mt::engine {

// Which analyzed stream: the media file's identity and stamps, the audio stream and the
// file's path (never its optimized copy). Ordered field by field.
struct FeatureKey {
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;
  uint64_t fileSize = 0;
  int64_t writeStamp = 0;
  int64_t changeStamp = 0;
  int32_t streamIndex = 0;
  std::wstring path;

  static FeatureKey From(const mt::project::MediaItem& item, int32_t streamIndex);
  // The same key from the identity the analysis queues publish with their results.
  static FeatureKey From(const mt::media::PeakSourceIdentity& source, int32_t streamIndex);

  friend auto operator<=>(const FeatureKey&, const FeatureKey&) = default;
  friend bool operator==(const FeatureKey&, const FeatureKey&) = default;
};

inline constexpr uint64_t kDefaultFeatureStoreBudget = 64ull * 1024 * 1024;

class FeatureStore {
 public:
  struct Want {
    uint64_t mediaId = 0;
    FeatureKey key;
  };

  // A budget of 0 means kDefaultFeatureStoreBudget.
  explicit FeatureStore(uint64_t byteBudget = 0);

  // Lookups touch a found entry (it becomes the most recently used) and never create one.
  std::shared_ptr<const zk::audio::FeatureTrack> Find(const FeatureKey& key);
  std::shared_ptr<const zk::audio::VadTrack> FindVad(const FeatureKey& key);
  bool Failed(const FeatureKey& key);
  std::string FailureReason(const FeatureKey& key);  // UTF-8; empty without an entry

  // A success; ignored without a feature track. Fulfils the key's want.
  void Publish(const FeatureKey& key, std::shared_ptr<const zk::audio::FeatureTrack> features,
               std::shared_ptr<const zk::audio::VadTrack> voiceActivity);
  // A failure (UTF-8); an empty text stores "That audio could not be analyzed.".
  void PublishFailure(const FeatureKey& key, std::string text);

  // Records a want unless the key is stored (then only touches it); a later want for the
  // same key replaces the media id.
  void NoteWanted(uint64_t mediaId, const FeatureKey& key);
  void CancelWants(uint64_t mediaId);
  std::vector<Want> TakeWants();  // in key order; clears them
  bool HasWants() const;

  void Forget(const FeatureKey& key);
  void Clear();

  uint64_t Bytes() const;
  size_t Count() const;
  uint64_t Generation() const;
  uint64_t ByteBudget() const;
  void SetByteBudget(uint64_t bytes);

 private:
  struct Entry {
    std::shared_ptr<const zk::audio::FeatureTrack> features;
    std::shared_ptr<const zk::audio::VadTrack> voiceActivity;
    std::string failure;
    uint64_t bytes = 0;
    std::list<FeatureKey>::iterator recency;
  };

  Entry* TouchLocked(const FeatureKey& key);
  void EvictLocked();
  void PublishLocked(const FeatureKey& key, Entry entry);

  mutable std::mutex mutex_;
  std::map<FeatureKey, Entry> entries_;
  std::list<FeatureKey> recency_;  // least to most recently used
  std::map<FeatureKey, uint64_t> wants_;
  uint64_t total_ = 0;
  uint64_t budget_ = kDefaultFeatureStoreBudget;
  uint64_t generation_ = 1;
};

}  // namespace mt::engine
