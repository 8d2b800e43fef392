#pragma once

// The framework's file dialogs and the save-changes question: choose a folder,
// open one or several files, choose where to save, and ask whether to save a
// changed document before closing. The application object makes one service
// for its main window (CreateDialogService, platform/linux/PortalDialogService.h)
// and the crash reporter makes one to ask where to save a crash archive.
// Folders and files chosen through the operations "with access" come back with
// a folder grant (FolderGrant.h) that the application keeps.
//
// Every failure, cancellation or refusal ends in an empty result; nothing
// throws. Synchronous operations block the calling thread until the dialog
// closes. Asynchronous ones return at once, do nothing when the callback is
// empty, and call it exactly once.

#include "framework/platform/FolderGrant.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk::platform {

struct FileDialogFilter {
  std::wstring name;                     // display name of the filter
  std::vector<std::wstring> extensions;  // "mov", ".mov" or "*.mov" (leading dots and asterisks ignored)
};

struct SaveFileRequest {
  std::wstring title;            // translated before use
  std::wstring suggestedName;    // the initial file name
  std::filesystem::path folder;  // the folder the dialog opens in; empty: the system's choice
  std::vector<FileDialogFilter> filters;
  bool option = false;  // set by the project save; not read by the dialogs of this platform
};

struct OpenFileResult {
  std::optional<std::filesystem::path> path;
  std::optional<FolderGrant> grant;
};

struct OpenFilesResult {
  std::vector<std::filesystem::path> paths;
  std::vector<FolderGrant> grants;  // one per path whose grant could be made, same order; may be shorter
};

enum class SaveChangesChoice : int {
  Save = 0,
  DontSave = 1,
  Cancel = 2,
};

class DialogService {
 public:
  using FolderCallback = std::function<void(std::optional<FolderGrant>)>;
  using PathCallback = std::function<void(std::optional<std::filesystem::path>)>;

  virtual ~DialogService() = default;

  // A folder with a grant of `mode`; empty when cancelled or when no grant
  // could be made. `startFolder` (may be empty) is where the dialog opens.
  virtual std::optional<FolderGrant> SelectFolder(const std::wstring& title, FolderAccessMode mode,
                                                  const std::filesystem::path& startFolder) = 0;
  virtual void SelectFolderAsync(const std::wstring& title, FolderAccessMode mode,
                                 const std::filesystem::path& startFolder, FolderCallback callback) = 0;

  virtual std::optional<std::filesystem::path> OpenFile(const std::wstring& title,
                                                        const std::vector<FileDialogFilter>& filters) = 0;
  // OpenFile, then a read-only grant for the chosen file.
  virtual OpenFileResult OpenFileWithAccess(const std::wstring& title, const std::vector<FileDialogFilter>& filters);

  virtual std::vector<std::filesystem::path> OpenFiles(const std::wstring& title,
                                                       const std::vector<FileDialogFilter>& filters) = 0;
  // OpenFiles, then a read-only grant for each path, keeping those that could be made.
  virtual OpenFilesResult OpenFilesWithAccess(const std::wstring& title, const std::vector<FileDialogFilter>& filters);

  virtual std::optional<std::filesystem::path> SaveFile(const SaveFileRequest& request) = 0;
  virtual void SaveFileAsync(const SaveFileRequest& request, PathCallback callback) = 0;

  // Asks whether to save `documentName` before closing: Save, DontSave, or
  // Cancel for every other way the question ends.
  virtual SaveChangesChoice ConfirmSaveChanges(const std::wstring& documentName) = 0;
};

// The file-name patterns the filters allow: for each filter and extension in
// order, leading "." and "*" stripped, empty ones skipped, each once, as a
// glob that matches the extension in any letter case ("mov" -> "*.[mM][oO][vV]").
// Empty: the dialog is unrestricted.
std::vector<std::string> FileDialogPatterns(const std::vector<FileDialogFilter>& filters);

}  // namespace zk::platform
