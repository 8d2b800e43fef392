#include "framework/platform/AppPaths.h"

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/PathUtil.h"
#include "framework/platform/UserRuntimeDir.h"

#include <unistd.h>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <string>
#include <system_error>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are to be ignored), else the home folder joined with `fallback`.
fs::path XdgBase(const char* variable, const char* fallback) {
  const std::string value = EnvText(variable);
  if (!value.empty() && value.front() == '/') return fs::path(value);
  const fs::path home = UserHomeDirectory();
  if (home.empty()) return {};
  return home / fallback;
}

// The folder `name` inside a standard base folder, created with its parents.
std::optional<fs::path> Directory(const fs::path& base, const std::string& name) {
  if (base.empty() || name.empty()) return std::nullopt;
  fs::path folder = base / name;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec) || ec) return std::nullopt;
  return folder;
}

// The entry XDG_<key>_DIR of user-dirs.dirs, e.g. XDG_VIDEOS_DIR="$HOME/Videos".
// Empty when the file or the entry is missing or the value is not a path.
fs::path UserDirsEntry(const std::string& key) {
  const fs::path config = XdgBase("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  if (!in) return {};
  const std::string wanted = "XDG_" + key + "_DIR=";
  std::string line;
  std::string value;
  while (std::getline(in, line)) {
    if (line.rfind(wanted, 0) != 0) continue;
    value = line.substr(wanted.size());
  }
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  if (value.rfind("$HOME", 0) == 0) {
    const fs::path home = UserHomeDirectory();
    if (home.empty()) return {};
    std::string rest = value.substr(5);
    if (!rest.empty() && rest.front() != '/') return {};
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return rest.empty() ? home : home / rest;
  }
  if (value.empty() || value.front() != '/') return {};
  return fs::path(value);
}

fs::path ProgramDirectory() {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  return program.parent_path();
}

}  // namespace

bool AppSandboxActive() {
  return !EnvText("APP_SANDBOX_CONTAINER_ID").empty();
}

std::optional<AppPaths> ResolveAppPaths() {
  const zk::AppInfo& info = zk::GetAppInfo();
  const std::string product = zk::ToUtf8(info.productCode);
  if (product.empty()) return std::nullopt;

  std::wstring overrideName;
  for (wchar_t c : info.productCode)
    overrideName.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
  overrideName += L"_DATA_DIR";
  const std::string overrideValue = EnvText(zk::ToUtf8(overrideName).c_str());

  AppPaths paths;
  if (!overrideValue.empty()) {
    paths.dataDirectory = fs::path(overrideValue);
    paths.cacheDirectory = paths.dataDirectory / "Cache";
  } else {
    std::optional<fs::path> data = Directory(XdgBase("XDG_DATA_HOME", ".local/share"), product);
    std::optional<fs::path> cache = Directory(XdgBase("XDG_CACHE_HOME", ".cache"), product);
    if (!data || !cache) return std::nullopt;
    paths.dataDirectory = *data;
    paths.cacheDirectory = *cache;
  }

  const fs::path runtime = UserRuntimeDirectory();
  if (runtime.empty()) return std::nullopt;
  paths.tempDirectory = runtime / product;
  if (!EnsurePrivateDirectory(paths.tempDirectory)) return std::nullopt;

  paths.resourceDirectory = ProgramDirectory();
  if (paths.resourceDirectory.empty()) return std::nullopt;

  paths.libraryFile = paths.dataDirectory / info.libraryFileName;
  paths.settingsFile = paths.dataDirectory / info.settingsFileName;
  paths.workspacesFile = paths.dataDirectory / info.workspacesFileName;
  paths.workspacesSaveFile = paths.workspacesFile;
  paths.folderAccessFile = paths.dataDirectory / "folder-access.dat";
  paths.logFile = paths.dataDirectory / "startup.log";
  paths.autosaveDirectory = paths.dataDirectory / "Autosave";
  paths.stagingJournalDirectory = paths.dataDirectory / "export-staging";
  paths.peaksDirectory = paths.cacheDirectory / "peaks";
  paths.filmstripsDirectory = paths.cacheDirectory / "filmstrips";
  paths.proxiesDirectory = paths.cacheDirectory / "proxies";
  paths.previewsDirectory = paths.cacheDirectory / "previews";

  for (const fs::path* folder :
       {&paths.dataDirectory, &paths.cacheDirectory, &paths.autosaveDirectory, &paths.peaksDirectory,
        &paths.filmstripsDirectory, &paths.proxiesDirectory, &paths.previewsDirectory}) {
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec) return std::nullopt;
  }
  return paths;
}

fs::path UserVideosDirectory() {
  fs::path videos = UserDirsEntry("VIDEOS");
  if (!videos.empty()) {
    std::error_code ec;
    fs::create_directories(videos, ec);
    if (!ec && fs::is_directory(videos, ec)) return videos;
  }
  const std::string home = EnvText("HOME");
  if (home.empty()) return {};
  return fs::path(home) / "Movies";
}

fs::path UserDesktopDirectory() {
  fs::path desktop = UserDirsEntry("DESKTOP");
  if (!desktop.empty()) return desktop;
  const fs::path home = UserHomeDirectory();
  return home.empty() ? fs::path() : home / "Desktop";
}

fs::path UserDocumentsDirectory() {
  return UserDirsEntry("DOCUMENTS");
}

}  // namespace zk::platform
