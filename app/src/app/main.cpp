// Entry of the editor. Until the application object exists the program
// performs the start-up steps that already have a home, then reports who it
// is, so that packaging and scripts can check the build.
#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/StagingJournal.h"
#include "framework/platform/linux/SdlWindowSystem.h"
#include "framework/ui/window/Window.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  // Installed before anything reads it: it names the data folder, the
  // keychain service and the folder-grant file.
  zk::AppInfo info;
  info.displayName = L"Vedir Udedez";
  info.productCode = L"VedirUdedez";
  info.lowerCaseId = "vedirudedez";
  info.version = VU_VERSION;
  info.folderGrantKey = "DUDIRIVIVEDEDO";
  zk::InstallAppInfo(std::move(info));

  // Staging files of saves and exports that a crash interrupted are as large
  // as what they were writing: the first thing a new run does is remove the
  // ones whose writer has ended.
  if (const std::optional<zk::platform::AppPaths> paths = zk::platform::ResolveAppPaths()) {
    zk::platform::StartProcessStagingJournal(paths->stagingJournalDirectory);
  }
  // Before any window exists: the automation test mode, which lets windows
  // take injected input and is therefore said out loud when on, and the
  // desktop's window system. Without a display the program goes on with
  // what needs no window.
  if (zk::ui::ApplyAutomationTestModeFromEnvironment()) {
    const std::vector<std::wstring> lines = zk::platform::RecentDiagnostics();
    if (!lines.empty()) std::fprintf(stderr, "%s\n", zk::ToUtf8(lines.back()).c_str());
  }
  std::string why;
  if (std::shared_ptr<zk::platform::WindowSystem> windows =
          zk::platform::MakeSdlWindowSystem(zk::platform::PresentRoad::Automatic, &why)) {
    zk::ui::Window::SetWindowSystem(std::move(windows));
  } else {
    std::fprintf(stderr, "Vedir Udedez runs without windows: %s\n", why.c_str());
  }

  std::printf("Vedir Udedez %s\n", VU_VERSION);
  zk::ui::Window::SetWindowSystem(nullptr);
  return 0;
}
