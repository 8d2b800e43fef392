#pragma once

// The persistent list of folder grants: "folder-access.dat" in the data folder
// (AppPaths::folderAccessFile).
//
// File format (text, "\n" line ends; "\r\n" is read the same):
//   <folder-grant key of zk::GetAppInfo()> TAB "1"           header line
//   <"W" or "R"> TAB <Base64 of path> TAB <Base64 of bookmark> one line per grant
// A file whose header differs in any byte is unreadable: Load then reads the
// backup (".bak") and, when that is good, rewrites the main file from it. A
// grant line that does not split into exactly three fields, whose letter is not
// "W" or "R", whose Base64 does not decode, or whose path is empty is skipped.
//
// Saves go through the durable commit, keeping the previous file as the backup.
// A failed Upsert or Remove leaves the list in memory as it was, so it always
// matches the file. Not synchronised: one owner (the access registry) uses it.

#include "framework/platform/FolderGrant.h"

#include <filesystem>
#include <vector>

namespace zk::platform {

class FolderGrantStore {
 public:
  std::filesystem::path path;       // the grant file; empty until Load
  std::vector<FolderGrant> grants;  // file order; new grants are appended
  bool loadedFromBackup = false;    // the last Load had to read the backup

  // Sets `path` and reads it; a missing file is an empty store (true). When
  // the file cannot be used, reads the backup, saves at once and sets
  // loadedFromBackup (true). When both fail: false with no grants.
  bool Load(const std::filesystem::path& file);

  // Reads one file into `grants` (cleared first). A file that does not
  // exist is an empty store only when it is the store's own `path` (true);
  // any other missing file (a missing backup) gives false. False on a bad
  // header, a file that exists but cannot be opened or read, and anything
  // but a regular file of at most 16 MiB (a FIFO is never waited for).
  bool LoadFrom(const std::filesystem::path& file);

  // Writes header and grants durably to `path` (CommitTextFile: the staging
  // file is named with the run's token, the previous file becomes the
  // backup). False for an empty path or any failure (the staging file is
  // removed; the old file stays).
  bool Save();

  // The first grant whose path is the same file or folder (see SamePath).
  const FolderGrant* Find(const std::filesystem::path& grantPath) const;

  // Replaces path, bookmark and mode of the first grant with the same path,
  // or appends; then saves. False (list unchanged) when saving failed.
  bool Upsert(const FolderGrant& grant);

  // Removes every grant with the same path and saves when something went.
  // True when nothing matched; false (list unchanged) when saving failed.
  bool Remove(const std::filesystem::path& grantPath);

  // Sameness of stored paths: when both statuses can be read and both exist,
  // the file system decides whether they are the same object; otherwise
  // their lexically normal forms are compared.
  static bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);
};

}  // namespace zk::platform
