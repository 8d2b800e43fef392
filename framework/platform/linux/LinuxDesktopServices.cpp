#include "framework/platform/linux/LinuxDesktopServices.h"

#include "framework/text/Localization.h"

namespace zk::platform {

void InstallLinuxDesktopServices() {
  SetNotificationTextTranslator(&zk::text::TranslateUiText);
  SetClipboardBackend(MakeX11ClipboardBackend());
  SetNotificationService(MakeDBusNotificationService());
  SetFileRevealer(MakeDBusFileRevealer());
  SetAlertPresenter(MakeSdlAlertPresenter());
  SetSecretStore(MakeLibsecretStore());
  SetIdleInhibitService(MakeLogindIdleInhibitor());
  SetRecentDocumentList(MakeXbelRecentDocumentList());
}

}  // namespace zk::platform
