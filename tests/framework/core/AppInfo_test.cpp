#include "framework/core/AppInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(AppInfo, DefaultsThenInstalledRecord) {
  const zk::AppInfo saved = zk::GetAppInfo();
  const zk::AppInfo& live = zk::GetAppInfo();
  // The framework's defaults (tests run before anything installs a record).
  EXPECT_EQ(saved.productCode, L"ZkCore");
  EXPECT_EQ(saved.displayName, L"Velko Utility");
  EXPECT_EQ(saved.lowerCaseId, "zk");
  EXPECT_EQ(saved.folderGrantKey, "ZKFOLDERGRANTS");
  EXPECT_EQ(saved.settingsFileName, "settings.json");
  EXPECT_EQ(saved.workspacesFileName, "workspaces.json");
  EXPECT_EQ(saved.libraryFileName, "library.json");
  EXPECT_TRUE(saved.cliFileName.empty());

  zk::AppInfo editor;
  editor.productCode = L"VedirUdedez";
  editor.lowerCaseId = "vedirudedez";
  editor.folderGrantKey = "DUDIRIVIVEDEDO";
  zk::InstallAppInfo(editor);
  // A reference taken earlier sees the installed record.
  EXPECT_EQ(live.productCode, L"VedirUdedez");
  EXPECT_EQ(zk::GetAppInfo().folderGrantKey, "DUDIRIVIVEDEDO");
  EXPECT_EQ(&zk::GetAppInfo(), &live);
  zk::InstallAppInfo(saved);
}

}  // namespace
