#include "media/cache/FrameCache.h"

#include "media/MediaResidency.h"

#include <string>

namespace mt::media {
namespace {

uint64_t SplitMix64(uint64_t v) {
  uint64_t z = v + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void Combine(uint64_t& h, uint64_t v) {
  h = (h ^ SplitMix64(v)) * 0x9e3779b97f4a7c15ULL;
  h ^= h >> 29;
}

uint64_t FrameBytes(const VideoFrame& frame) {
  if (frame.pixels) return frame.pixels->size();
  const bool four = frame.format == VideoSurfaceFormat::kBgra8 || frame.format == VideoSurfaceFormat::kRgba64;
  uint64_t bytes = EstimateVideoFrameBytes(frame.width, frame.height, four);
  if (frame.format == VideoSurfaceFormat::kRgba64) bytes *= 2;
  return bytes;
}

}  // namespace

FrameCache::SourceKey FrameCache::MakeSourceKey(const std::filesystem::path& path,
                                                const DecoderSourceIdentity& identity, int width, int height,
                                                VideoSurfaceFormat format, uint64_t variant) {
  if (width <= 0 || height <= 0) return 0;
  const std::string& text = path.native();
  uint64_t h = 0xcbf29ce484222325ULL;
  Combine(h, text.size());
  for (unsigned char c : text) Combine(h, c);
  for (uint64_t v : identity.values) Combine(h, v);
  Combine(h, identity.flags[0]);
  Combine(h, static_cast<uint64_t>(width));
  Combine(h, static_cast<uint64_t>(height));
  Combine(h, static_cast<uint64_t>(format));
  if (variant != 0) Combine(h, variant);
  return h <= 1 ? 1 : h;
}

bool FrameCache::AlreadyCachedLocked(SourceKey key, int64_t start) {
  auto it = frames_.find(key);
  if (it == frames_.end()) return false;
  auto entry = it->second.find(start);
  if (entry == it->second.end()) return false;
  recency_.erase(entry->second.stamp);
  entry->second.stamp = next_stamp_++;
  recency_.emplace(entry->second.stamp, std::make_pair(key, start));
  ++counters_.refreshed;
  return true;
}

bool FrameCache::Put(SourceKey key, const VideoFrame& frame, const GraphicsDeviceRef& /*device*/) {
  {
    std::lock_guard lock(mutex_);
    if (key == 0 || budget_bytes_ == 0) return false;
  }
  if (frame.pixels && frame.pixels->empty()) return false;
  const uint64_t bytes = FrameBytes(frame);
  if (bytes == 0) return false;
  {
    std::lock_guard lock(mutex_);
    if (bytes > budget_bytes_) {
      ++counters_.too_large;
      return false;
    }
    if (AlreadyCachedLocked(key, frame.pts)) return true;
    // Only CPU pictures can be kept: a native picture belongs to its decoder or
    // converter and there is no device copy on this platform.
    if (!frame.pixels || frame.nativeBuffer) {
      ++counters_.rejected;
      return false;
    }
  }
  VideoFrame stored = frame;
  stored.gpu.Reset();
  std::lock_guard lock(mutex_);
  if (bytes > budget_bytes_) {
    ++counters_.too_large;
    return false;
  }
  if (AlreadyCachedLocked(key, frame.pts)) return true;
  Entry entry;
  entry.start = frame.pts;
  entry.end = frame.pts + (frame.duration >= 1 ? frame.duration : 1);
  entry.bytes = bytes;
  entry.stamp = next_stamp_++;
  entry.frame = std::move(stored);
  recency_.emplace(entry.stamp, std::make_pair(key, entry.start));
  frames_[key].emplace(entry.start, std::move(entry));
  resident_bytes_ += bytes;
  ++counters_.inserts;
  ++counters_.cpu_inserts;
  EvictLocked();
  return true;
}

std::optional<VideoFrame> FrameCache::Get(SourceKey key, int64_t time) {
  if (key == 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto source = frames_.find(key);
  if (source != frames_.end()) {
    auto it = source->second.upper_bound(time);
    if (it != source->second.begin()) {
      --it;
      if (time < it->second.end) {
        recency_.erase(it->second.stamp);
        it->second.stamp = next_stamp_++;
        recency_.emplace(it->second.stamp, std::make_pair(key, it->first));
        ++counters_.hits;
        return it->second.frame;
      }
    }
  }
  ++counters_.misses;
  return std::nullopt;
}

void FrameCache::EvictLocked() {
  while (resident_bytes_ > budget_bytes_ && !recency_.empty()) {
    auto oldest = recency_.begin();
    const auto [key, start] = oldest->second;
    recency_.erase(oldest);
    auto source = frames_.find(key);
    if (source == frames_.end()) continue;
    auto entry = source->second.find(start);
    if (entry != source->second.end()) {
      resident_bytes_ = resident_bytes_ >= entry->second.bytes ? resident_bytes_ - entry->second.bytes : 0;
      source->second.erase(entry);
      ++counters_.evictions;
    }
    if (source->second.empty()) frames_.erase(source);
  }
}

void FrameCache::SetBudgetBytes(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  budget_bytes_ = bytes;
  EvictLocked();
}

uint64_t FrameCache::BudgetBytes() const {
  std::lock_guard lock(mutex_);
  return budget_bytes_;
}

void FrameCache::Clear() {
  std::lock_guard lock(mutex_);
  frames_.clear();
  recency_.clear();
  resident_bytes_ = 0;
}

FrameCache::Stats FrameCache::GetStats() const {
  std::lock_guard lock(mutex_);
  Stats s = counters_;
  s.resident_bytes = resident_bytes_;
  s.entries = recency_.size();
  s.budget_bytes = budget_bytes_;
  return s;
}

}  // namespace mt::media
