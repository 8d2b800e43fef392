// Entry of the editor. Until the application object exists the program
// performs the start-up steps that already have a home, then reports who it
// is, so that packaging and scripts can check the build.
#include "framework/core/AppInfo.h"
#include "framework/platform/AppPaths.h"
#include "framework/platform/StagingJournal.h"

#include <cstdio>
#include <optional>
#include <utility>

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
  std::printf("Vedir Udedez %s\n", VU_VERSION);
  return 0;
}
