#include "framework/platform/UserRuntimeDir.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

using zk::test::ScopedEnv;

class UserRuntimeDirTest : public ::testing::Test {
 protected:
  fs::path OwnFolder() const { return root_ / ("zk-" + std::to_string(::geteuid())); }

  zk::test::TempDir temp_{"zk-runtime"};
  fs::path root_ = temp_.path();
};

TEST_F(UserRuntimeDirTest, PrivateXdgRuntimeFolderIsUsed) {
  const fs::path runtime = root_ / "xdg";
  fs::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.string());
  EXPECT_EQ(UserRuntimeDirectory(), runtime);
}

TEST_F(UserRuntimeDirTest, WithoutUsableXdgFolderAPrivateFolderIsMadeInTheTemporaryFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
  };
  const fs::path shared = root_ / "shared";
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0755);
  const Case cases[] = {
      {"unset", std::nullopt},
      {"relative", std::string("relative/runtime")},
      {"open to others", shared.string()},
  };
  ScopedEnv tmp("TMPDIR", root_.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg);
    std::wstring error;
    EXPECT_EQ(UserRuntimeDirectory(&error), OwnFolder());
    EXPECT_TRUE(error.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(OwnFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
}

TEST_F(UserRuntimeDirTest, UnsafeFolderIsRefusedAndLeftAlone) {
  ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", root_.string());
  const fs::path target = root_ / "planted";
  fs::create_directory(target);
  ::chmod(target.c_str(), 0700);

  struct Case {
    const char* name;
    void (*plant)(const fs::path& folder, const fs::path& target);
    const wchar_t* remedy;
  };
  const Case cases[] = {
      {"symbolic link", [](const fs::path& f, const fs::path& t) { fs::create_directory_symlink(t, f); }, L"Remove it"},
      {"open to others",
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0777);
       },
       L"chmod 700"},
      {"another owner",
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0700);
         // Only possible when the tests run with the rights to give a folder away.
         if (::chown(f.c_str(), 65534, 65534) != 0) fs::permissions(f, fs::perms::group_read, fs::perm_options::add);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant(OwnFolder(), target);
    std::wstring error;
    EXPECT_TRUE(UserRuntimeDirectory(&error).empty());
    EXPECT_FALSE(error.empty());
    if (c.remedy != nullptr) {
      EXPECT_NE(error.find(c.remedy), std::wstring::npos) << std::string(error.begin(), error.end());
    }
    EXPECT_FALSE(EnsurePrivateDirectory(OwnFolder()));
    fs::remove(OwnFolder());
  }
  // The link's target was not touched.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
