#pragma once
// The process-wide application information record: the names by which the
// framework finds the application's folders, files, keychain items and agent
// texts. The framework carries a default record; the application installs its
// own once at start-up, before it starts any thread that reads the record.

#include <map>
#include <string>

namespace zk {

struct AppInfo {
  // Shown to people (agent instructions, alerts).
  std::wstring displayName = L"Velko Utility";
  // Folder name of the data, cache and temporary folders; upper-cased it
  // names the data-folder override variable (<CODE>_DATA_DIR); in UTF-8 it
  // is the keychain service name. Used unchanged as a folder name.
  std::wstring productCode = L"ZkCore";
  // Lower-case identifier, e.g. the MCP server name.
  std::string lowerCaseId = "zk";
  // Version text announced to automation clients ("1.1.1.0").
  std::string version;
  // File name of the command-line bridge beside the executable; empty means
  // lowerCaseId + "-cli".
  std::string cliFileName;
  // Agent texts (may be empty).
  std::wstring agentHandshakeInstructions;
  std::wstring agentDescription;
  // Document file names, each joined to the data folder.
  std::string settingsFileName = "settings.json";
  std::string workspacesFileName = "workspaces.json";
  std::string libraryFileName = "library.json";
  // First field of the folder-grant file's header line.
  std::string folderGrantKey = "ZKFOLDERGRANTS";
  // Names of the images shipped with the application, by resource number
  // (an embedded image of that name, else "<name>.png" beside the executable).
  std::map<int, std::wstring> bundleImageNames;
};

// The process-wide record: the framework's defaults until InstallAppInfo runs.
// Built on first use (thread-safe). Never fails.
const AppInfo& GetAppInfo();

// Replaces the process-wide record. Call once at start-up, before other
// threads read the record: a reference returned by GetAppInfo stays valid,
// but its fields are overwritten in place.
void InstallAppInfo(AppInfo info);

// The image name registered for a resource number; empty when none is.
std::wstring BundleImageName(int resource);

}  // namespace zk
