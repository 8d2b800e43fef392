#include "framework/platform/CacheDirectories.h"

#include "framework/core/Unicode.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

struct Entry {
  fs::file_time_type writeTime;
  std::uint64_t size = 0;
  fs::path path;
};

struct Collected {
  std::vector<Entry> entries;
  std::uint64_t total = 0;
};

Collected Collect(const fs::path& folder, std::wstring_view extension, const CachePathPredicate& filter,
                  const CacheCancelled& cancelled) {
  Collected result;
  if (folder.empty()) return result;
  std::error_code ec;
  if (!fs::is_directory(folder, ec) || ec) return result;
  const std::string wantedExtension = zk::ToUtf8(extension);
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (cancelled && cancelled()) break;
    const fs::directory_entry& entry = *it;
    std::error_code entryError;
    if (!entry.is_regular_file(entryError) || entryError) continue;
    if (!wantedExtension.empty() && entry.path().extension().native() != wantedExtension) continue;
    if (filter && !filter(entry.path())) continue;
    const std::uintmax_t size = entry.file_size(entryError);
    if (entryError) continue;
    fs::file_time_type writeTime = entry.last_write_time(entryError);
    if (entryError) writeTime = fs::file_time_type::min();
    result.entries.push_back(Entry{writeTime, static_cast<std::uint64_t>(size), entry.path()});
    result.total += size;
  }
  return result;
}

}  // namespace

CacheMeasurement MeasureCacheDirectory(const fs::path& folder, std::wstring_view extension,
                                       const CachePathPredicate& filter, const CacheCancelled& cancelled) {
  Collected collected = Collect(folder, extension, filter, cancelled);
  return CacheMeasurement{collected.total, collected.entries.size()};
}

std::uint64_t SweepCacheDirectory(const fs::path& folder, std::uint64_t maxBytes, std::wstring_view extension,
                                  const CachePathPredicate& keep, const CachePathPredicate& filter) {
  Collected collected = Collect(folder, extension, filter, {});
  std::uint64_t total = collected.total;
  if (maxBytes == 0 || total <= maxBytes) return total;
  std::sort(collected.entries.begin(), collected.entries.end(),
            [](const Entry& a, const Entry& b) { return a.writeTime < b.writeTime; });
  for (const Entry& entry : collected.entries) {
    if (total <= maxBytes) break;
    if (keep && keep(entry.path)) continue;
    std::error_code ec;
    if (fs::remove(entry.path, ec) && !ec) total -= entry.size;
  }
  return total;
}

std::uint64_t ClearCacheDirectory(const fs::path& folder, std::wstring_view extension, const CachePathPredicate& filter,
                                  const CacheCancelled& cancelled) {
  Collected collected = Collect(folder, extension, filter, cancelled);
  std::uint64_t removed = 0;
  for (const Entry& entry : collected.entries) {
    if (cancelled && cancelled()) break;
    std::error_code ec;
    if (fs::remove(entry.path, ec) && !ec) removed += entry.size;
  }
  return removed;
}

}  // namespace zk::platform
