#include "framework/platform/AppPaths.h"

#include "framework/core/AppInfo.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

using zk::test::ScopedEnv;

class AppPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = zk::GetAppInfo();
    zk::AppInfo editor = saved_;
    editor.productCode = L"VedirUdedez";
    zk::InstallAppInfo(editor);
    runtime_ = root_ / "runtime";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
  }
  void TearDown() override { zk::InstallAppInfo(saved_); }

  zk::AppInfo saved_;
  zk::test::TempDir temp_{"zk-apppaths"};
  fs::path root_ = temp_.path();
  fs::path runtime_;
};

TEST_F(AppPathsTest, OverrideFolderHoldsDataCacheAndCreatesEveryFolder) {
  const fs::path data = root_ / "override data";
  ScopedEnv override("VEDIRUDEDEZ_DATA_DIR", data.string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.string());

  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(paths->dataDirectory, data);
  EXPECT_EQ(paths->cacheDirectory, data / "Cache");
  EXPECT_EQ(paths->autosaveDirectory, data / "Autosave");
  EXPECT_EQ(paths->stagingJournalDirectory, data / "export-staging");
  EXPECT_EQ(paths->logFile, data / "startup.log");
  EXPECT_EQ(paths->folderAccessFile, data / "folder-access.dat");
  EXPECT_EQ(paths->settingsFile, data / "settings.json");
  EXPECT_EQ(paths->libraryFile, data / "library.json");
  EXPECT_EQ(paths->workspacesFile, data / "workspaces.json");
  EXPECT_EQ(paths->workspacesSaveFile, paths->workspacesFile);
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(fs::is_directory(data / "Cache"));
  for (const char* media : {"peaks", "filmstrips", "proxies", "previews"})
    EXPECT_TRUE(fs::is_directory(data / "Cache" / media)) << media;
  EXPECT_TRUE(fs::is_directory(data / "Autosave"));
  EXPECT_EQ(paths->peaksDirectory, data / "Cache" / "peaks");
  EXPECT_EQ(paths->filmstripsDirectory, data / "Cache" / "filmstrips");
  EXPECT_EQ(paths->proxiesDirectory, data / "Cache" / "proxies");
  EXPECT_EQ(paths->previewsDirectory, data / "Cache" / "previews");
  // The temporary folder does not follow the override.
  EXPECT_EQ(paths->tempDirectory, runtime_ / "VedirUdedez");
  EXPECT_TRUE(fs::is_directory(paths->tempDirectory));
  EXPECT_EQ(fs::status(paths->tempDirectory).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

TEST_F(AppPathsTest, EmptyOverrideUsesTheStandardFolders) {
  ScopedEnv override("VEDIRUDEDEZ_DATA_DIR", std::string());
  ScopedEnv dataHome("XDG_DATA_HOME", (root_ / "share").string());
  ScopedEnv cacheHome("XDG_CACHE_HOME", (root_ / "cache").string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.string());

  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(paths->dataDirectory, root_ / "share" / "VedirUdedez");
  EXPECT_EQ(paths->cacheDirectory, root_ / "cache" / "VedirUdedez");
  EXPECT_TRUE(fs::is_directory(root_ / "cache" / "VedirUdedez" / "filmstrips"));
}

TEST_F(AppPathsTest, OverrideNameFollowsTheProductCode) {
  zk::AppInfo framework = saved_;
  framework.productCode = L"ZkCore";
  zk::InstallAppInfo(framework);
  ScopedEnv editorOverride("VEDIRUDEDEZ_DATA_DIR", (root_ / "wrong").string());
  ScopedEnv override("ZKCORE_DATA_DIR", (root_ / "zk").string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.string());

  const std::optional<AppPaths> paths = ResolveAppPaths();
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(paths->dataDirectory, root_ / "zk");
  EXPECT_EQ(paths->tempDirectory, runtime_ / "ZkCore");
}

TEST_F(AppPathsTest, UncreatableDataFolderGivesNothing) {
  // A regular file where a parent folder should be: no user, root included, can create below it.
  std::ofstream(root_ / "blocker") << "x";
  ScopedEnv override("VEDIRUDEDEZ_DATA_DIR", (root_ / "blocker" / "data").string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.string());
  EXPECT_FALSE(ResolveAppPaths().has_value());
}

TEST_F(AppPathsTest, UserVideosFallsBackToHomeMoviesWithoutCreatingIt) {
  ScopedEnv config("XDG_CONFIG_HOME", (root_ / "no-config").string());
  ScopedEnv home("HOME", (root_ / "home").string());
  EXPECT_EQ(UserVideosDirectory(), root_ / "home" / "Movies");
  EXPECT_FALSE(fs::exists(root_ / "home" / "Movies"));

  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_TRUE(UserVideosDirectory().empty());
}

TEST_F(AppPathsTest, UserFoldersComeFromTheDesktopsList) {
  fs::create_directories(root_ / "config");
  std::ofstream(root_ / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                        "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"
                                                        "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n";
  ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
  ScopedEnv home("HOME", (root_ / "home").string());

  EXPECT_EQ(UserDesktopDirectory(), root_ / "home" / "Schreibtisch");
  EXPECT_EQ(UserDocumentsDirectory(), fs::path("/data/docs"));
  EXPECT_EQ(UserVideosDirectory(), root_ / "home" / "Filme");
  EXPECT_TRUE(fs::is_directory(root_ / "home" / "Filme"));
}

TEST(AppSandboxActive, OnlyANonEmptyContainerIdCounts) {
  {
    ScopedEnv unset("APP_SANDBOX_CONTAINER_ID", std::nullopt);
    EXPECT_FALSE(AppSandboxActive());
  }
  {
    ScopedEnv empty("APP_SANDBOX_CONTAINER_ID", std::string());
    EXPECT_FALSE(AppSandboxActive());
  }
  {
    ScopedEnv set("APP_SANDBOX_CONTAINER_ID", std::string("com.example"));
    EXPECT_TRUE(AppSandboxActive());
  }
}

}  // namespace
