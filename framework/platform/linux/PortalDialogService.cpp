#include "framework/platform/linux/PortalDialogService.h"

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/SystemServices.h"
#include "framework/platform/linux/GDBusFileChooserPortal.h"
#include "framework/platform/linux/NativeDialogPublication.h"
#include "framework/text/Localization.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace zk::platform {

struct PortalDialogService::Shared {
  Options options;
  mutable std::mutex mutex;
  std::wstring lastRefusal;

  // Runs a task where the caller's callbacks belong.
  void Deliver(std::function<void()> task) const {
    if (options.window.postToMainThread)
      options.window.postToMainThread(std::move(task));
    else
      task();
  }

  void Refuse(bool onWorker) {
    const std::wstring message = NoFileChooserMessage();
    {
      std::lock_guard lock(mutex);
      lastRefusal = message;
    }
    if (!options.onRefusal) return;
    if (onWorker)
      Deliver([report = options.onRefusal, message] { report(message); });
    else
      options.onRefusal(message);
  }

  // Shows the dialog, published while it is open. A chooser that does not
  // answer is asked once more after 100 ms. `unavailable` is set when it
  // never answered.
  FileChooserAnswer Run(const FileChooserRequest& request, const std::wstring& title, bool& unavailable) const {
    unavailable = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
      FileChooserAnswer answer;
      {
        NativeDialogPublication publication(title);
        if (options.portal) answer = options.portal->Run(request);
      }
      if (answer.status != FileChooserAnswer::Status::Unavailable) return answer;
      if (attempt == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    unavailable = true;
    return {};
  }

  FileChooserRequest Request(FileChooserRequest::Kind kind, const std::wstring& title,
                             const std::vector<FileDialogFilter>& filters) const {
    FileChooserRequest request;
    request.kind = kind;
    request.parentWindow = options.window.portalParent;
    request.title = ToUtf8(text::TranslateUiText(title));
    request.patterns = FileDialogPatterns(filters);
    if (!request.patterns.empty()) {
      for (const FileDialogFilter& filter : filters) {
        if (!filter.name.empty()) {
          request.filterName = ToUtf8(filter.name);
          break;
        }
      }
      if (request.filterName.empty()) {
        for (const std::string& pattern : request.patterns)
          request.filterName += (request.filterName.empty() ? "" : " ") + pattern;
      }
    }
    return request;
  }

  static std::optional<std::filesystem::path> FirstPath(const FileChooserAnswer& answer) {
    if (answer.status != FileChooserAnswer::Status::Chosen || answer.uris.empty()) return std::nullopt;
    std::string path = PathFromFileUri(answer.uris.front());
    if (path.empty()) return std::nullopt;
    return std::filesystem::path(std::move(path));
  }

  std::optional<FolderGrant> SelectFolder(const std::wstring& title, FolderAccessMode mode,
                                          const std::filesystem::path& startFolder, bool onWorker) {
    FileChooserRequest request = Request(FileChooserRequest::Kind::Open, title, {});
    request.directory = true;
    request.currentFolder = startFolder.native();
    bool unavailable = false;
    const FileChooserAnswer answer = Run(request, title, unavailable);
    if (unavailable) {
      if (options.fallback) return options.fallback->SelectFolder(title, mode, startFolder);
      Refuse(onWorker);
      return std::nullopt;
    }
    const auto path = FirstPath(answer);
    if (!path) return std::nullopt;
    return CreateFolderGrant(*path, mode);
  }

  std::optional<std::filesystem::path> SaveFile(const SaveFileRequest& save, bool onWorker) {
    FileChooserRequest request = Request(FileChooserRequest::Kind::Save, save.title, save.filters);
    request.currentName = ToUtf8(save.suggestedName);
    request.currentFolder = save.folder.native();
    bool unavailable = false;
    const FileChooserAnswer answer = Run(request, save.title, unavailable);
    if (unavailable) {
      if (options.fallback) return options.fallback->SaveFile(save);
      Refuse(onWorker);
      return std::nullopt;
    }
    return FirstPath(answer);
  }
};

std::wstring NoFileChooserMessage() {
  return text::TranslateUiText(
      L"No file chooser answered. Install xdg-desktop-portal and the portal for your desktop "
      L"(for example xdg-desktop-portal-gtk), log in again, and try once more.");
}

PortalDialogService::PortalDialogService(Options options) : shared_(std::make_shared<Shared>()) {
  shared_->options = std::move(options);
}

PortalDialogService::~PortalDialogService() = default;

std::optional<FolderGrant> PortalDialogService::SelectFolder(const std::wstring& title, FolderAccessMode mode,
                                                             const std::filesystem::path& startFolder) {
  return shared_->SelectFolder(title, mode, startFolder, false);
}

void PortalDialogService::SelectFolderAsync(const std::wstring& title, FolderAccessMode mode,
                                            const std::filesystem::path& startFolder, FolderCallback callback) {
  if (!callback) return;
  std::thread([shared = shared_, title, mode, startFolder, callback = std::move(callback)]() mutable {
    auto grant = shared->SelectFolder(title, mode, startFolder, true);
    shared->Deliver(
        [callback = std::move(callback), grant = std::move(grant)]() mutable { callback(std::move(grant)); });
  }).detach();
}

std::optional<std::filesystem::path> PortalDialogService::OpenFile(const std::wstring& title,
                                                                   const std::vector<FileDialogFilter>& filters) {
  const FileChooserRequest request = shared_->Request(FileChooserRequest::Kind::Open, title, filters);
  bool unavailable = false;
  const FileChooserAnswer answer = shared_->Run(request, title, unavailable);
  if (unavailable) {
    if (shared_->options.fallback) return shared_->options.fallback->OpenFile(title, filters);
    shared_->Refuse(false);
    return std::nullopt;
  }
  return Shared::FirstPath(answer);
}

std::vector<std::filesystem::path> PortalDialogService::OpenFiles(const std::wstring& title,
                                                                  const std::vector<FileDialogFilter>& filters) {
  FileChooserRequest request = shared_->Request(FileChooserRequest::Kind::Open, title, filters);
  request.multiple = true;
  bool unavailable = false;
  const FileChooserAnswer answer = shared_->Run(request, title, unavailable);
  if (unavailable) {
    if (shared_->options.fallback) return shared_->options.fallback->OpenFiles(title, filters);
    shared_->Refuse(false);
    return {};
  }
  std::vector<std::filesystem::path> paths;
  if (answer.status != FileChooserAnswer::Status::Chosen) return paths;
  for (const std::string& uri : answer.uris) {
    std::string path = PathFromFileUri(uri);
    if (!path.empty()) paths.emplace_back(std::move(path));
  }
  return paths;
}

std::optional<std::filesystem::path> PortalDialogService::SaveFile(const SaveFileRequest& request) {
  return shared_->SaveFile(request, false);
}

void PortalDialogService::SaveFileAsync(const SaveFileRequest& request, PathCallback callback) {
  if (!callback) return;
  std::thread([shared = shared_, request, callback = std::move(callback)]() mutable {
    auto path = shared->SaveFile(request, true);
    shared->Deliver([callback = std::move(callback), path = std::move(path)]() mutable { callback(std::move(path)); });
  }).detach();
}

SaveChangesChoice PortalDialogService::ConfirmSaveChanges(const std::wstring& documentName) {
  NativeDialogPublication publication(L"Save Changes");
  AlertRequest alert;
  alert.message = text::FormatUiText(L"Save changes to \"{0}\" before closing?", {documentName});
  alert.detail = text::TranslateUiText(L"If you do not save, your changes will be lost.");
  alert.buttons = AlertButtons::YesNoCancel;
  alert.kind = AlertKind::Warning;
  alert.defaultButton = 0;
  alert.labels = {text::TranslateUiText(L"Save"), text::TranslateUiText(L"Don't Save"),
                  text::TranslateUiText(L"Cancel")};
  switch (ShowNativeAlert(shared_->options.window.alertWindow, alert)) {
    case AlertResult::Yes:
      return SaveChangesChoice::Save;
    case AlertResult::No:
      return SaveChangesChoice::DontSave;
    default:
      return SaveChangesChoice::Cancel;
  }
}

std::wstring PortalDialogService::LastRefusal() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->lastRefusal;
}

std::unique_ptr<DialogService> CreateDialogService(DialogWindow window) {
  PortalDialogService::Options options;
  options.portal = std::make_shared<GDBusFileChooserPortal>();
  void* alertWindow = window.alertWindow;
  options.onRefusal = [alertWindow](const std::wstring& message) {
    AlertRequest alert;
    alert.message = message;
    alert.kind = AlertKind::Error;
    ShowNativeAlert(alertWindow, alert);
  };
  options.window = std::move(window);
  return std::make_unique<PortalDialogService>(std::move(options));
}

}  // namespace zk::platform
