#pragma once

// Decoded video frames kept so that a frame worker needing the same source
// picture again takes it from memory instead of decoding it. Frames are
// grouped by a source key (file, source identity, output size, surface format
// and a caller's variant), found by time, charged by size against a byte
// budget and evicted least recently used first.
//
// On this platform frames are CPU BGRA images (the converter's output) and are
// stored sharing their pixels; a frame living in a native GPU object cannot be
// copied here and is refused (counted as rejected).
//
// Budget 0 (the initial value) refuses everything. Threads: any; one mutex
// guards all state.

#include "media/DecoderSourceIdentity.h"
#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace mt::media {

class FrameCache {
 public:
  using SourceKey = uint64_t;  // 0 = no key

  struct Entry {
    int64_t start = 0;  // ticks, the frame's pts
    int64_t end = 0;    // start + duration, at least start + 1
    uint64_t bytes = 0;
    uint64_t stamp = 0;
    VideoFrame frame;
  };

  struct Stats {
    uint64_t hits = 0, misses = 0, inserts = 0, evictions = 0, rejected = 0, too_large = 0, refreshed = 0;
    uint64_t cpu_inserts = 0, gpu_inserts = 0, resident_bytes = 0, entries = 0, budget_bytes = 0;
  };

  // 0 when width or height is not positive; never 0 otherwise.
  static SourceKey MakeSourceKey(const std::filesystem::path& path, const DecoderSourceIdentity& identity, int width,
                                 int height, VideoSurfaceFormat format, uint64_t variant);

  // The cached frame whose [start, end) holds `time`, sharing its pixels.
  std::optional<VideoFrame> Get(SourceKey key, int64_t time);
  bool Put(SourceKey key, const VideoFrame& frame, const GraphicsDeviceRef& device);

  void SetBudgetBytes(uint64_t bytes);
  uint64_t BudgetBytes() const;
  void Clear();
  Stats GetStats() const;

 private:
  void EvictLocked();
  bool AlreadyCachedLocked(SourceKey key, int64_t start);

  mutable std::mutex mutex_;
  std::unordered_map<SourceKey, std::map<int64_t, Entry>> frames_;
  std::map<uint64_t, std::pair<SourceKey, int64_t>> recency_;
  uint64_t budget_bytes_ = 0;
  uint64_t resident_bytes_ = 0;
  uint64_t next_stamp_ = 1;
  Stats counters_;
};

}  // namespace mt::media
