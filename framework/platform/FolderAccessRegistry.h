#pragma once

// The application's folder permissions: the stored grants and the scopes they
// resolved to. The application object keeps one, loads it once at start-up
// from AppPaths::folderAccessFile, adds a grant for each folder or file the
// user picks with access, and asks HasAccess before it reads a folder the user
// named earlier (asking for the folder again when the answer is false).
//
// After Load, `store.loadedFromBackup` and `lapsed` tell what to report.
// Not synchronised: the UI thread owns it.

#include "framework/platform/FolderGrant.h"
#include "framework/platform/FolderGrantStore.h"

#include <filesystem>
#include <vector>

namespace zk::platform {

class FolderAccessRegistry {
 public:
  FolderGrantStore store;
  std::vector<FolderAccessScope> scopes;      // grants in force
  std::vector<std::filesystem::path> lapsed;  // stored grants that did not resolve at Load (kept stored)

  // Clears scopes and lapsed, loads the store (false when that fails) and
  // resolves every grant. Stale bookmarks are replaced in the file by their
  // refreshed form, keeping the stored path. True when every such update was
  // saved.
  bool Load(const std::filesystem::path& file);

  // Resolves and stores a new grant (a stale one takes the resolved path and
  // the refreshed bookmark). Replaces any scope of the same folder and clears
  // it from `lapsed`. False, with nothing changed, when the grant does not
  // resolve or cannot be saved.
  bool Add(FolderGrant grant);

  // Forgets the grant of `grantPath` on disk, then its scopes and lapsed
  // entry. False, with scopes and lapsed untouched, when saving failed.
  bool Remove(const std::filesystem::path& grantPath);

  // True when `target` is a granted file or folder or lies inside a granted
  // folder.
  bool HasAccess(const std::filesystem::path& target) const;

  // The same file or folder per the file system; else equal lexically
  // normal forms.
  static bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);
};

}  // namespace zk::platform
