#include "framework/platform/DestinationLock.h"

#include "framework/platform/PathUtil.h"
#include "framework/platform/UserRuntimeDir.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

namespace zk::platform {
namespace detail {
namespace {

namespace fs = std::filesystem;

struct LocalRegistry {
    std::mutex mutex;
    std::condition_variable released; // a key left the set
    std::unordered_set<std::uint64_t> keys;
};

// Never destroyed: locks may still be released by threads running at exit.
LocalRegistry& Registry()
{
    static LocalRegistry* registry = new LocalRegistry();
    return *registry;
}

} // namespace

std::uint64_t DestinationPathKey(const fs::path& path)
{
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec || canonical.empty())
        canonical = NormalizePathLexically(path);
    return PathTextKey(canonical);
}

fs::path DestinationPublishLockPath(std::uint64_t key)
{
    const fs::path runtime = UserRuntimeDirectory();
    if (runtime.empty())
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(key));
    return runtime / "zkcore-publish-locks" / name;
}

DestinationLocalWriteLock::DestinationLocalWriteLock(const fs::path& destination, bool wait)
    : key_(DestinationPathKey(destination))
{
    LocalRegistry& registry = Registry();
    std::unique_lock<std::mutex> guard(registry.mutex);
    if (wait)
        registry.released.wait(guard, [&] { return registry.keys.count(key_) == 0; });
    held_ = registry.keys.insert(key_).second;
}

DestinationLocalWriteLock::~DestinationLocalWriteLock()
{
    if (!held_)
        return;
    LocalRegistry& registry = Registry();
    {
        std::lock_guard<std::mutex> guard(registry.mutex);
        registry.keys.erase(key_);
    }
    registry.released.notify_all();
}

DestinationPublishLock::DestinationPublishLock(const fs::path& destination, bool strict)
{
    const fs::path lockFile = DestinationPublishLockPath(DestinationPathKey(destination));
    // The folder lives in the per-user folder and is private itself, so no
    // other user can plant a link or a file of their own under its names.
    if (lockFile.empty() || !EnsurePrivateDirectory(lockFile.parent_path())) {
        held_ = !strict;
        return;
    }
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        held_ = !strict;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        descriptor_ = fd;
        return;
    }
    const int err = errno;
    ::close(fd);
    held_ = (err == EWOULDBLOCK) ? false : !strict;
}

DestinationPublishLock::~DestinationPublishLock()
{
    if (descriptor_ < 0)
        return;
    if (held_)
        ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
}

DestinationRevision ReadDestinationRevision(const fs::path& path)
{
    DestinationRevision revision;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::none) {
        revision.valid = !ec;
        return revision;
    }
    revision.valid = true;
    if (status.type() == fs::file_type::not_found)
        return revision;
    revision.exists = true;
    revision.identity = ReadFileIdentity(path);
    revision.valid = revision.identity.valid;
    return revision;
}

bool SameDestinationRevision(const DestinationRevision& before, const DestinationRevision& after)
{
    if (!before.valid || !after.valid || before.exists != after.exists)
        return false;
    if (!before.exists)
        return true;
    const FileIdentity& a = before.identity;
    const FileIdentity& b = after.identity;
    return a.device == b.device && a.size == b.size && a.fileId == b.fileId && a.modifiedNs == b.modifiedNs &&
           a.changedNs == b.changedNs;
}

} // namespace detail

bool WithExclusivePathLock(const std::filesystem::path& path, const std::function<void()>& action)
{
    if (path.empty() || !action)
        return false;
    detail::DestinationLocalWriteLock local(path);
    if (!local.held())
        return false;
    detail::DestinationPublishLock publish(path, /*strict=*/true);
    if (!publish.held())
        return false;
    action();
    return true;
}

} // namespace zk::platform
