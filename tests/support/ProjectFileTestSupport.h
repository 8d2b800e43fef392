#pragma once
// Shared helpers of the project file tests: a private temporary folder per test, whole
// file reads and writes, and the lock file a save takes.

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <string>

#include "framework/core/Hash.h"
#include "framework/platform/UserRuntimeDir.h"
#include "project/file/ProjectFileIO.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace mt::project::testing {

// A fresh folder under the test temporary folder, removed when the object ends.
struct TempFolder : zk::test::TempDir {
  TempFolder() : TempDir("vu-project-file") {}
};

using zk::test::ReadText;
using zk::test::WriteText;

// The lock file a save of `destination` takes (in the private runtime folder).
inline std::filesystem::path SaveLockPathFor(const std::filesystem::path& destination) {
  const uint64_t key = zk::Fnv1a64(NormalizedProjectFilePath(destination).string());
  char hex[17];
  const auto result = std::to_chars(hex, hex + sizeof hex, key, 16);
  return zk::platform::UserRuntimeDirectory() / ("zoa-project-save-" + std::string(hex, result.ptr) + ".lock");
}

}  // namespace mt::project::testing
