#include "framework/platform/UserRuntimeDir.h"

#include "framework/core/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zk::platform {
namespace {

void SetError(std::wstring* error, std::wstring text) {
  if (error != nullptr) *error = std::move(text);
}

std::wstring Quoted(const std::filesystem::path& path) {
  return L"\"" + zk::ToWide(path.native()) + L"\"";
}

// Checks an existing folder through a descriptor opened without following a
// link, so that the answer is about the folder itself and not a link target.
bool CheckPrivateDirectory(const std::filesystem::path& folder, std::wstring* error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP || err == ENOTDIR) {
      SetError(error, L"The temporary folder " + Quoted(folder) +
                          L" is not a real folder. Remove it so that a private folder can be created.");
    } else {
      SetError(error, L"The temporary folder " + Quoted(folder) + L" cannot be opened (" +
                          zk::ToWide(std::strerror(err)) + L"). Check its permissions.");
    }
    return false;
  }
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!statted || !S_ISDIR(st.st_mode)) {
    SetError(error, L"The temporary folder " + Quoted(folder) + L" cannot be checked. Check its permissions.");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    SetError(error, L"The temporary folder " + Quoted(folder) +
                        L" belongs to another user. Remove it or set XDG_RUNTIME_DIR to a folder of your own.");
    return false;
  }
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    SetError(error, L"The temporary folder " + Quoted(folder) +
                        L" is open to other users. Restrict it to your own account (chmod 700) and try again.");
    return false;
  }
  return true;
}

}  // namespace

bool EnsurePrivateDirectory(const std::filesystem::path& folder, std::wstring* error) {
  if (folder.empty()) {
    SetError(error, L"No temporary folder was given. Set XDG_RUNTIME_DIR or TMPDIR to a private folder.");
    return false;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    const int err = errno;
    SetError(error, L"The temporary folder " + Quoted(folder) + L" cannot be created (" +
                        zk::ToWide(std::strerror(err)) + L"). Check that its parent folder is writable.");
    return false;
  }
  return CheckPrivateDirectory(folder, error);
}

std::filesystem::path UserRuntimeDirectory(std::wstring* error) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    std::filesystem::path folder(runtime);
    // An unsuitable runtime folder is passed over in favour of our own one.
    if (CheckPrivateDirectory(folder, nullptr)) return folder;
  }
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec || base.empty()) base = "/tmp";
  std::filesystem::path folder = base / ("zk-" + std::to_string(static_cast<unsigned long long>(::geteuid())));
  if (!EnsurePrivateDirectory(folder, error)) return {};
  return folder;
}

}  // namespace zk::platform
