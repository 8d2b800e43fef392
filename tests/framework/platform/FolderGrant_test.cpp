#include "framework/platform/FolderGrant.h"
#include "framework/platform/FolderAccessRegistry.h"
#include "framework/platform/FolderGrantStore.h"

#include "framework/core/AppInfo.h"
#include "framework/core/Base64.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

using zk::test::ReadText;
using zk::test::WriteText;

std::string B64(const std::string& text) {
  return zk::EncodeBase64(text.data(), text.size());
}

std::string B64(const std::vector<std::uint8_t>& bytes) {
  return zk::EncodeBase64(bytes.data(), bytes.size());
}

// A private folder per test, and the application's own grant-file key.
class FolderGrantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedInfo_ = zk::GetAppInfo();
    zk::AppInfo info = savedInfo_;
    info.folderGrantKey = "DUDIRIVIVEDEDO";
    zk::InstallAppInfo(info);
    file_ = root_ / "data" / "folder-access.dat";
  }
  void TearDown() override { zk::InstallAppInfo(savedInfo_); }

  fs::path MakeFolder(const std::string& name) {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

  FolderGrant Grant(const fs::path& path, FolderAccessMode mode = FolderAccessMode::ReadOnly) {
    auto grant = CreateFolderGrant(path, mode);
    EXPECT_TRUE(grant.has_value()) << path;
    return grant.value_or(FolderGrant{});
  }

  std::string Line(const std::string& letter, const fs::path& path, const std::vector<std::uint8_t>& bookmark) {
    return letter + "\t" + B64(path.native()) + "\t" + B64(bookmark) + "\n";
  }

  zk::test::TempDir temp_{"zk-grants"};
  fs::path root_ = temp_.path();
  fs::path file_;
  zk::AppInfo savedInfo_;
};

