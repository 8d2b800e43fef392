#include "framework/platform/FolderGrantStore.h"

#include "framework/core/AppInfo.h"
#include "framework/core/Base64.h"
#include "framework/platform/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

// Far above any real list (a grant line is well under a kilobyte); a larger
// file is not a grant file and is refused rather than read into memory.
constexpr std::size_t kMaxGrantFileBytes = 16u << 20;

std::string ExpectedHeader() {
  return GetAppInfo().folderGrantKey + "\t1";
}

void DropCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

std::optional<FolderGrant> ParseGrantLine(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 3 || (fields[0] != "W" && fields[0] != "R")) return std::nullopt;
  std::vector<std::uint8_t> pathBytes;
  FolderGrant grant;
  if (!DecodeBase64(fields[1], pathBytes) || !DecodeBase64(fields[2], grant.bookmark) || pathBytes.empty())
    return std::nullopt;
  grant.path = fs::path(std::string(pathBytes.begin(), pathBytes.end()));
  grant.mode = fields[0] == "W" ? FolderAccessMode::ReadWrite : FolderAccessMode::ReadOnly;
  return grant;
}

std::string GrantLine(const FolderGrant& grant) {
  const std::string& path = grant.path.native();
  std::string line = grant.mode == FolderAccessMode::ReadWrite ? "W" : "R";
  line += '\t';
  line += EncodeBase64(path.data(), path.size());
  line += '\t';
  line += EncodeBase64(grant.bookmark.data(), grant.bookmark.size());
  line += '\n';
  return line;
}

}  // namespace

bool FolderGrantStore::SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ecA;
  std::error_code ecB;
  const fs::file_status statusA = fs::status(a, ecA);
  const fs::file_status statusB = fs::status(b, ecB);
  if (!ecA && !ecB && fs::exists(statusA) && fs::exists(statusB)) {
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  return a.lexically_normal() == b.lexically_normal();
}

bool FolderGrantStore::LoadFrom(const fs::path& file) {
  grants.clear();
  // Only a file that is not there is an empty store. One that exists but
  // cannot be read (no permission, an I/O error) must not pass for empty:
  // the next save would replace every grant in it. O_NONBLOCK keeps a FIFO
  // from stalling the open; only a regular file of sane size is read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) && file == path;  // ENOTDIR: a parent is a file
  std::string bytes;
  bool read = false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<std::uintmax_t>(st.st_size) <= kMaxGrantFileBytes) {
    read = true;
    char chunk[8192];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > kMaxGrantFileBytes) {
        read = false;
        break;
      }
      if (got == 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  if (!read) return false;

  std::string_view rest(bytes);
  const auto nextLine = [&rest](std::string& line) {
    if (rest.empty()) return false;
    const std::size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    DropCarriageReturn(line);
    return true;
  };
  std::string line;
  if (!nextLine(line) || line != ExpectedHeader()) return false;
  while (nextLine(line)) {
    if (auto grant = ParseGrantLine(line)) grants.push_back(std::move(*grant));
  }
  return true;
}

bool FolderGrantStore::Load(const fs::path& file) {
  path = file;
  loadedFromBackup = false;
  if (LoadFrom(file)) return true;
  if (LoadFrom(PathWithSuffix(file, L".bak"))) {
    loadedFromBackup = true;
    (void)Save();
    return true;
  }
  grants.clear();
  return false;
}

bool FolderGrantStore::Save() {
  if (path.empty()) return false;
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return false;
  }
  std::string text = ExpectedHeader() + '\n';
  for (const FolderGrant& grant : grants) text += GrantLine(grant);
  // The durable commit's staging name carries this run's token, so another
  // running instance saving at the same moment never shares it.
  return CommitTextFile(path, text);
}

const FolderGrant* FolderGrantStore::Find(const fs::path& grantPath) const {
  for (const FolderGrant& grant : grants)
    if (SamePath(grant.path, grantPath)) return &grant;
  return nullptr;
}

bool FolderGrantStore::Upsert(const FolderGrant& grant) {
  std::vector<FolderGrant> before = grants;
  bool replaced = false;
  for (FolderGrant& existing : grants) {
    if (SamePath(existing.path, grant.path)) {
      existing = grant;
      replaced = true;
      break;
    }
  }
  if (!replaced) grants.push_back(grant);
  if (Save()) return true;
  grants = std::move(before);
  return false;
}

bool FolderGrantStore::Remove(const fs::path& grantPath) {
  std::vector<FolderGrant> before = grants;
  std::erase_if(grants, [&](const FolderGrant& grant) { return SamePath(grant.path, grantPath); });
  if (grants.size() == before.size()) return true;
  if (Save()) return true;
  grants = std::move(before);
  return false;
}

}  // namespace zk::platform
