#include "engine/audio/FeatureStore.h"

#include <algorithm>

#include "framework/core/Unicode.h"

namespace mt::engine {

namespace {

// Fixed cost of an entry beside its tracks and texts: the map node, the recency node and
// the shared pointers, so that small entries such as failures are not counted as free.
constexpr uint64_t kEntryOverhead = 205;

uint64_t BudgetOrDefault(uint64_t bytes) {
  return bytes == 0 ? kDefaultFeatureStoreBudget : bytes;
}

}  // namespace

FeatureKey FeatureKey::From(const mt::project::MediaItem& item, int32_t streamIndex) {
  FeatureKey key;
  key.identityHigh = item.identityHigh;
  key.identityLow = item.identityLow;
  key.fileSize = item.fileSize;
  key.writeStamp = item.sourceWriteStamp;
  key.changeStamp = item.sourceChangeStamp;
  key.streamIndex = streamIndex;
  key.path = zk::PathToWide(item.path);
  return key;
}

FeatureKey FeatureKey::From(const mt::media::PeakSourceIdentity& source, int32_t streamIndex) {
  FeatureKey key;
  key.identityHigh = source.identityHigh;
  key.identityLow = source.identityLow;
  key.fileSize = source.fileSize;
  key.writeStamp = static_cast<int64_t>(source.sourceWriteStamp);
  key.changeStamp = static_cast<int64_t>(source.sourceChangeStamp);
  key.streamIndex = streamIndex;
  key.path = zk::PathToWide(source.path);
  return key;
}

FeatureStore::FeatureStore(uint64_t byteBudget) : budget_(BudgetOrDefault(byteBudget)) {}

FeatureStore::Entry* FeatureStore::TouchLocked(const FeatureKey& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  recency_.splice(recency_.end(), recency_, found->second.recency);
  return &found->second;
}

void FeatureStore::EvictLocked() {
  while (total_ > budget_ && entries_.size() > 1) {
    const auto oldest = entries_.find(recency_.front());
    total_ -= oldest->second.bytes;
    entries_.erase(oldest);
    recency_.pop_front();
  }
}

void FeatureStore::PublishLocked(const FeatureKey& key, Entry entry) {
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    total_ -= found->second.bytes;
  } else {
    found = entries_.emplace(key, Entry{}).first;
    found->second.recency = recency_.insert(recency_.end(), key);
  }
  Entry& stored = found->second;
  stored.features = std::move(entry.features);
  stored.voiceActivity = std::move(entry.voiceActivity);
  stored.failure = std::move(entry.failure);
  uint64_t bytes = 0;
  if (stored.features) {
    bytes = stored.features->ByteSize();
    if (stored.voiceActivity) bytes += stored.voiceActivity->probabilities.size();
  }
  bytes += kEntryOverhead + 4 * key.path.capacity() + stored.failure.capacity();
  stored.bytes = bytes;
  total_ += bytes;
  recency_.splice(recency_.end(), recency_, stored.recency);
  wants_.erase(key);
  ++generation_;
  EvictLocked();
}

std::shared_ptr<const zk::audio::FeatureTrack> FeatureStore::Find(const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  const Entry* entry = TouchLocked(key);
  return entry ? entry->features : nullptr;
}

std::shared_ptr<const zk::audio::VadTrack> FeatureStore::FindVad(const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  const Entry* entry = TouchLocked(key);
  return entry ? entry->voiceActivity : nullptr;
}

bool FeatureStore::Failed(const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  const Entry* entry = TouchLocked(key);
  return entry != nullptr && !entry->failure.empty();
}

std::string FeatureStore::FailureReason(const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  const Entry* entry = TouchLocked(key);
  return entry ? entry->failure : std::string();
}

void FeatureStore::Publish(const FeatureKey& key, std::shared_ptr<const zk::audio::FeatureTrack> features,
                           std::shared_ptr<const zk::audio::VadTrack> voiceActivity) {
  if (!features) return;
  std::lock_guard lock(mutex_);
  Entry entry;
  entry.features = std::move(features);
  entry.voiceActivity = std::move(voiceActivity);
  PublishLocked(key, std::move(entry));
}

void FeatureStore::PublishFailure(const FeatureKey& key, std::string text) {
  if (text.empty()) text = "That audio could not be analyzed.";
  std::lock_guard lock(mutex_);
  Entry entry;
  entry.failure = std::move(text);
  PublishLocked(key, std::move(entry));
}

void FeatureStore::NoteWanted(uint64_t mediaId, const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  if (TouchLocked(key) != nullptr) return;
  wants_[key] = mediaId;
}

void FeatureStore::CancelWants(uint64_t mediaId) {
  std::lock_guard lock(mutex_);
  std::erase_if(wants_, [mediaId](const auto& want) { return want.second == mediaId; });
}

std::vector<FeatureStore::Want> FeatureStore::TakeWants() {
  std::lock_guard lock(mutex_);
  std::vector<Want> wants;
  wants.reserve(wants_.size());
  for (const auto& [key, mediaId] : wants_) wants.push_back({mediaId, key});
  wants_.clear();
  return wants;
}

bool FeatureStore::HasWants() const {
  std::lock_guard lock(mutex_);
  return !wants_.empty();
}

void FeatureStore::Forget(const FeatureKey& key) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end()) return;
  total_ -= found->second.bytes;
  recency_.erase(found->second.recency);
  entries_.erase(found);
  wants_.erase(key);
  ++generation_;
}

void FeatureStore::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  recency_.clear();
  wants_.clear();
  total_ = 0;
  ++generation_;
}

uint64_t FeatureStore::Bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

size_t FeatureStore::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

uint64_t FeatureStore::Generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

uint64_t FeatureStore::ByteBudget() const {
  std::lock_guard lock(mutex_);
  return budget_;
}

void FeatureStore::SetByteBudget(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  budget_ = BudgetOrDefault(bytes);
  EvictLocked();
}

}  // namespace mt::engine