TEST_F(FolderGrantTest, MissingFileIsAnEmptyRegistry) {
  FolderAccessRegistry registry;
  EXPECT_TRUE(registry.Load(file_));
  EXPECT_TRUE(registry.scopes.empty());
  EXPECT_TRUE(registry.lapsed.empty());
  EXPECT_FALSE(registry.store.loadedFromBackup);
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(FolderGrantTest, AddedGrantsAreWrittenInTheFileFormatAndResolveAfterRestart) {
  const fs::path media = MakeFolder("Médias");
  const fs::path clip = root_ / "clip.mov";
  WriteText(clip, "x");
  FolderAccessRegistry registry;
  ASSERT_TRUE(registry.Load(file_));
  const FolderGrant folderGrant = Grant(media, FolderAccessMode::ReadWrite);
  const FolderGrant fileGrant = Grant(clip);
  ASSERT_TRUE(registry.Add(folderGrant));
  ASSERT_TRUE(registry.Add(fileGrant));

  EXPECT_EQ(ReadText(file_),
            "DUDIRIVIVEDEDO\t1\n" + Line("W", media, folderGrant.bookmark) + Line("R", clip, fileGrant.bookmark));

  FolderAccessRegistry restarted;
  ASSERT_TRUE(restarted.Load(file_));
  ASSERT_EQ(restarted.scopes.size(), 2u);
  EXPECT_EQ(restarted.scopes[0].path, media);
  EXPECT_FALSE(restarted.scopes[0].stale);
  EXPECT_TRUE(restarted.scopes[0].state && restarted.scopes[0].state->accessStarted);
  EXPECT_EQ(restarted.store.grants[1].mode, FolderAccessMode::ReadOnly);
  EXPECT_TRUE(restarted.lapsed.empty());
}

TEST_F(FolderGrantTest, UnreadableHeaderFallsBackToTheBackupAndRewritesTheFile) {
  const fs::path folder = MakeFolder("granted");
  const FolderGrant grant = Grant(folder);
  const std::string goodBody = Line("R", folder, grant.bookmark);
  fs::create_directories(file_.parent_path());

  struct Case {
    const char* name;
    std::string header;
  };
  const Case cases[] = {
      {"framework default key", "ZKFOLDERGRANTS\t1\n"},
      {"other version", "DUDIRIVIVEDEDO\t2\n"},
      {"space instead of tab", "DUDIRIVIVEDEDO 1\n"},
      {"trailing space", "DUDIRIVIVEDEDO\t1 \n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file_, c.header + (c.header.empty() ? "" : goodBody));
    WriteText(fs::path(file_.native() + ".bak"), "DUDIRIVIVEDEDO\t1\r\n" + goodBody);
    FolderAccessRegistry registry;
    EXPECT_TRUE(registry.Load(file_));
    EXPECT_TRUE(registry.store.loadedFromBackup);
    ASSERT_EQ(registry.scopes.size(), 1u);
    EXPECT_EQ(ReadText(file_), "DUDIRIVIVEDEDO\t1\n" + goodBody);

    // Without a usable backup the load fails and nothing is held.
    WriteText(file_, c.header + goodBody + "x");
    fs::remove(fs::path(file_.native() + ".bak"));
    if (c.header.empty()) WriteText(file_, "garbage\n");
    FolderAccessRegistry broken;
    EXPECT_FALSE(broken.Load(file_));
    EXPECT_TRUE(broken.store.grants.empty());
    EXPECT_TRUE(broken.scopes.empty());
  }
}

TEST_F(FolderGrantTest, MalformedGrantLinesAreSkippedAndTheRestLoad) {
  const fs::path a = MakeFolder("a");
  const fs::path b = MakeFolder("b");
  const FolderGrant grantA = Grant(a);
  const FolderGrant grantB = Grant(b, FolderAccessMode::ReadWrite);
  fs::create_directories(file_.parent_path());
  const std::string text = "DUDIRIVIVEDEDO\t1\r\n" + Line("R", a, grantA.bookmark)                // good (\n)
                           + "X\t" + B64(a.native()) + "\t" + B64(grantA.bookmark) + "\n"         // unknown letter
                           + "w\t" + B64(a.native()) + "\t" + B64(grantA.bookmark) + "\n"         // lower-case letter
                           + "RW\t" + B64(a.native()) + "\t\n"                                    // two letters
                           + "R\t" + B64(a.native()) + "\t" + B64(grantA.bookmark) + "\textra\n"  // four fields
                           + "R\t" + B64(a.native()) + "\n"                                       // two fields
                           + "R\tQUJDR\t\n"                                          // five Base64 characters
                           + "R\t\t" + B64(grantA.bookmark) + "\n"                   // empty path
                           + "\n"                                                    // blank line
                           + "R\t" + B64((root_ / "gone").native()) + "\t\r\n"       // empty bookmark loads
                           + "W\t" + B64(b.native()) + "\t" + B64(grantB.bookmark);  // no final line end
  WriteText(file_, text);

  FolderAccessRegistry registry;
  ASSERT_TRUE(registry.Load(file_));
  ASSERT_EQ(registry.store.grants.size(), 3u);
  EXPECT_EQ(registry.store.grants[0].path, a);
  EXPECT_EQ(registry.store.grants[1].path, root_ / "gone");
  EXPECT_TRUE(registry.store.grants[1].bookmark.empty());
  EXPECT_EQ(registry.store.grants[2].path, b);
  EXPECT_EQ(registry.store.grants[2].mode, FolderAccessMode::ReadWrite);
  EXPECT_FALSE(registry.store.loadedFromBackup);
  // The empty bookmark never resolves: reported, and kept on disk.
  ASSERT_EQ(registry.lapsed.size(), 1u);
  EXPECT_EQ(registry.lapsed[0], root_ / "gone");
  EXPECT_EQ(registry.scopes.size(), 2u);
  EXPECT_EQ(ReadText(file_), text);
}

TEST_F(FolderGrantTest, FolderMadeAgainIsStaleAndItsBookmarkIsRefreshedOnDisk) {
  const fs::path folder = MakeFolder("renewed");
  const FolderGrant grant = Grant(folder);
  {
    FolderAccessRegistry registry;
    ASSERT_TRUE(registry.Load(file_));
    ASSERT_TRUE(registry.Add(grant));
  }
  // Keep a file alive so the new folder cannot reuse the old inode.
  fs::create_directories(root_ / "holder");
  fs::rename(folder, root_ / "holder" / "old");
  fs::create_directories(folder);

  FolderAccessRegistry registry;
  ASSERT_TRUE(registry.Load(file_));
  ASSERT_EQ(registry.scopes.size(), 1u);
  EXPECT_TRUE(registry.scopes[0].stale);
  ASSERT_FALSE(registry.scopes[0].refreshedBookmark.empty());
  ASSERT_EQ(registry.store.grants.size(), 1u);
  EXPECT_EQ(registry.store.grants[0].path, folder);
  EXPECT_EQ(registry.store.grants[0].bookmark, registry.scopes[0].refreshedBookmark);
  EXPECT_NE(registry.store.grants[0].bookmark, grant.bookmark);

  FolderAccessRegistry again;
  ASSERT_TRUE(again.Load(file_));
  ASSERT_EQ(again.scopes.size(), 1u);
  EXPECT_FALSE(again.scopes[0].stale);
}

TEST_F(FolderGrantTest, AddingAStaleGrantStoresTheResolvedPath) {
  const fs::path folder = MakeFolder("real");
  FolderGrant grant = Grant(folder);
  fs::create_directories(root_ / "holder");
  fs::rename(folder, root_ / "holder" / "old");
  fs::create_directories(folder);
  grant.path = root_ / "alias-name";

  FolderAccessRegistry registry;
  ASSERT_TRUE(registry.Load(file_));
  ASSERT_TRUE(registry.Add(grant));
  ASSERT_EQ(registry.store.grants.size(), 1u);
  EXPECT_EQ(registry.store.grants[0].path, folder);
  EXPECT_NE(registry.store.grants[0].bookmark, grant.bookmark);
}

TEST_F(FolderGrantTest, AddingAHeldFolderReplacesItsScopeAndClearsItFromLapsed) {
  const fs::path folder = MakeFolder("held");
  fs::create_directories(file_.parent_path());
  WriteText(file_, "DUDIRIVIVEDEDO\t1\n" + Line("R", folder, {}));
  FolderAccessRegistry registry;
  ASSERT_TRUE(registry.Load(file_));
  ASSERT_EQ(registry.lapsed.size(), 1u);

  ASSERT_TRUE(registry.Add(Grant(folder, FolderAccessMode::ReadWrite)));
  ASSERT_TRUE(registry.Add(Grant(root_ / "held" / ".")));
  EXPECT_EQ(registry.scopes.size(), 1u);
  EXPECT_TRUE(registry.lapsed.empty());
  ASSERT_EQ(registry.store.grants.size(), 1u);
  EXPECT_EQ(registry.store.grants[0].mode, FolderAccessMode::ReadOnly);

  // A grant that does not resolve changes nothing.
  EXPECT_FALSE(registry.Add(FolderGrant{root_ / "nowhere", {}, FolderAccessMode::ReadOnly}));
  EXPECT_EQ(registry.store.grants.size(), 1u);

  EXPECT_TRUE(registry.Remove(folder));
  EXPECT_TRUE(registry.scopes.empty());
  EXPECT_TRUE(registry.store.grants.empty());
  EXPECT_EQ(ReadText(file_), "DUDIRIVIVEDEDO\t1\n");
}

TEST_F(FolderGrantTest, HasAccessCoversTheGrantedFolderAndWhatIsInside) {
  const fs::path granted = MakeFolder("projects/granted");
  MakeFolder("projects/granted-too");
  MakeFolder("projects/granted/deep/er");
  const fs::path lone = root_ / "lone.wav";
  WriteText(lone, "x");
  WriteText(root_ / "other.wav", "x");
  FolderAccessRegistry registry;
  ASSERT_TRUE(registry.Load(file_));
  ASSERT_TRUE(registry.Add(Grant(granted)));
  ASSERT_TRUE(registry.Add(Grant(lone)));

  struct Case {
    fs::path path;
    bool expected;
  };
  const Case cases[] = {
      {granted, true},
      {granted / "deep" / "er" / "shot.mov", true},
      {granted / "not-made-yet.mov", true},
      {root_ / "projects" / "granted" / ".." / "granted" / "x", true},
      {root_ / "projects", false},
      {root_ / "projects" / "granted-too" / "x", false},
      {lone, true},
      {root_ / "other.wav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(registry.HasAccess(c.path), c.expected) << c.path;
}

TEST_F(FolderGrantTest, FailedSaveLeavesTheListAsItWas) {
  const fs::path folder = MakeFolder("f");
  WriteText(root_ / "not-a-folder", "x");
  FolderGrantStore store;
  ASSERT_TRUE(store.Load(root_ / "not-a-folder" / "folder-access.dat"));
  EXPECT_FALSE(store.Upsert(Grant(folder)));
  EXPECT_TRUE(store.grants.empty());

  FolderGrantStore unnamed;
  EXPECT_FALSE(unnamed.Save());
}

// A grant file that exists but cannot be read is not an empty list: taking it
// for one would let the next save replace every grant in it. Also a FIFO at
// the path must be refused, not waited on. Runs in a child (with an alarm
// against a hang) that, when the tests run as root, gives up root so that a
// file without read permission is really unreadable.
TEST_F(FolderGrantTest, UnreadableFileIsNotAnEmptyList) {
  const fs::path folder = MakeFolder("footage");
  const std::string content = zk::GetAppInfo().folderGrantKey + "\t1\n" + Line("R", folder, Grant(folder).bookmark);
  fs::create_directories(file_.parent_path());
  WriteText(file_, content);
  ::chmod(file_.c_str(), 0);
  const fs::path fifo = root_ / "fifo" / "folder-access.dat";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    int code = 0;
    FolderGrantStore special;
    if (special.Load(fifo) || !special.grants.empty()) code |= 1;
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    FolderGrantStore store;
    if (store.Load(file_)) code |= 2;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(file_.c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status)) << "the load hung";
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give up root to make the file unreadable";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadText(file_), content);
}

// Another running instance saving at the same moment writes its own staging
// file; a fixed staging name would let one rename the other's content.
TEST_F(FolderGrantTest, SaveLeavesAnotherInstancesStagingFileAlone) {
  const fs::path folder = MakeFolder("f");
  fs::create_directories(file_.parent_path());
  const fs::path foreign = fs::path(file_.native() + ".tmp");
  WriteText(foreign, "another instance is writing this");
  FolderGrantStore store;
  ASSERT_TRUE(store.Load(file_));
  ASSERT_TRUE(store.Upsert(Grant(folder)));
  EXPECT_EQ(ReadText(foreign), "another instance is writing this");
  FolderGrantStore reread;
  ASSERT_TRUE(reread.Load(file_));
  ASSERT_EQ(reread.grants.size(), 1u);
  EXPECT_EQ(reread.grants[0].path, folder);
}

TEST_F(FolderGrantTest, ResolvingRefusesWhatItCannotRead) {
  const fs::path folder = MakeFolder("r");
  const FolderGrant grant = Grant(folder);
  EXPECT_FALSE(ResolveFolderGrant({}, folder, FolderAccessMode::ReadOnly));
  EXPECT_FALSE(ResolveFolderGrant({1, 2, 3}, folder, FolderAccessMode::ReadOnly));
  std::vector<std::uint8_t> otherVersion = grant.bookmark;
  otherVersion[4] = 2;
  EXPECT_FALSE(ResolveFolderGrant(otherVersion, folder, FolderAccessMode::ReadOnly));
  EXPECT_FALSE(CreateFolderGrant(root_ / "missing", FolderAccessMode::ReadOnly));
  fs::remove(folder);
  EXPECT_FALSE(ResolveFolderGrant(grant.bookmark, folder, FolderAccessMode::ReadOnly));
}

}  // namespace
