#pragma once

// Keeping writers of one destination file apart, and telling whether somebody
// else changed a destination during a slow write.
//
// Two levels of lock, always taken in this order and released in reverse:
//   - the local write lock: a process-wide set of destination keys, so that two
//     threads of one process never write the same destination;
//   - the publish lock: an advisory flock on a lock file
//       <per-user temporary folder>/zkcore-publish-locks/<key as 16 hex digits>.lock
//     (see UserRuntimeDir.h), so that two processes do not. A lock dies with
//     its descriptor, so a process that ends, however it ends, leaves no lock
//     held; the lock files themselves are never deleted.
// Neither lock ever waits: a lock held by someone else is simply not granted.
//
// A RuntimeFileLock is the same advisory lock on a lock file the caller names, for a
// caller that keys its destinations itself and may wait a moment for another holder.
//
// Every lock file is opened without following a link and accepted only when it is a
// regular file the effective user owns (made with mode 0600), so that nobody else can
// plant it or share it.

#include "framework/platform/FileIdentity.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace zk::platform {

// What trying for a RuntimeFileLock came to.
enum class RuntimeLockState {
  held,         // this object holds the lock
  busy,         // another holder kept it for the whole wait
  unavailable,  // no lock file could be had: no per-user folder, a bad name, or something
                // other than this user's regular file under the name
};

// An exclusive advisory lock (flock) on <per-user runtime folder>/<name> (see
// UserRuntimeDir.h), held while the object lives; it dies with its descriptor, so a
// process that ends leaves no lock held. The lock file is never deleted. Whether work
// goes on without the lock when it is unavailable is the caller's choice.
// Any thread; the constructor may sleep for up to `wait`.
class RuntimeFileLock {
 public:
  // Tries at once and then every `poll` until `wait` has passed. `name` is one plain
  // file name (no separator, not "." or "..").
  explicit RuntimeFileLock(std::string_view name, std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                           std::chrono::milliseconds poll = std::chrono::milliseconds(25));
  ~RuntimeFileLock();
  RuntimeFileLock(const RuntimeFileLock&) = delete;
  RuntimeFileLock& operator=(const RuntimeFileLock&) = delete;

  RuntimeLockState state() const { return state_; }
  bool held() const { return state_ == RuntimeLockState::held; }
  // The lock file; empty when there is no per-user folder or the name is refused.
  const std::filesystem::path& path() const { return path_; }

 private:
  RuntimeLockState state_ = RuntimeLockState::unavailable;
  std::filesystem::path path_;
  int descriptor_ = -1;
};

// Runs `action` while both locks of `path` are held (the publish lock in its
// strict form). Returns whether it ran: false for an empty path or action,
// when another writer holds either lock (also this very call, nested), or when
// no lock file can be made. An exception from `action` passes on after the
// locks are released.
bool WithExclusivePathLock(const std::filesystem::path& path, const std::function<void()>& action);

namespace detail {

// 64-bit key naming a destination independently of how its path is written:
// FNV-1a over the 32-bit characters of the weakly canonical path (links of
// existing parent folders resolved), else of the lexically normal path.
std::uint64_t DestinationPathKey(const std::filesystem::path& path);

// The lock file of a destination key (empty when there is no per-user folder).
std::filesystem::path DestinationPublishLockPath(std::uint64_t key);

// Holds the destination's key in the process-wide registry while `held`.
// The plain form never waits (not held when another holder has the key); the
// waiting form (wait = true) blocks until the key is free and is always held.
// A thread must not wait for a key it already holds.
class DestinationLocalWriteLock {
 public:
  explicit DestinationLocalWriteLock(const std::filesystem::path& destination, bool wait = false);
  ~DestinationLocalWriteLock();
  DestinationLocalWriteLock(const DestinationLocalWriteLock&) = delete;
  DestinationLocalWriteLock& operator=(const DestinationLocalWriteLock&) = delete;

  bool held() const { return held_; }

 private:
  std::uint64_t key_ = 0;
  bool held_ = false;
};

// Holds an exclusive flock on the destination's lock file while `held`.
// Lenient (strict = false): granted also when no lock file can be made, so
// that the write goes ahead unprotected; refused only on real contention.
// Strict: refused in that case too.
class DestinationPublishLock {
 public:
  DestinationPublishLock(const std::filesystem::path& destination, bool strict);
  ~DestinationPublishLock();
  DestinationPublishLock(const DestinationPublishLock&) = delete;
  DestinationPublishLock& operator=(const DestinationPublishLock&) = delete;

  bool held() const { return held_; }

 private:
  bool held_ = false;
  int descriptor_ = -1;
};

// The state of a destination at one moment.
struct DestinationRevision {
  bool valid = false;     // the state could be read
  bool exists = false;    // a file was there
  FileIdentity identity;  // meaningful only when exists
};

DestinationRevision ReadDestinationRevision(const std::filesystem::path& path);

// True when both are valid and show the same state: both absent, or both
// present with equal device, size, serial, modification and change times.
bool SameDestinationRevision(const DestinationRevision& before, const DestinationRevision& after);

}  // namespace detail
}  // namespace zk::platform
