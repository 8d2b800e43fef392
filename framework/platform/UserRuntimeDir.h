#pragma once

// The per-user private folder for temporary files and lock files.
//
// The shared system temporary folder is writable by everybody, so a fixed name
// there (a lock file, a staging folder) could be planted in advance by another
// user as a symbolic link or a folder they own. Everything the framework keeps
// in a temporary place therefore lives in a folder that only the current user
// can enter:
//   1. $XDG_RUNTIME_DIR when it is set, absolute and passes the checks below;
//   2. otherwise <system temporary folder>/zk-<user id>, created with mode 0700.
// A folder passes when it is a real folder (not a symbolic link), owned by the
// effective user, and grants no access to group or others.
//
// Safe from any thread; computed anew at every call (a few system calls).

#include <filesystem>
#include <string>

namespace zk::platform {

// The per-user folder, created when needed. Empty on failure; `error` (may be
// null) then receives a whole sentence for the user naming the remedy.
std::filesystem::path UserRuntimeDirectory(std::wstring* error = nullptr);

// Creates `folder` (one level, mode 0700) when missing and checks it without
// following a symbolic link at its last component: it must be a folder owned
// by the effective user with no group or other access. False with a message in
// `error` (may be null) otherwise; an existing unsafe folder is never changed.
bool EnsurePrivateDirectory(const std::filesystem::path& folder, std::wstring* error = nullptr);

}  // namespace zk::platform
