#pragma once
// The file-level helpers shared by save, load and recovery copies: the normalized form
// of a project path, a bounded whole-file read and the fingerprint of a file's bytes
// (zk::Fnv1a64 with the standard basis).
// Internal to the project file code. Safe from any thread; nothing throws.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/platform/RegularFile.h"
#include "project/ProjectFileState.h"

namespace mt::project {

// The weakly canonical path (links of the existing part resolved, "." and ".." folded);
// the lexically normal absolute path when that fails.
std::filesystem::path NormalizedProjectFilePath(const std::filesystem::path& path);

// Why a whole-file read failed (None, NotRegular, TooLarge, Unreadable).
using FileReadFailure = zk::platform::FileReadFailure;

// Reads a regular file whole as raw bytes, at most `maxBytes` of them. Anything but a
// regular file (after links), a file above the limit (also one that grows past it while
// being read) and read errors fail; nothing at the path (or a dangling link) is Missing.
// An empty file gives true and no bytes.
bool ReadProjectFileBytes(const std::filesystem::path& path, std::string* bytes, uint64_t maxBytes,
                          FileReadFailure* failure = nullptr);

// The fingerprint of the file's current bytes; observed false when it cannot be read.
ProjectFileState ObserveProjectFile(const std::filesystem::path& path, uint64_t maxBytes);

// The file state of bytes at a path (after a save or a load).
ProjectFileState FileStateOf(const std::filesystem::path& path, std::string_view bytes);

// The message a refused read of a project file gives.
std::string ProjectFileReadMessage(FileReadFailure failure, uint64_t maxBytes);

}  // namespace mt::project
