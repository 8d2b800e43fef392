#include "platform/linux/LinuxDesktopServices.h"

#include "ui/Localization.h"

namespace zk::platform {

void InstallLinuxDesktopServices() {
    SetNotificationTextTranslator(&zk::TranslateUiText);
    SetClipboardBackend(MakeX11ClipboardBackend());
    SetNotificationService(MakeDBusNotificationService());
    SetFileRevealer(MakeDBusFileRevealer());
    SetAlertPresenter(MakeSdlAlertPresenter());
    SetSecretStore(MakeLibsecretStore());
    SetIdleInhibitService(MakeLogindIdleInhibitor());
    SetRecentDocumentList(MakeXbelRecentDocumentList());
}

}  // namespace zk::platform
