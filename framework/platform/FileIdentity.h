#pragma once

// What identifies one state of a file: which file it is (device and serial
// number) and when and how it last changed. Two reads that give equal
// identities saw the same, unchanged file; used across the system to tell
// whether a media file or a destination changed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zk::platform {

struct FileIdentity {
  std::int64_t device = 0;      // device number of the file system holding the file
  std::int64_t size = 0;        // bytes
  std::wstring fileId;          // serial (inode) number, lower-case hex without leading zeros
  std::int64_t modifiedNs = 0;  // modification time, ns since the epoch
  std::int64_t changedNs = 0;   // status-change time, ns since the epoch
  bool valid = false;           // true when fileId is not empty
};

// Reads the identity (following a symbolic link). All fields zero or empty and
// `valid` false when the file's status cannot be read.
FileIdentity ReadFileIdentity(const std::filesystem::path& path);

}  // namespace zk::platform
