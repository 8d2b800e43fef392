#include "framework/platform/DestinationLock.h"

#include "framework/platform/FileIdentity.h"
#include "framework/platform/UserRuntimeDir.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace zk::platform;
using namespace zk::platform::detail;

namespace {

namespace sync = zk::platform::testing;
using zk::test::ScopedEnv;
using zk::test::WriteText;

// A fresh folder per test, and a private per-user runtime folder inside it so
// that lock files of the tests never meet those of a running application.
class DestinationLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "runtime");
    ::chmod((dir_ / "runtime").c_str(), 0700);
    runtime_.emplace("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
  }
  void TearDown() override { runtime_.reset(); }

  zk::test::TempDir temp_{"zk-lock"};
  fs::path dir_ = temp_.path();
  std::optional<ScopedEnv> runtime_;
};

TEST_F(DestinationLockTest, EveryWayOfWritingOneDestinationGivesOneKey) {
  fs::create_directories(dir_ / "real" / "sub");
  fs::create_directory_symlink(dir_ / "real", dir_ / "link");
  const fs::path direct = dir_ / "real" / "out.mov";
  const std::uint64_t key = DestinationPathKey(direct);
  EXPECT_EQ(DestinationPathKey(dir_ / "real" / "sub" / ".." / "out.mov"), key);
  EXPECT_EQ(DestinationPathKey(dir_ / "link" / "out.mov"), key);
  EXPECT_EQ(DestinationPathKey(dir_ / "real" / "." / "out.mov"), key);
  EXPECT_NE(DestinationPathKey(dir_ / "real" / "out2.mov"), key);

  // The two spellings contend for the same locks.
  DestinationLocalWriteLock first(direct);
  DestinationLocalWriteLock second(dir_ / "link" / "out.mov");
  EXPECT_TRUE(first.held());
  EXPECT_FALSE(second.held());

  const fs::path lockFile = DestinationPublishLockPath(key);
  EXPECT_EQ(lockFile.parent_path(), dir_ / "runtime" / "zkcore-publish-locks");
  EXPECT_EQ(lockFile.filename().string().size(), 21u);
}

TEST_F(DestinationLockTest, LocalLockIsReleasedWithItsObject) {
  const fs::path target = dir_ / "a.json";
  {
    DestinationLocalWriteLock lock(target);
    EXPECT_TRUE(lock.held());
  }
  DestinationLocalWriteLock again(target);
  EXPECT_TRUE(again.held());
}

TEST_F(DestinationLockTest, NestedExclusiveLockOnTheSamePathDoesNotRun) {
  const fs::path target = dir_ / "a.json";
  bool outerRan = false;
  bool innerRan = false;
  bool innerResult = true;
  EXPECT_TRUE(WithExclusivePathLock(target, [&] {
    outerRan = true;
    innerResult = WithExclusivePathLock(target, [&] { innerRan = true; });
  }));
  EXPECT_TRUE(outerRan);
  EXPECT_FALSE(innerResult);
  EXPECT_FALSE(innerRan);
  EXPECT_FALSE(WithExclusivePathLock({}, [] {}));
  EXPECT_FALSE(WithExclusivePathLock(target, {}));
  // Released afterwards, also after an exception.
  EXPECT_THROW(WithExclusivePathLock(target, [] { throw 7; }), int);
  EXPECT_TRUE(WithExclusivePathLock(target, [] {}));
}

TEST_F(DestinationLockTest, PublishLockKeepsProcessesApartAndDiesWithItsHolder) {
  const fs::path target = dir_ / "export.mov";
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DestinationPublishLock lock(target, /*strict=*/true);
    const char state = lock.held() ? 'y' : 'n';
    (void)!::write(ready[1], &state, 1);
    char c;
    (void)!::read(release[0], &c, 1);  // wait until the parent has looked
    ::_exit(0);
  }
  ASSERT_EQ(sync::ReadByteWithin(ready[0], "the child process to take the publish lock"), 'y');
  {
    DestinationPublishLock strict(target, true);
    DestinationPublishLock lenient(target, false);
    EXPECT_FALSE(strict.held());
    EXPECT_FALSE(lenient.held());
    EXPECT_FALSE(WithExclusivePathLock(target, [] {}));
  }
  (void)!::write(release[1], "x", 1);
  ASSERT_TRUE(sync::ReapChild(child, nullptr, "the child process to end after its lock was checked"));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  // The lock file stays behind, but the lock itself went with the process.
  EXPECT_TRUE(fs::exists(DestinationPublishLockPath(DestinationPathKey(target))));
  DestinationPublishLock after(target, true);
  EXPECT_TRUE(after.held());
}

