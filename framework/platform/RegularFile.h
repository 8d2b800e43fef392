#pragma once

// Reading a whole regular file with a size limit, safely for paths that come
// from outside (a project path typed or sent by automation): the file is opened
// without blocking, so a FIFO or a device under the name never hangs the
// caller, and what was opened is judged, not the name, so a file swapped in
// after a check is never read by mistake.
//
// Any thread; nothing throws. Failures come back as a FileReadFailure.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zk::platform {

// Why a whole-file read failed.
enum class FileReadFailure {
  None,        // the read succeeded
  NotRegular,  // something other than a regular file (after links): a folder, a FIFO, a device
  TooLarge,    // above the limit, also when it grew past it while being read
  Unreadable,  // no permission, or a read error
  Missing,     // nothing is at the path (or a folder on the way is missing)
};

// Reads the regular file at `path` (links followed) whole as raw bytes, at most
// `maxBytes` of them, into *bytes (may be null to only check). An empty file
// gives true and no bytes. On failure *bytes is left alone and *failure (may be
// null) says why; on success *failure is None.
bool ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* bytes,
                     FileReadFailure* failure = nullptr);

}  // namespace zk::platform
