#pragma once

// Folder grants: a lasting permission to reach a folder or file that the user
// chose in a dialog, kept across restarts.
//
// On this platform no sandbox stands between the program and the file system,
// so a bookmark is the program's own small record of what was chosen: the path
// and the device and inode numbers it had. It resolves while the path exists;
// it is stale when the path now names another file system object (the folder
// was removed and made again, or replaced), in which case resolution offers a
// refreshed bookmark for the object there now. The bytes are opaque to callers:
// they are stored (Base64) in the grant file and handed back here.
//
// Free functions; any thread; nothing throws.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace zk::platform {

enum class FolderAccessMode : int {
  ReadOnly = 0,   // "R" in the grant file
  ReadWrite = 1,  // "W" in the grant file; any value other than 0 asks for read and write
};

// One stored permission.
struct FolderGrant {
  std::filesystem::path path;          // the folder or file as chosen (native UTF-8)
  std::vector<std::uint8_t> bookmark;  // bookmark bytes; may be empty (then it never resolves)
  FolderAccessMode mode = FolderAccessMode::ReadOnly;
};

// A grant in force. Copies share one state; access lasts while any copy lives.
struct FolderAccessScope {
  // What the resolution holds on to while the scope lives.
  struct State {
    std::filesystem::path resolvedPath;
    bool accessStarted = false;  // the object could be reached with the grant's access
  };

  std::filesystem::path path;                   // where the bookmark resolved to
  bool stale = false;                           // the object at the path is not the one recorded
  std::vector<std::uint8_t> refreshedBookmark;  // a bookmark for what is there now, when stale
  std::shared_ptr<const State> state;
};

// Makes a grant for `path` (a folder or a file that exists now): {path as
// given, a bookmark of it, mode}. Empty when the path is empty or its status
// cannot be read.
std::optional<FolderGrant> CreateFolderGrant(const std::filesystem::path& path, FolderAccessMode mode);

// Resolves bookmark bytes made by CreateFolderGrant. Empty for empty or
// unreadable bytes and when the recorded path no longer exists. When the object
// cannot be reached with the mode's access (read, or read and write) the scope
// is still given, with accessStarted false, unless the process runs sandboxed
// (APP_SANDBOX_CONTAINER_ID set), where it is empty. `path` is used as the
// scope's path when the bookmark records none.
std::optional<FolderAccessScope> ResolveFolderGrant(const std::vector<std::uint8_t>& bookmark,
                                                    const std::filesystem::path& path, FolderAccessMode mode);

}  // namespace zk::platform
