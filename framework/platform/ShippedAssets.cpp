#include "framework/platform/ShippedAssets.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "framework/platform/DurableFile.h"

namespace zk::platform {

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<std::span<const std::byte>> CompiledBytes(const CompiledAssets& assets, std::string_view name) {
  for (const CompiledAssetEntry& entry : assets.index) {
    if (name != entry.name) continue;
    if (entry.offset > assets.blob.size() || entry.size == 0 || entry.size > assets.blob.size() - entry.offset) {
      return std::nullopt;
    }
    return assets.blob.subspan(entry.offset, entry.size);
  }
  return std::nullopt;
}

bool StampMatches(const fs::path& file, const std::string& stamp) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return content == stamp;
}

}  // namespace

std::vector<std::byte> LoadCompiledAsset(const CompiledAssets& assets, std::string_view name) {
  const std::optional<std::span<const std::byte>> bytes = CompiledBytes(assets, name);
  if (!bytes) return {};
  return {bytes->begin(), bytes->end()};
}

std::optional<fs::path> JoinRelativePath(const fs::path& base, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  // Two dots anywhere, not only as a whole part, keep every path inside the base.
  if (relative.size() >= 2 && relative.find("..") != std::string_view::npos) return std::nullopt;
  if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;
  fs::path joined = base;
  size_t start = 0;
  while (start < relative.size()) {
    const size_t slash = relative.find('/', start);
    const size_t end = slash == std::string_view::npos ? relative.size() : slash;
    if (end == start) return std::nullopt;  // two slashes in a row
    joined /= fs::path(std::string(relative.substr(start, end - start)));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return joined;
}

bool WriteShippedFile(const fs::path& path, std::span<const std::byte> bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return false;
  return CreateFileAtomically(path, [bytes](const fs::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (!bytes.empty())
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
  });
}

ShippedExtraction ExtractShippedAssets(const ShippedAssetSet& set) {
  const auto inResources = [&](const std::string& relative) {
    const std::optional<fs::path> path = JoinRelativePath(set.resourceDirectory, relative);
    return path && IsRegularFile(*path);
  };
  bool anyMissing = false;
  for (const std::string& relative : set.expected) {
    if (!inResources(relative)) {
      anyMissing = true;
      break;
    }
  }
  if (!anyMissing) return ShippedExtraction::NothingMissing;

  const bool current = StampMatches(set.extractionRoot / ".stamp", set.stamp);
  bool wrote = false;
  bool failed = false;
  const auto extract = [&](const std::string& relative) {
    if (inResources(relative)) return;  // the bundle has it
    const std::optional<fs::path> destination = JoinRelativePath(set.extractionRoot, relative);
    if (!destination) return;
    const std::optional<std::span<const std::byte>> bytes = CompiledBytes(set.compiled, relative);
    if (!bytes) return;
    // A current stamp vouches for the files written with it, but a user may have deleted
    // one since: it is written again, the others are left alone.
    if (current && IsRegularFile(*destination)) return;
    if (WriteShippedFile(*destination, *bytes)) {
      wrote = true;
    } else {
      failed = true;
    }
  };
  for (const std::string& relative : set.expected) extract(relative);
  for (const std::string& relative : set.extras) extract(relative);
  if (failed) return ShippedExtraction::Failed;
  if (!current) {
    const std::span<const std::byte> stamp(reinterpret_cast<const std::byte*>(set.stamp.data()), set.stamp.size());
    WriteShippedFile(set.extractionRoot / ".stamp", stamp);
    return ShippedExtraction::Written;
  }
  return wrote ? ShippedExtraction::Written : ShippedExtraction::Current;
}

fs::path FindShippedAsset(const fs::path& resourceDirectory, const fs::path& extractionRoot,
                          std::string_view relative) {
  const std::optional<fs::path> resource = JoinRelativePath(resourceDirectory, relative);
  if (!resource) return {};
  if (IsRegularFile(*resource)) return *resource;
  const std::optional<fs::path> extracted = JoinRelativePath(extractionRoot, relative);
  if (extracted && IsRegularFile(*extracted)) return *extracted;
  return *resource;
}

}  // namespace zk::platform
