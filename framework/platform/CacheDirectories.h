#pragma once

// Keeping a cache folder within a byte budget: measure it, sweep the oldest
// files out, clear it. Called by the media queues from their worker threads;
// they may take long, so `cancelled` is polled once per listed entry.
//
// A cache folder is listed one level deep. Only regular files count (symbolic
// links are followed). `extension` with its full stop (e.g. L".fstrip") must
// equal the file's extension exactly, letter case included; an empty one
// matches every file. `filter` (may be empty) must return true for a file to
// count. Nothing throws; an unreadable folder counts as empty.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace zk::platform {

using CachePathPredicate = std::function<bool(const std::filesystem::path&)>;
using CacheCancelled = std::function<bool()>;

struct CacheMeasurement {
  std::uint64_t totalBytes = 0;
  std::uint64_t fileCount = 0;
};

// Total bytes and number of the matching files.
CacheMeasurement MeasureCacheDirectory(const std::filesystem::path& folder, std::wstring_view extension,
                                       const CachePathPredicate& filter, const CacheCancelled& cancelled);

// Removes the oldest matching files (by last write time) until their total is
// at most `maxBytes`; files for which `keep` returns true stay. A budget of 0
// means no budget (nothing removed). Returns the total bytes left.
std::uint64_t SweepCacheDirectory(const std::filesystem::path& folder, std::uint64_t maxBytes,
                                  std::wstring_view extension, const CachePathPredicate& keep,
                                  const CachePathPredicate& filter);

// Removes every matching file (stopping when `cancelled` answers true) and
// returns the bytes removed.
std::uint64_t ClearCacheDirectory(const std::filesystem::path& folder, std::wstring_view extension,
                                  const CachePathPredicate& filter, const CacheCancelled& cancelled);

}  // namespace zk::platform
