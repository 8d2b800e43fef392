#include "framework/platform/PathUtil.h"

#include "framework/core/Hash.h"
#include "framework/core/Unicode.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 10> kExcludedExtensions = {
    ".photolibrary", ".photoslibrary", ".aplibrary", ".migratedaplibrary", ".theater",
    ".lrdata",       ".lrlibrary",     ".fcpbundle", ".imovielibrary",     ".app",
};

constexpr std::array<std::string_view, 16> kExcludedNames = {
    "$RECYCLE.BIN",
    "RECYCLER",
    "System Volume Information",
    ".Trash",
    ".Trashes",
    ".TemporaryItems",
    ".Spotlight-V100",
    ".DocumentRevisions-V100",
    ".fseventsd",
    ".MobileBackups",
    "lost+found",
    "@eaDir",
    "#recycle",
    "@Recycle",
    ".@__thumb",
    ".thumbnails",
};

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::atomic<std::uint64_t> gProbeCounter{0};

bool IsTrimmed(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsMediaScanExcludedDirectory(const fs::path& folder) {
  std::string name = folder.filename().native();
  if (name.empty()) name = folder.native();
  if (name == "." || name == "..") return false;
  const std::string extension = fs::path(name).extension().native();
  if (!extension.empty()) {
    for (std::string_view excluded : kExcludedExtensions) {
      if (EqualsFolded(extension, excluded)) return true;
    }
  }
  for (std::string_view excluded : kExcludedNames) {
    if (EqualsFolded(name, excluded)) return true;
  }
  return false;
}

bool MediaScanExcludesPath(const fs::path& root, const fs::path& item) {
  const fs::path normalRoot = NormalizePathLexically(root);
  fs::path current = NormalizePathLexically(item.parent_path());
  while (true) {
    if (current.empty() || EqualsFolded(current.native(), normalRoot.native())) return false;
    if (IsMediaScanExcludedDirectory(current)) return true;
    fs::path parent = current.parent_path();
    if (parent == current) return false;
    current = std::move(parent);
  }
}

fs::path NormalizePathLexically(const fs::path& path) {
  if (path.empty()) return {};
  fs::path absolute = path;
  if (!path.has_root_directory()) {
    std::error_code ec;
    fs::path made = fs::absolute(path, ec);
    if (!ec) absolute = std::move(made);
  }
  fs::path normal = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/"; the trailing separator names the same folder.
  if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
  return normal;
}

std::uint64_t PathTextKey(const fs::path& path) {
  // Lock and record files already on disk are named with this basis.
  constexpr std::uint64_t kPathKeyBasis = 0x14650fb0739d0383;
  return zk::Fnv1a64(std::wstring_view(zk::ToWide(path.native())), kPathKeyBasis);
}

fs::path UserHomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return fs::path(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd record {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return fs::path(found->pw_dir);
  }
  return {};
}

fs::path ExpandUserPath(const fs::path& path) {
  const std::string& text = path.native();
  if (text != "~" && text.rfind("~/", 0) != 0) return path;
  const fs::path home = UserHomeDirectory();
  if (home.empty()) return path;
  std::size_t rest = 1;
  while (rest < text.size() && text[rest] == '/') ++rest;
  if (rest >= text.size()) return home;
  return home / text.substr(rest);
}

fs::path ResolveTypedPath(std::wstring_view text, const fs::path& base) {
  text = Trim(text);
  if (text.empty()) return {};
  if (text.size() >= 2 && (text.front() == L'"' || text.front() == L'\'') && text.back() == text.front()) {
    text = Trim(text.substr(1, text.size() - 2));
    if (text.empty()) return {};
  }
  fs::path result = ExpandUserPath(fs::path(zk::ToUtf8(text)));
  if (!result.has_root_directory() && !base.empty()) result = base / result;
  return result.lexically_normal();
}

bool IsNetworkPath(const fs::path&) {
  return false;
}

VolumeSpace AvailableSpace(const fs::path& path) {
  VolumeSpace answer;
  if (path.empty()) return answer;
  fs::path current = NormalizePathLexically(path);
  while (!current.empty()) {
    std::error_code ec;
    if (fs::is_directory(current, ec) && !ec) {
      struct statvfs info {};
      if (::statvfs(current.c_str(), &info) == 0) {
        const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
        answer.known = true;
        answer.availableBytes = static_cast<std::uint64_t>(info.f_bavail) * unit;
        answer.totalBytes = static_cast<std::uint64_t>(info.f_blocks) * unit;
        return answer;
      }
    }
    fs::path parent = current.parent_path();
    if (parent == current) break;
    current = std::move(parent);
  }
  return answer;
}

bool DirectoryAcceptsNewFiles(const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (!fs::is_directory(folder, ec) || ec) return false;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::uint64_t n = gProbeCounter.fetch_add(1);
  const fs::path probe =
      folder / (".zk-write-probe-" + std::to_string(static_cast<long long>(now)) + "-" + std::to_string(n));
  std::FILE* file = std::fopen(probe.c_str(), "wbe");
  if (file == nullptr) return false;
  std::fclose(file);
  fs::remove(probe, ec);
  return true;
}

bool FileAcceptsWrites(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::none || status.type() == fs::file_type::not_found) return true;
  if (ec) return true;
  if (status.type() == fs::file_type::directory) return false;
  // Non-blocking, so that a FIFO without a reader answers at once instead of
  // holding the caller until someone opens the other end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace zk::platform
