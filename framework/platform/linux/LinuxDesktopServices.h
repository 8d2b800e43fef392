#pragma once

// The Linux backends of the platform services declared in framework/platform:
// the X11 CLIPBOARD selection, the freedesktop notification service, the file
// manager's ShowItems call, SDL message boxes, the Secret Service (libsecret),
// logind's idle inhibitor and the desktop's recently-used list (XBEL).
//
// Start-up calls InstallLinuxDesktopServices() once on the main thread, before
// the first clipboard, notification, alert, secret or sleep-blocker call. The
// factories are public so that tests can point a backend at a private bus or
// display. No desktop header leaks out of this layer.

#include <filesystem>
#include <memory>
#include <string>

#include "framework/platform/Clipboard.h"
#include "framework/platform/DesktopNotifier.h"
#include "framework/platform/Secrets.h"
#include "framework/platform/SystemServices.h"
#include "framework/platform/SystemSleepBlocker.h"

namespace zk::platform {

// Installs every backend below, and zk::text::TranslateUiText as the notification
// text translator. Backends connect lazily, so a service that starts later (a
// keyring unlocked after start-up) is still found.
void InstallLinuxDesktopServices();

// The CLIPBOARD selection of the X display `displayName` (empty: $DISPLAY).
// Connects on first use; without a display the clipboard reads empty and
// refuses writes.
std::shared_ptr<ClipboardBackend> MakeX11ClipboardBackend(std::string displayName = {});

// org.freedesktop.Notifications on the bus at `busAddress` (empty: the session
// bus).
std::shared_ptr<NotificationService> MakeDBusNotificationService(std::string busAddress = {});

// org.freedesktop.FileManager1.ShowItems on the bus at `busAddress` (empty: the
// session bus).
std::shared_ptr<FileRevealer> MakeDBusFileRevealer(std::string busAddress = {});

// SDL message boxes (SDL_ShowMessageBox); the window is an SDL_Window* or null.
std::shared_ptr<AlertPresenter> MakeSdlAlertPresenter();

// The Secret Service through libsecret, on the default collection.
std::shared_ptr<SecretStore> MakeLibsecretStore();

// org.freedesktop.login1.Manager.Inhibit("idle", ..., "block") on the bus at
// `busAddress` (empty: the system bus); a hold is the returned descriptor,
// kept open until release.
std::shared_ptr<IdleInhibitService> MakeLogindIdleInhibitor(std::string busAddress = {});

// The recently-used list at `file` (empty: $XDG_DATA_HOME/recently-used.xbel,
// ~/.local/share by default), entries registered under the application's
// display name.
std::shared_ptr<RecentDocumentList> MakeXbelRecentDocumentList(std::filesystem::path file = {});

}  // namespace zk::platform