TEST_F(DestinationLockTest, PublishLockOfKilledHolderIsGrantedAgain) {
  const fs::path target = dir_ / "export.mov";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DestinationPublishLock lock(target, true);
    (void)!::write(ready[1], lock.held() ? "y" : "n", 1);
    while (true) ::pause();
  }
  ASSERT_EQ(sync::ReadByteWithin(ready[0], "the child process to take the publish lock"), 'y');
  EXPECT_FALSE(DestinationPublishLock(target, false).held());
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(DestinationPublishLock(target, true).held());
}

TEST_F(DestinationLockTest, WithoutALockFolderLenientGoesAheadAndStrictRefuses) {
  // A file where the lock folder should be: no lock file can be made.
  WriteText(dir_ / "runtime" / "zkcore-publish-locks", "in the way");
  const fs::path target = dir_ / "out.mov";
  EXPECT_TRUE(DestinationPublishLock(target, false).held());
  EXPECT_FALSE(DestinationPublishLock(target, true).held());
  bool ran = false;
  EXPECT_FALSE(WithExclusivePathLock(target, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST_F(DestinationLockTest, PlantedLinkInTheLockFolderIsNotFollowed) {
  const fs::path target = dir_ / "out.mov";
  const fs::path lockFile = DestinationPublishLockPath(DestinationPathKey(target));
  fs::create_directories(lockFile.parent_path());
  ::chmod(lockFile.parent_path().c_str(), 0700);
  WriteText(dir_ / "victim.txt", "precious");
  fs::create_symlink(dir_ / "victim.txt", lockFile);
  EXPECT_FALSE(DestinationPublishLock(target, true).held());
  std::ifstream in(dir_ / "victim.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
}

TEST_F(DestinationLockTest, RuntimeLockIsAPrivateFileThatOneHolderAtATimeGets) {
  const fs::path lockFile = dir_ / "runtime" / "save.lock";
  {
    RuntimeFileLock first("save.lock");
    ASSERT_EQ(first.state(), RuntimeLockState::held);
    EXPECT_EQ(first.path(), lockFile);
    struct stat status {};
    ASSERT_EQ(::lstat(lockFile.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, ::geteuid());

    // A second descriptor contends like another process does.
    RuntimeFileLock second("save.lock", std::chrono::milliseconds(60));
    EXPECT_EQ(second.state(), RuntimeLockState::busy) << "it waited, then gave up";
    EXPECT_EQ(RuntimeFileLock("other.lock").state(), RuntimeLockState::held) << "other names are free";
  }
  EXPECT_TRUE(fs::exists(lockFile)) << "the lock file stays behind";
  EXPECT_EQ(RuntimeFileLock("save.lock").state(), RuntimeLockState::held);
}

TEST_F(DestinationLockTest, RuntimeLockWaitsForTheHolderToLetGo) {
  std::promise<bool> taken;
  std::future<bool> takenFuture = taken.get_future();
  std::thread holder([&] {
    RuntimeFileLock lock("busy.lock");
    taken.set_value(lock.held());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  const bool ready = takenFuture.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  std::optional<RuntimeFileLock> waiter;
  if (ready) waiter.emplace("busy.lock", std::chrono::seconds(30), std::chrono::milliseconds(5));
  holder.join();
  ASSERT_TRUE(ready) << "the holder thread did not report within 30 seconds";
  EXPECT_TRUE(takenFuture.get());
  EXPECT_EQ(waiter->state(), RuntimeLockState::held);
}

TEST_F(DestinationLockTest, RuntimeLockIsUnavailableWhereNoOwnRegularFileCanBeHad) {
  const fs::path runtime = dir_ / "runtime";
  WriteText(dir_ / "victim.txt", "precious");
  fs::create_symlink(dir_ / "victim.txt", runtime / "link.lock");
  fs::create_directory(runtime / "folder.lock");
  WriteText(dir_ / "elsewhere.lock", "outside");

  struct Case {
    const char* name;
    const char* lockName;
  };
  const Case cases[] = {
      {"a planted link is not followed", "link.lock"},
      {"a folder under the name", "folder.lock"},
      {"a name that leaves the folder", "../elsewhere.lock"},
      {"a name with a separator", "sub/x.lock"},
      {"the folder itself", "."},
      {"its parent", ".."},
      {"no name", ""},
  };
  for (const Case& c : cases) {
    RuntimeFileLock lock(c.lockName);
    EXPECT_EQ(lock.state(), RuntimeLockState::unavailable) << c.name;
  }
  EXPECT_EQ(zk::test::ReadText(dir_ / "victim.txt"), "precious");
  EXPECT_EQ(zk::test::ReadText(dir_ / "elsewhere.lock"), "outside");
  EXPECT_FALSE(fs::exists(runtime / "sub"));
}

TEST_F(DestinationLockTest, RuntimeLockRefusesAFileOfAnotherOwner) {
  const fs::path lockFile = dir_ / "runtime" / "theirs.lock";
  WriteText(lockFile, "");
  if (::chown(lockFile.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only a superuser can give a file to another owner";
  EXPECT_EQ(RuntimeFileLock("theirs.lock").state(), RuntimeLockState::unavailable);
}

TEST_F(DestinationLockTest, RuntimeLockWithoutAPerUserFolderIsUnavailable) {
  // The fallback folder is a link someone planted: no per-user folder is used.
  fs::create_directory(dir_ / "tmp");
  fs::create_directory_symlink(dir_ / "runtime", dir_ / "tmp" / ("zk-" + std::to_string(::geteuid())));
  ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", (dir_ / "tmp").string());
  ASSERT_TRUE(UserRuntimeDirectory().empty());
  RuntimeFileLock lock("save.lock");
  EXPECT_EQ(lock.state(), RuntimeLockState::unavailable);
  EXPECT_TRUE(lock.path().empty());
}

TEST_F(DestinationLockTest, FileIdentityAndRevisions) {
  const fs::path file = dir_ / "clip.mov";
  const FileIdentity missing = ReadFileIdentity(file);
  EXPECT_FALSE(missing.valid);
  EXPECT_TRUE(missing.fileId.empty());
  EXPECT_EQ(missing.size, 0);

  const DestinationRevision absent = ReadDestinationRevision(file);
  EXPECT_TRUE(absent.valid);
  EXPECT_FALSE(absent.exists);
  EXPECT_TRUE(SameDestinationRevision(absent, ReadDestinationRevision(file)));

  WriteText(file, "abcd");
  const DestinationRevision present = ReadDestinationRevision(file);
  ASSERT_TRUE(present.valid);
  EXPECT_TRUE(present.exists);
  EXPECT_EQ(present.identity.size, 4);
  EXPECT_FALSE(SameDestinationRevision(absent, present));  // created by someone else meanwhile
  EXPECT_TRUE(SameDestinationRevision(present, ReadDestinationRevision(file)));

  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  char serial[32];
  std::snprintf(serial, sizeof serial, "%llx", static_cast<unsigned long long>(st.st_ino));
  EXPECT_EQ(present.identity.fileId, std::wstring(serial, serial + std::strlen(serial)));

  // Same size, new time: a different revision.
  WriteText(file, "wxyz");
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  const DestinationRevision rewritten = ReadDestinationRevision(file);
  EXPECT_EQ(rewritten.identity.size, 4);
  EXPECT_NE(rewritten.identity.modifiedNs, present.identity.modifiedNs);
  EXPECT_FALSE(SameDestinationRevision(present, rewritten));

  EXPECT_FALSE(SameDestinationRevision(DestinationRevision{}, DestinationRevision{}));
}

}  // namespace
