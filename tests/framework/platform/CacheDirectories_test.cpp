#include "framework/platform/CacheDirectories.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

class CacheDirectoriesTest : public ::testing::Test {
 protected:
  // A file of `size` bytes whose last write time is `age` seconds after a fixed instant.
  fs::path Write(const std::string& name, std::size_t size, int age) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    fs::last_write_time(path, fs::file_time_type(std::chrono::seconds(1'600'000'000 + age)));
    return path;
  }

  // Three 10-byte strips written at times 1, 2 and 3.
  void WriteThreeStrips() {
    Write("a.fstrip", 10, 1);
    Write("b.fstrip", 10, 2);
    Write("c.fstrip", 10, 3);
  }

  zk::test::TempDir temp_{"zk-cache"};
  fs::path dir_ = temp_.path();
};

TEST_F(CacheDirectoriesTest, SweepRemovesOldestFirstUntilTheBudgetFits) {
  struct Case {
    const char* name;
    std::uint64_t budget;
    bool keepOldest;
    std::uint64_t left;
    bool a, b, c;  // which files remain
  };
  const Case cases[] = {
      {"budget 15", 15, false, 10, false, false, true},          {"no budget", 0, false, 30, true, true, true},
      {"fits already", 30, false, 30, true, true, true},         {"oldest kept", 15, true, 10, true, false, false},
      {"budget 25 drops one", 25, false, 20, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteThreeStrips();
    const fs::path oldest = dir_ / "a.fstrip";
    CachePathPredicate keep;
    if (c.keepOldest) keep = [&](const fs::path& p) { return p == oldest; };
    EXPECT_EQ(SweepCacheDirectory(dir_, c.budget, L".fstrip", keep, {}), c.left);
    EXPECT_EQ(fs::exists(dir_ / "a.fstrip"), c.a);
    EXPECT_EQ(fs::exists(dir_ / "b.fstrip"), c.b);
    EXPECT_EQ(fs::exists(dir_ / "c.fstrip"), c.c);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

TEST_F(CacheDirectoriesTest, OnlyMatchingRegularFilesCount) {
  WriteThreeStrips();
  Write("d.FSTRIP", 100, 0);  // letter case differs: not a strip
  Write("e.peaks", 1000, 0);
  fs::create_directory(dir_ / "sub.fstrip");
  Write("sub.fstrip/inner.fstrip", 7, 0);  // one level only

  const CacheMeasurement strips = MeasureCacheDirectory(dir_, L".fstrip", {}, {});
  EXPECT_EQ(strips.totalBytes, 30u);
  EXPECT_EQ(strips.fileCount, 3u);

  const CacheMeasurement all = MeasureCacheDirectory(dir_, L"", {}, {});
  EXPECT_EQ(all.totalBytes, 1130u);
  EXPECT_EQ(all.fileCount, 5u);

  const CacheMeasurement filtered =
      MeasureCacheDirectory(dir_, L".fstrip", [](const fs::path& p) { return p.stem() != "b"; }, {});
  EXPECT_EQ(filtered.totalBytes, 20u);

  // Sweeping strips never touches other files, even far over budget.
  EXPECT_EQ(SweepCacheDirectory(dir_, 1, L".fstrip", {}, {}), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "d.FSTRIP"));
  EXPECT_TRUE(fs::exists(dir_ / "e.peaks"));
  EXPECT_TRUE(fs::exists(dir_ / "sub.fstrip" / "inner.fstrip"));
}

TEST_F(CacheDirectoriesTest, MissingOrNonFolderCountsAsEmpty) {
  Write("file.fstrip", 10, 0);
  for (const fs::path& folder : {fs::path(), dir_ / "missing", dir_ / "file.fstrip"}) {
    EXPECT_EQ(MeasureCacheDirectory(folder, L"", {}, {}).fileCount, 0u);
    EXPECT_EQ(SweepCacheDirectory(folder, 1, L"", {}, {}), 0u);
    EXPECT_EQ(ClearCacheDirectory(folder, L"", {}, {}), 0u);
  }
  EXPECT_TRUE(fs::exists(dir_ / "file.fstrip"));
}

TEST_F(CacheDirectoriesTest, ClearRemovesMatchingFilesAndStopsWhenCancelled) {
  WriteThreeStrips();
  Write("keep.peaks", 5, 0);
  EXPECT_EQ(ClearCacheDirectory(dir_, L".fstrip", {}, {}), 30u);
  EXPECT_EQ(MeasureCacheDirectory(dir_, L"", {}, {}).fileCount, 1u);

  WriteThreeStrips();
  EXPECT_EQ(ClearCacheDirectory(dir_, L".fstrip", {}, [] { return true; }), 0u);
  EXPECT_EQ(MeasureCacheDirectory(dir_, L".fstrip", {}, {}).fileCount, 3u);

  // Cancelled after two polls: the listing already stopped, so at most one file went.
  int polls = 0;
  const std::uint64_t removed = ClearCacheDirectory(dir_, L".fstrip", {}, [&] { return ++polls > 2; });
  EXPECT_LT(removed, 30u);
  EXPECT_EQ(MeasureCacheDirectory(dir_, L".fstrip", {}, {}).totalBytes, 30u - removed);
}

// Makes removals in `dir` fail: a read-only folder, or for the superuser
// (whom permission bits do not stop) an immutable one where the file system allows it.
bool LockFolder(const fs::path& dir, bool locked) {
  if (::geteuid() != 0) {
    fs::permissions(dir, locked ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
    return true;
  }
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

TEST_F(CacheDirectoriesTest, FailedRemovalsLeaveTheTotalUnchanged) {
  WriteThreeStrips();
  if (!LockFolder(dir_, true)) GTEST_SKIP() << "removals cannot be made to fail here";
  const std::uint64_t left = SweepCacheDirectory(dir_, 15, L".fstrip", {}, {});
  const std::uint64_t cleared = ClearCacheDirectory(dir_, L".fstrip", {}, {});
  LockFolder(dir_, false);
  EXPECT_EQ(left, 30u);
  EXPECT_EQ(cleared, 0u);
  EXPECT_EQ(MeasureCacheDirectory(dir_, L".fstrip", {}, {}).fileCount, 3u);
}

}  // namespace
