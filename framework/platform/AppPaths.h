#pragma once

// The application's folders and fixed files, derived in one place from the
// product code of the application information record (zk::GetAppInfo).
//
// Layout on this platform (XDG):
//   data folder   $XDG_DATA_HOME/<product>   (default ~/.local/share/<product>)
//   cache folder  $XDG_CACHE_HOME/<product>  (default ~/.cache/<product>)
//   temp folder   <per-user runtime folder>/<product>   (see UserRuntimeDir.h)
// The environment variable <PRODUCT>_DATA_DIR (product code upper-cased, e.g.
// VEDIRUDEDEZ_DATA_DIR), when set and not empty, is used unchanged as the data
// folder, and the cache folder becomes <data>/Cache.
//
// All paths are native (UTF-8) file-system paths.

#include <filesystem>
#include <optional>

namespace zk::platform {

struct AppPaths {
  std::filesystem::path dataDirectory;            // override folder, else XDG data home + product code
  std::filesystem::path cacheDirectory;           // <data>/Cache with the override, else XDG cache home + product code
  std::filesystem::path tempDirectory;            // per-user runtime folder + product code
  std::filesystem::path resourceDirectory;        // the folder holding the running program
  std::filesystem::path libraryFile;              // <data>/<library file name of the app record>
  std::filesystem::path settingsFile;             // <data>/<settings file name of the app record>
  std::filesystem::path workspacesFile;           // <data>/<workspaces file name of the app record>
  std::filesystem::path workspacesSaveFile;       // always equal to workspacesFile
  std::filesystem::path folderAccessFile;         // <data>/folder-access.dat
  std::filesystem::path logFile;                  // <data>/startup.log
  std::filesystem::path autosaveDirectory;        // <data>/Autosave
  std::filesystem::path stagingJournalDirectory;  // <data>/export-staging, created by the first record
  std::filesystem::path peaksDirectory;           // <cache>/peaks
  std::filesystem::path filmstripsDirectory;      // <cache>/filmstrips
  std::filesystem::path proxiesDirectory;         // <cache>/proxies
  std::filesystem::path previewsDirectory;        // <cache>/previews
};

// Resolves every path and creates the folders (data, cache, Autosave, the four
// media caches and the temporary folder). Computed anew at every call; safe
// from any thread. Empty when any folder cannot be found or created; no
// message is produced, each caller decides how to carry on.
std::optional<AppPaths> ResolveAppPaths();

// The user's standard folders as the desktop names them (XDG_*_DIR entries of
// $XDG_CONFIG_HOME/user-dirs.dirs).
// Videos: that folder, created when missing; when the desktop does not name
// one, $HOME/Movies (not created); empty when HOME is unset or empty too.
std::filesystem::path UserVideosDirectory();
// Desktop: that folder, else $HOME/Desktop (the desktop's own default). Not
// created; empty when neither is known.
std::filesystem::path UserDesktopDirectory();
// Documents: that folder; not created; empty when the desktop does not name one.
std::filesystem::path UserDocumentsDirectory();

// True when APP_SANDBOX_CONTAINER_ID is set and not empty. Read at every call.
bool AppSandboxActive();

}  // namespace zk::platform
