#pragma once

// The dialog service of this platform: file dialogs through the desktop's
// file-chooser portal, the save-changes question through the alert of
// SystemServices.h (ShowNativeAlert).
//
// Each dialog is published while it is open (NativeDialogPublication.h). A
// portal that does not answer is asked once more after 100 ms; when it still
// does not answer the dialog goes to the in-app fallback when one is set, and
// is otherwise refused: the result is empty and the refusal text (a whole
// sentence naming the remedy) goes to onRefusal and LastRefusal().
//
// Asynchronous operations run the dialog on a thread of their own and deliver
// the result through `postToMainThread` (when given; else on that thread).

#include "framework/platform/DialogService.h"
#include "framework/platform/FileChooserPortal.h"

#include <functional>
#include <memory>
#include <string>

namespace zk::platform {

// The window the dialogs belong to.
struct DialogWindow {
  std::string portalParent;     // "x11:<hex window id>" or "wayland:<handle>"; empty: none
  void* alertWindow = nullptr;  // the window handed to ShowNativeAlert; may be null
  // Runs a task on the UI thread; empty: callbacks run on the dialog's thread.
  std::function<void(std::function<void()>)> postToMainThread;
};

class PortalDialogService : public DialogService {
 public:
  struct Options {
    std::shared_ptr<FileChooserPortal> portal;  // null: every file dialog is unavailable
    DialogWindow window;
    std::shared_ptr<DialogService> fallback;                     // the in-app dialogs, once the UI provides them
    std::function<void(const std::wstring& message)> onRefusal;  // may be empty
  };

  explicit PortalDialogService(Options options);
  ~PortalDialogService() override;

  std::optional<FolderGrant> SelectFolder(const std::wstring& title, FolderAccessMode mode,
                                          const std::filesystem::path& startFolder) override;
  void SelectFolderAsync(const std::wstring& title, FolderAccessMode mode, const std::filesystem::path& startFolder,
                         FolderCallback callback) override;
  std::optional<std::filesystem::path> OpenFile(const std::wstring& title,
                                                const std::vector<FileDialogFilter>& filters) override;
  std::vector<std::filesystem::path> OpenFiles(const std::wstring& title,
                                               const std::vector<FileDialogFilter>& filters) override;
  std::optional<std::filesystem::path> SaveFile(const SaveFileRequest& request) override;
  void SaveFileAsync(const SaveFileRequest& request, PathCallback callback) override;
  SaveChangesChoice ConfirmSaveChanges(const std::wstring& documentName) override;

  // The last refusal's text; empty when none happened.
  std::wstring LastRefusal() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// The text given when no file chooser answers.
std::wstring NoFileChooserMessage();

// The service for the application's window: the desktop portal over the
// session bus; refusals are shown as error alerts.
std::unique_ptr<DialogService> CreateDialogService(DialogWindow window);

}  // namespace zk::platform
