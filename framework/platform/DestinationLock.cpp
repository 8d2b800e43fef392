#include "framework/platform/DestinationLock.h"

#include "framework/platform/PathUtil.h"
#include "framework/platform/UserRuntimeDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

// Opens (creating it with mode 0600) the lock file at `path` without following a link,
// and keeps it only when it is a regular file the effective user owns. -1 otherwise.
int OpenOwnLockFile(const fs::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

enum class TryLock { locked, busy, failed };

TryLock TryLockExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return TryLock::locked;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? TryLock::busy : TryLock::failed;
  }
}

void Unlock(int fd) {
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

RuntimeFileLock::RuntimeFileLock(std::string_view name, std::chrono::milliseconds wait,
                                 std::chrono::milliseconds poll) {
  if (!IsPlainFileName(name)) return;
  const fs::path folder = UserRuntimeDirectory();
  if (folder.empty()) return;
  path_ = folder / fs::path(std::string(name));
  const int fd = OpenOwnLockFile(path_);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const TryLock attempt = TryLockExclusive(fd);
    if (attempt == TryLock::locked) {
      state_ = RuntimeLockState::held;
      descriptor_ = fd;
      return;
    }
    if (attempt == TryLock::failed) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      state_ = RuntimeLockState::busy;
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, deadline - now));
  }
  ::close(fd);
}

RuntimeFileLock::~RuntimeFileLock() {
  if (descriptor_ >= 0) Unlock(descriptor_);
}

namespace detail {
namespace {

namespace fs = std::filesystem;

struct LocalRegistry {
  std::mutex mutex;
  std::condition_variable released;  // a key left the set
  std::unordered_set<std::uint64_t> keys;
};

// Never destroyed: locks may still be released by threads running at exit.
LocalRegistry& Registry() {
  static LocalRegistry* registry = new LocalRegistry();
  return *registry;
}

}  // namespace

std::uint64_t DestinationPathKey(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec || canonical.empty()) canonical = NormalizePathLexically(path);
  return PathTextKey(canonical);
}

fs::path DestinationPublishLockPath(std::uint64_t key) {
  const fs::path runtime = UserRuntimeDirectory();
  if (runtime.empty()) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(key));
  return runtime / "zkcore-publish-locks" / name;
}

DestinationLocalWriteLock::DestinationLocalWriteLock(const fs::path& destination, bool wait)
    : key_(DestinationPathKey(destination)) {
  LocalRegistry& registry = Registry();
  std::unique_lock<std::mutex> guard(registry.mutex);
  if (wait) registry.released.wait(guard, [&] { return registry.keys.count(key_) == 0; });
  held_ = registry.keys.insert(key_).second;
}

DestinationLocalWriteLock::~DestinationLocalWriteLock() {
  if (!held_) return;
  LocalRegistry& registry = Registry();
  {
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.keys.erase(key_);
  }
  registry.released.notify_all();
}

DestinationPublishLock::DestinationPublishLock(const fs::path& destination, bool strict) {
  const fs::path lockFile = DestinationPublishLockPath(DestinationPathKey(destination));
  // The folder lives in the per-user folder and is private itself, so no
  // other user can plant a link or a file of their own under its names.
  if (lockFile.empty() || !EnsurePrivateDirectory(lockFile.parent_path())) {
    held_ = !strict;
    return;
  }
  const int fd = OpenOwnLockFile(lockFile);
  if (fd < 0) {
    held_ = !strict;
    return;
  }
  const TryLock attempt = TryLockExclusive(fd);
  if (attempt == TryLock::locked) {
    held_ = true;
    descriptor_ = fd;
    return;
  }
  ::close(fd);
  held_ = attempt == TryLock::busy ? false : !strict;
}

DestinationPublishLock::~DestinationPublishLock() {
  if (descriptor_ >= 0) Unlock(descriptor_);
}

DestinationRevision ReadDestinationRevision(const fs::path& path) {
  DestinationRevision revision;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::none) {
    revision.valid = !ec;
    return revision;
  }
  revision.valid = true;
  if (status.type() == fs::file_type::not_found) return revision;
  revision.exists = true;
  revision.identity = ReadFileIdentity(path);
  revision.valid = revision.identity.valid;
  return revision;
}

bool SameDestinationRevision(const DestinationRevision& before, const DestinationRevision& after) {
  if (!before.valid || !after.valid || before.exists != after.exists) return false;
  if (!before.exists) return true;
  const FileIdentity& a = before.identity;
  const FileIdentity& b = after.identity;
  return a.device == b.device && a.size == b.size && a.fileId == b.fileId && a.modifiedNs == b.modifiedNs &&
         a.changedNs == b.changedNs;
}

}  // namespace detail

bool WithExclusivePathLock(const std::filesystem::path& path, const std::function<void()>& action) {
  if (path.empty() || !action) return false;
  detail::DestinationLocalWriteLock local(path);
  if (!local.held()) return false;
  detail::DestinationPublishLock publish(path, /*strict=*/true);
  if (!publish.held()) return false;
  action();
  return true;
}

}  // namespace zk::platform
