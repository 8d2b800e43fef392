#include "framework/platform/FolderGrant.h"

#include "framework/platform/AppPaths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <string>

namespace zk::platform {
namespace {

// Bookmark record, version 1:
//   "ZKBM" | version (1 byte) | device (8 bytes, little-endian) | inode (8 bytes,
//   little-endian) | path bytes (native UTF-8, to the end)
// The version byte lets a later record add fields without misreading old ones.
constexpr char kMagic[4] = {'Z', 'K', 'B', 'M'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 1 + 8 + 8;

struct BookmarkRecord {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string path;
};

void WriteU64(std::uint8_t* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t ReadU64(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

std::vector<std::uint8_t> EncodeBookmark(const BookmarkRecord& record) {
  std::vector<std::uint8_t> out(kHeaderSize + record.path.size());
  std::memcpy(out.data(), kMagic, sizeof(kMagic));
  out[sizeof(kMagic)] = kVersion;
  WriteU64(out.data() + sizeof(kMagic) + 1, record.device);
  WriteU64(out.data() + sizeof(kMagic) + 9, record.inode);
  if (!record.path.empty()) std::memcpy(out.data() + kHeaderSize, record.path.data(), record.path.size());
  return out;
}

std::optional<BookmarkRecord> DecodeBookmark(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0 ||
      bytes[sizeof(kMagic)] != kVersion)
    return std::nullopt;
  BookmarkRecord record;
  const std::uint8_t* p = bytes.data() + sizeof(kMagic) + 1;
  record.device = ReadU64(p);
  record.inode = ReadU64(p + 8);
  record.path.assign(reinterpret_cast<const char*>(bytes.data() + kHeaderSize), bytes.size() - kHeaderSize);
  return record;
}

std::optional<struct stat> StatPath(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<std::vector<std::uint8_t>> MakeBookmark(const std::string& path) {
  const auto st = StatPath(path);
  if (!st) return std::nullopt;
  return EncodeBookmark({static_cast<std::uint64_t>(st->st_dev), static_cast<std::uint64_t>(st->st_ino), path});
}

// Whether the object can be used as the grant allows: read (and write) it, and
// enter it when it is a folder.
bool CanAccess(const std::string& path, const struct stat& st, FolderAccessMode mode) {
  int wanted = R_OK;
  if (mode != FolderAccessMode::ReadOnly) wanted |= W_OK;
  if (S_ISDIR(st.st_mode)) wanted |= X_OK;
  return ::access(path.c_str(), wanted) == 0;
}

}  // namespace

std::optional<FolderGrant> CreateFolderGrant(const std::filesystem::path& path, FolderAccessMode mode) {
  auto bookmark = MakeBookmark(path.native());
  if (!bookmark) return std::nullopt;
  return FolderGrant{path, std::move(*bookmark), mode};
}

std::optional<FolderAccessScope> ResolveFolderGrant(const std::vector<std::uint8_t>& bookmark,
                                                    const std::filesystem::path& path, FolderAccessMode mode) {
  if (bookmark.empty()) return std::nullopt;
  const auto record = DecodeBookmark(bookmark);
  if (!record) return std::nullopt;
  const std::string resolved = record->path.empty() ? path.native() : record->path;
  const auto st = StatPath(resolved);
  if (!st) return std::nullopt;

  const bool started = CanAccess(resolved, *st, mode);
  if (!started && AppSandboxActive()) return std::nullopt;

  FolderAccessScope scope;
  scope.path = resolved;
  scope.stale = static_cast<std::uint64_t>(st->st_dev) != record->device ||
                static_cast<std::uint64_t>(st->st_ino) != record->inode;
  if (scope.stale) {
    if (auto fresh = MakeBookmark(resolved)) scope.refreshedBookmark = std::move(*fresh);
  }
  auto state = std::make_shared<FolderAccessScope::State>();
  state->resolvedPath = scope.path;
  state->accessStarted = started;
  scope.state = std::move(state);
  return scope;
}

}  // namespace zk::platform
