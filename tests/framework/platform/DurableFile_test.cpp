#include "framework/platform/DurableFile.h"

#include "framework/core/Unicode.h"
#include "framework/platform/DestinationLock.h"

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

namespace sync = zk::platform::testing;
using zk::test::ReadText;
using zk::test::ScopedEnv;
using zk::test::WriteText;

std::string Token() {
  return zk::ToUtf8(StagingFileToken());
}

class DurableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "runtime");
    ::chmod((dir_ / "runtime").c_str(), 0700);
    runtime_.emplace("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
  }
  void TearDown() override { runtime_.reset(); }

  std::size_t FilesIn(const fs::path& folder) const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  zk::test::TempDir temp_{"zk-durable"};
  fs::path dir_ = temp_.path();
  std::optional<ScopedEnv> runtime_;
};

// ---- Names ---------------------------------------------------------------------------

TEST(StagingNames, TokenIsEightLowerHexDigitsStableForTheRun) {
  const std::wstring& token = StagingFileToken();
  ASSERT_EQ(token.size(), 8u);
  for (wchar_t c : token) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')) << static_cast<int>(c);
  EXPECT_EQ(&token, &StagingFileToken());
}

TEST(StagingNames, StagingNameFollowsTheWholeFileName) {
  // The destination's whole name comes first, so a staging file never ends in
  // the destination's extension and no chooser filtering by type offers it.
  const std::string t = Token();
  struct Case {
    const char* destination;
    std::string staging;
  };
  const Case cases[] = {
      {"dir/settings.json", "dir/settings.json.tmp-" + t},
      {"/p/Cut.montra", "/p/Cut.montra.tmp-" + t},
      {"/a/archive.tar.gz", "/a/archive.tar.gz.tmp-" + t},
      {"/home/u/.profile", "/home/u/.profile.tmp-" + t},
      {"/a/Makefile", "/a/Makefile.tmp-" + t},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StagingPathFor(c.destination), fs::path(c.staging)) << c.destination;
    if (*c.destination != '\0') {
      EXPECT_NE(StagingPathFor(c.destination).extension(), fs::path(c.destination).extension()) << c.destination;
    }
  }
  EXPECT_EQ(BackupPathFor("dir/settings.json"), fs::path("dir/settings.json.bak"));
  EXPECT_EQ(PathWithSuffix("a/b.txt", L".\u00e9"), fs::path("a/b.txt.\xc3\xa9"));
  EXPECT_EQ(PathWithStemSuffix("/a/archive.tar.gz", L"-x"), fs::path("/a/archive.tar-x.gz"));
  EXPECT_EQ(PathWithStemSuffix("/home/u/.profile", L"-x"), fs::path("/home/u/.profile-x"));
}

TEST(StagingNames, RecognisesOnlyItsOwnStagingForm) {
  struct Case {
    const char* candidate;
    bool staging;
  };
  const fs::path destination = "dir/settings.json";
  const std::string own = StagingPathFor(destination).string();
  const Case cases[] = {
      {own.c_str(), true},
      {"dir/settings.json.tmp-ab12", true},
      {"dir/./sub/../settings.json.tmp-0", true},
      {"dir/settings.json.tmp-", false},      // nothing after the prefix
      {"dir/settings.json.tmp-AB12", false},  // upper-case digits
      {"dir/settings.json.tmp-ab12.bak", false},
      {"dir/settings.json.bak.tmp-ab12", false},  // the backup's staging file
      {"dir/settings.tmp-ab12.json", true},       // the form earlier versions wrote
      {"dir/./sub/../settings.tmp-0.json", true},
      {"dir/settings.tmp-.json", false},      // nothing between prefix and extension
      {"dir/settings.tmp-ABCD.json", false},  // upper-case digits
      {"dir/settings.tmp-ab1g.json", false},
      {"other/settings.tmp-ab12.json", false},  // another folder
      {"dir/settings.tmp-ab12.json.bak", false},
      {"dir/settings.json", false},
      {"dir/other.tmp-ab12.json", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStagingPathFor(c.candidate, destination), c.staging) << c.candidate;
  EXPECT_FALSE(IsStagingPathFor("dir/settings.tmp-ab12.json", ""));
  EXPECT_TRUE(IsStagingPathFor("/x/.profile.tmp-1f", "/x/.profile"));
  EXPECT_TRUE(IsStagingPathFor("dir/settings.json.bak.tmp-ab12", "dir/settings.json.bak"));
}

TEST(StagingNames, ProcessUniqueNames) {
  const std::string t = Token();
  const fs::path first = ProcessUniqueSiblingPath("a/b.mp4", L"My:clip. ", L"wav");
  const fs::path second = ProcessUniqueSiblingPath("a/b.mp4", L"My:clip. ", L"wav");
  // The counter is process-wide: read the number the first call drew.
  const std::string name = first.filename().string();
  const std::string prefix = "My_clip-" + t + "-";
  ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
  const unsigned long n = std::stoul(name.substr(prefix.size()));
  EXPECT_EQ(first, fs::path("a") / (prefix + std::to_string(n) + ".wav"));
  EXPECT_EQ(second, fs::path("a") / (prefix + std::to_string(n + 1) + ".wav"));

  const std::string odd = ProcessUniqueSiblingPath("/x/y", L"a<b>|\"?*\\\x01z", L".aif").filename().string();
  EXPECT_EQ(odd.rfind("a_b_______z-" + t + "-", 0), 0u) << odd;
  EXPECT_EQ(ProcessUniqueSiblingPath("/x/y", L" ..", L"").filename().string().rfind("media-", 0), 0u);
  const std::wstring longLabel(300, L'n');
  EXPECT_EQ(ProcessUniqueSiblingPath("/x/y", longLabel, L"").filename().string().find('-'), 160u);
}

TEST_F(DurableFileTest, ProcessUniqueTempDirectoryLivesInThePrivateFolder) {
  const fs::path runtime = fs::weakly_canonical(dir_ / "runtime");
  EXPECT_EQ(ProcessUniqueTempDirectory(L""), runtime / ("zk-" + Token()));
  EXPECT_EQ(ProcessUniqueTempDirectory(L"render/a:b"), runtime / ("render-a-b-" + Token()));
  EXPECT_FALSE(fs::exists(runtime / ("zk-" + Token())));
}

// ---- Commits -----------------------------------------------------------------------------

TEST_F(DurableFileTest, CommitKeepsThePreviousContentAsBackup) {
  const fs::path file = dir_ / "settings.json";
  const fs::path backup = BackupPathFor(file);

  ASSERT_TRUE(CommitTextFile(file, "one"));
  EXPECT_EQ(ReadText(file), "one");
  EXPECT_FALSE(fs::exists(backup));  // nothing to back up over a missing destination

  ASSERT_TRUE(CommitTextFile(file, "two"));
  EXPECT_EQ(ReadText(file), "two");
  EXPECT_EQ(ReadText(backup), "one");

  ASSERT_TRUE(CommitTextFile(file, ""));
  EXPECT_EQ(ReadText(file), "");
  EXPECT_EQ(ReadText(backup), "two");

  EXPECT_FALSE(fs::exists(StagingPathFor(file)));
  EXPECT_EQ(FilesIn(dir_), 3u);  // runtime, file, backup
}

TEST_F(DurableFileTest, EqualContentIsNotCommitted) {
  const fs::path file = dir_ / "settings.json";
  ASSERT_TRUE(CommitTextFile(file, "old"));
  ASSERT_TRUE(CommitTextFile(file, "same"));
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const auto backupTime = fs::last_write_time(BackupPathFor(file));

  ASSERT_TRUE(CommitTextFile(file, "same"));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
  EXPECT_EQ(ReadText(BackupPathFor(file)), "old");
  EXPECT_EQ(fs::last_write_time(BackupPathFor(file)), backupTime);
  EXPECT_FALSE(fs::exists(StagingPathFor(file)));
}

TEST_F(DurableFileTest, ReplacedFileKeepsItsPermissions) {
  const fs::path file = dir_ / "folder-access.dat";
  ASSERT_TRUE(CommitTextFile(file, "one"));
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(CommitTextFile(file, "two"));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DurableFileTest, FailedCommitsLeaveDestinationAndBackupAlone) {
  const fs::path file = dir_ / "doc.json";
  ASSERT_TRUE(CommitTextFile(file, "one"));
  ASSERT_TRUE(CommitTextFile(file, "two"));

  // A staging file that does not exist cannot be committed.
  EXPECT_FALSE(CommitFile(dir_ / "nothing.tmp", file, BackupPathFor(file)));
  // A backup that cannot be written stops the commit before the destination is touched.
  const fs::path staging = StagingPathFor(file);
  WriteText(staging, "three");
  fs::create_directories(dir_ / "backup-is-a-folder" / "x");
  EXPECT_FALSE(CommitFile(staging, file, dir_ / "backup-is-a-folder"));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ(ReadText(file), "two");
  EXPECT_EQ(ReadText(BackupPathFor(file)), "one");

  // A folder at the destination is never replaced.
  fs::create_directory(dir_ / "folder.json");
  EXPECT_FALSE(CommitTextFile(dir_ / "folder.json", "x"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.json"));
  EXPECT_FALSE(fs::exists(StagingPathFor(dir_ / "folder.json")));
}

TEST_F(DurableFileTest, ThreadsCommittingOneDestinationNeverTearIt) {
  // Every commit of one destination uses the same staging name within a run,
  // so writers of one process must take turns: otherwise one thread renames
  // another's half-written staging file over the destination and reports
  // success, or fails for a staging file removed under it.
  const fs::path file = dir_ / "project.json";
  constexpr int kThreads = 4;
  constexpr int kRounds = 30;
  std::vector<std::string> contents;
  for (int t = 0; t < kThreads; ++t)
    contents.push_back(std::string(200000 + 1000 * t, static_cast<char>('a' + t)) + "end");
  ASSERT_TRUE(CommitTextFile(file, "start"));

  std::atomic<int> failures{0};
  std::atomic<int> torn{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        if (!CommitTextFile(file, contents[static_cast<std::size_t>(t)])) ++failures;
        if (RestoreFile(BackupPathFor(file), file) == false && fs::exists(BackupPathFor(file))) ++failures;
        const std::string now = ReadText(file);
        if (now != "start" && std::find(contents.begin(), contents.end(), now) == contents.end()) ++torn;
      }
    });
  }
  sync::JoinAll(writers, "the concurrent writers to finish");
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  const std::string last = ReadText(file);
  EXPECT_TRUE(last == "start" || std::find(contents.begin(), contents.end(), last) != contents.end());
  EXPECT_FALSE(fs::exists(StagingPathFor(file)));
}

TEST_F(DurableFileTest, NewFilesAreCreatedOnlyWhereNothingIsAndLinksAreNotFollowed) {
  WriteText(dir_ / "victim.txt", "precious");
  fs::create_symlink(dir_ / "victim.txt", dir_ / "link.txt");
  fs::create_symlink(dir_ / "nowhere.txt", dir_ / "dangling.txt");
  WriteText(dir_ / "existing.txt", "kept");
  fs::create_directory(dir_ / "folder");

  struct Case {
    const char* name;
    fs::path path;
    bool created;
    std::errc error;  // when refused
  };
  const Case cases[] = {
      {"a new file", dir_ / "new.txt", true, {}},
      {"an existing file is kept", dir_ / "existing.txt", false, std::errc::file_exists},
      {"a link is not written through", dir_ / "link.txt", false, std::errc::file_exists},
      {"a dangling link does not create its target", dir_ / "dangling.txt", false, std::errc::file_exists},
      {"a folder", dir_ / "folder", false, std::errc::file_exists},
      {"a missing parent folder", dir_ / "absent" / "new.txt", false, std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code error = std::make_error_code(std::errc::io_error);
    EXPECT_EQ(WriteNewFileDurable(c.path, "fresh bytes", &error), c.created);
    if (c.created) {
      EXPECT_FALSE(error);
      EXPECT_EQ(ReadText(c.path), "fresh bytes");
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
  EXPECT_EQ(ReadText(dir_ / "victim.txt"), "precious");
  EXPECT_EQ(ReadText(dir_ / "existing.txt"), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.txt"));
  EXPECT_TRUE(WriteNewFileDurable(dir_ / "empty.txt", ""));
  EXPECT_EQ(fs::file_size(dir_ / "empty.txt"), 0u);
  EXPECT_FALSE(WriteNewFileDurable({}, "x"));
}

TEST_F(DurableFileTest, RestoreFilePutsTheBackupBack) {
  const fs::path file = dir_ / "doc.json";
  WriteText(file, "broken");
  WriteText(BackupPathFor(file), "good");
  ASSERT_TRUE(RestoreFile(BackupPathFor(file), file));
  EXPECT_EQ(ReadText(file), "good");
  EXPECT_EQ(ReadText(BackupPathFor(file)), "good");
  EXPECT_EQ(FilesIn(dir_), 3u);  // no recovery file left
  EXPECT_FALSE(RestoreFile(dir_ / "missing", file));
  EXPECT_EQ(ReadText(file), "good");
}

TEST_F(DurableFileTest, FileOperations) {
  const fs::path a = dir_ / "a.bin";
  const fs::path b = dir_ / "b.bin";
  std::string big(20000, 'q');
  WriteText(a, big);
  WriteText(b, big);
  EXPECT_TRUE(FilesEqual(a, b));
  big[19999] = 'r';  // differs only in the last block
  WriteText(b, big);
  EXPECT_FALSE(FilesEqual(a, b));
  EXPECT_FALSE(FilesEqual(a, dir_ / "missing"));
  WriteText(b, "");
  WriteText(dir_ / "c.bin", "");
  EXPECT_TRUE(FilesEqual(b, dir_ / "c.bin"));

  EXPECT_TRUE(RemoveFile(dir_ / "missing"));
  fs::create_directories(dir_ / "full" / "x");
  EXPECT_FALSE(RemoveFile(dir_ / "full"));
  EXPECT_TRUE(RemoveFile(b));
  EXPECT_FALSE(fs::exists(b));

  EXPECT_TRUE(CopyFileDurable(a, dir_ / "new" / "deep" / "a.bin"));
  EXPECT_TRUE(FilesEqual(a, dir_ / "new" / "deep" / "a.bin"));
  EXPECT_FALSE(CopyFileDurable(dir_ / "missing", dir_ / "z.bin"));
  EXPECT_TRUE(FlushFile(a));
  EXPECT_FALSE(FlushFile(dir_ / "missing"));
  EXPECT_TRUE(FlushDirectoryChanges(dir_));
  EXPECT_FALSE(FlushDirectoryChanges(a));

  // Replacing a folder fails and leaves the staging file for the caller.
  WriteText(dir_ / "s.tmp", "s");
  EXPECT_FALSE(ReplaceFileDurable(dir_ / "s.tmp", dir_ / "full"));
  EXPECT_TRUE(fs::exists(dir_ / "s.tmp"));
  EXPECT_TRUE(ReplaceFileDurable(dir_ / "s.tmp", a));
  EXPECT_EQ(ReadText(a), "s");
}

TEST_F(DurableFileTest, MoveWithoutReplacingNeverOverwrites) {
  WriteText(dir_ / "from", "new");
  WriteText(dir_ / "taken", "old");
  std::error_code error = std::make_error_code(std::errc::interrupted);
  EXPECT_FALSE(MoveFileNoReplace(dir_ / "from", dir_ / "taken", &error));
  EXPECT_EQ(error, std::errc::file_exists);
  EXPECT_EQ(ReadText(dir_ / "taken"), "old");
  EXPECT_TRUE(fs::exists(dir_ / "from"));

  EXPECT_TRUE(MoveFileNoReplace(dir_ / "from", dir_ / "free", &error));
  EXPECT_FALSE(error);
  EXPECT_EQ(ReadText(dir_ / "free"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "from"));
  EXPECT_FALSE(MoveFileNoReplace(dir_ / "from", dir_ / "other", nullptr));
}

TEST_F(DurableFileTest, LeftoverStagingFilesAreSwept) {
  const fs::path file = dir_ / "movie.mp4";
  WriteText(file, "movie");
  WriteText(dir_ / "movie.mp4.tmp-0badf00d", "left by a crash");
  WriteText(dir_ / "movie.tmp-12345678.mp4", "left by an earlier version");
  WriteText(dir_ / "movie.tmp-XYZ.mp4", "not ours");
  WriteText(dir_ / "other.tmp-12345678.mp4", "another destination");
  fs::create_directory(dir_ / "movie.tmp-abcdef01.mp4.d");
  EXPECT_EQ(RemoveStagingFilesFor(file), 2u);
  EXPECT_EQ(ReadText(file), "movie");
  EXPECT_TRUE(fs::exists(dir_ / "movie.tmp-XYZ.mp4"));
  EXPECT_TRUE(fs::exists(dir_ / "other.tmp-12345678.mp4"));
  EXPECT_EQ(RemoveStagingFilesFor(file), 0u);
  EXPECT_EQ(RemoveStagingFilesFor("movie.mp4"), 0u);  // no folder
}

// ---- A process killed in the middle of a commit -----------------------------------------

int gStepPipe = -1;
CommitStep gStopAt = CommitStep::StagingWritten;

void ReportAndMaybeStop(CommitStep step) {
  const char code = static_cast<char>(step);
  (void)!::write(gStepPipe, &code, 1);
  if (step == gStopAt) {
    while (true) ::pause();  // the parent kills us here
  }
}

TEST_F(DurableFileTest, KilledCommitLeavesTheOldOrTheNewContentNeverATornFile) {
  struct Case {
    CommitStep step;
    bool newContent;  // what the destination must hold afterwards
    bool backupOld;   // the backup already holds the old content
  };
  const Case cases[] = {
      {CommitStep::StagingWritten, false, false}, {CommitStep::StagingFlushed, false, false},
      {CommitStep::BackupStaged, false, false},   {CommitStep::BackupCopied, false, true},
      {CommitStep::Renamed, true, true},          {CommitStep::DirectoryFlushed, true, true},
  };
  const std::string oldContent(100000, 'o');
  const std::string newContent = std::string(150000, 'n') + "end";
  // The token is made once per process; make it here so the child inherits it.
  const fs::path staging = dir_ / ("project.json.tmp-" + Token());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    const fs::path file = dir_ / "project.json";
    fs::remove(file);
    WriteText(file, oldContent);
    WriteText(BackupPathFor(file), "older");

    int steps[2];
    ASSERT_EQ(::pipe(steps), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(steps[0]);
      gStepPipe = steps[1];
      gStopAt = c.step;
      SetCommitStepHookForTesting(&ReportAndMaybeStop);
      CommitTextFile(file, newContent);
      ::_exit(3);  // the commit ran through: the stop was never reached
    }
    ::close(steps[1]);
    char reached = -1;
    while (const std::optional<char> step = sync::ReadByteWithin(steps[0], "the commit to report its next step")) {
      reached = *step;
      if (reached == static_cast<char>(c.step)) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(steps[0]);
    ASSERT_EQ(reached, static_cast<char>(c.step));
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(ReadText(file), c.newContent ? newContent : oldContent);
    EXPECT_EQ(ReadText(BackupPathFor(file)), c.backupOld ? oldContent : "older");
    // Before the rename the new content sits, whole, in the staging file
    // named with the run's token beside the destination.
    EXPECT_EQ(fs::exists(staging), !c.newContent);
    if (!c.newContent) {
      EXPECT_EQ(ReadText(staging), newContent);
    }
    // Staging files left behind (the destination's, and the backup's when
    // the kill came between staging and renaming it) are recognised and
    // swept; afterwards only the runtime folder, the file and its backup remain.
    EXPECT_EQ(RemoveStagingFilesFor(file), c.newContent ? 0u : 1u);
    EXPECT_EQ(RemoveStagingFilesFor(BackupPathFor(file)), c.step == CommitStep::BackupStaged ? 1u : 0u);
    EXPECT_EQ(FilesIn(dir_), 3u);
  }
}

// ---- The backup is never torn -------------------------------------------------------------

ino_t InodeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Collects a child's failure lines.
struct Failures {
  std::string text;
  void Check(bool condition, const std::string& what) {
    if (!condition) text += what + "\n";
  }
};

TEST_F(DurableFileTest, TheOldDestinationItselfBecomesTheBackup) {
  // The previous content is not copied into the backup but kept as it is:
  // the old destination's file becomes the backup by a link and a rename,
  // so no backup is ever rewritten in place.
  const fs::path file = dir_ / "project.json";
  const fs::path backup = BackupPathFor(file);
  ASSERT_TRUE(CommitTextFile(file, "one"));
  ASSERT_TRUE(CommitTextFile(file, "two"));
  const ino_t two = InodeOf(file);
  const ino_t oldBackup = InodeOf(backup);
  ASSERT_TRUE(CommitTextFile(file, "three"));
  EXPECT_EQ(InodeOf(backup), two);
  EXPECT_NE(InodeOf(backup), oldBackup);
  EXPECT_EQ(ReadText(backup), "two");
  EXPECT_EQ(ReadText(file), "three");
  EXPECT_EQ(FilesIn(dir_), 3u);  // runtime, file, backup: no staging name left
}

TEST_F(DurableFileTest, ReadOnlyFilesAndBackupsDoNotStopLaterCommits) {
  // A document the user made read-only (0444) is replaced, and its backup
  // then carries the same bits; neither may stop the commits after it. As
  // root permission bits stop nothing, so the writes run in a child as an
  // unprivileged user, in a folder that user owns.
  const fs::path folder = dir_ / "readonly";
  fs::create_directory(folder);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  }
  const fs::path file = folder / "doc.json";
  const fs::path backup = BackupPathFor(file);
  // Made in the parent: the token the child uses for its staging names.
  (void)StagingFileToken();
  VU_EXPECT_CHILD_PASSES(zk::test::RunInChild([&] {
    Failures f;
    if (::geteuid() == 0 && !zk::test::BecomeUnprivilegedUser())
      return std::string(zk::test::kChildSkip) + "cannot give up root for an unprivileged user";
    f.Check(CommitTextFile(file, "one"), "first commit");
    f.Check(::chmod(file.c_str(), 0444) == 0, "chmod");
    f.Check(CommitTextFile(file, "two"), "commit over the read-only file");
    struct stat status {};
    f.Check(::stat(backup.c_str(), &status) == 0 && (status.st_mode & 0777) == 0444, "backup keeps 0444");
    f.Check(::stat(file.c_str(), &status) == 0 && (status.st_mode & 0777) == 0444, "file keeps 0444");
    f.Check(CommitTextFile(file, "three"), "commit over a read-only file and a read-only backup");
    f.Check(CommitTextFile(file, "four"), "the commit after that");
    f.Check(ReadText(file) == "four" && ReadText(backup) == "three", "contents");
    // A copy over a read-only file replaces it the same way.
    WriteText(folder / "source", "copied");
    f.Check(CopyFileDurable(folder / "source", backup), "copy over the read-only backup");
    f.Check(ReadText(backup) == "copied", "copied content");
    return f.text;
  }));
}

int gStopPipe = -1;
std::uint64_t gStopAtByte = 0;

bool StopInTheMiddleOfTheBackup(std::uint64_t written) {
  if (written >= gStopAtByte) {
    (void)!::write(gStopPipe, "s", 1);
    while (true) ::pause();  // the parent kills us here
  }
  return true;
}

TEST_F(DurableFileTest, AProcessKilledWhileWritingTheBackupLeavesTheOldBackupWhole) {
  // Where no hard link can be made the backup is a copy; a kill in the
  // middle of it must leave the previous backup, whole, under its name.
  const fs::path file = dir_ / "project.json";
  const std::string oldContent(300000, 'o');
  const std::string oldBackup(250000, 'b');
  WriteText(file, oldContent);
  WriteText(BackupPathFor(file), oldBackup);
  (void)StagingFileToken();

  int stopped[2];
  ASSERT_EQ(::pipe(stopped), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(stopped[0]);
    gStopPipe = stopped[1];
    gStopAtByte = 100000;
    SetBackupCopyHookForTesting(&StopInTheMiddleOfTheBackup);
    CommitTextFile(file, "new content");
    ::_exit(3);  // the copy ran through: the stop was never reached
  }
  ::close(stopped[1]);
  char c = 0;
  const bool reached = ::read(stopped[0], &c, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(stopped[0]);
  ASSERT_TRUE(reached);
  EXPECT_EQ(ReadText(BackupPathFor(file)), oldBackup);
  EXPECT_EQ(ReadText(file), oldContent);
  // The half copy sits under the backup's staging name, recognised as such.
  EXPECT_LT(fs::file_size(StagingPathFor(BackupPathFor(file))), oldContent.size());
  EXPECT_EQ(RemoveStagingFilesFor(BackupPathFor(file)), 1u);
}

std::uint64_t gFailAtByte = 0;

bool FailLikeAFullDisk(std::uint64_t written) {
  return written < gFailAtByte;
}

TEST_F(DurableFileTest, ABackupWriteThatFailsPartWayLeavesTheOldBackupWhole) {
  // A full disk met part-way through the backup copy, simulated at chosen
  // bytes: the backup required fails the commit with nothing changed; a
  // best-effort backup lets the destination through and keeps the old backup.
  const fs::path file = dir_ / "project.json";
  const fs::path backup = BackupPathFor(file);
  const std::string oldContent(200000, 'o');
  const std::string oldBackup(150000, 'b');
  struct Case {
    const char* name;
    std::uint64_t failAt;
    BackupRule rule;
    CommitOutcome outcome;
  };
  const Case cases[] = {
      {"first block, required", 1, BackupRule::Required, CommitOutcome::Failed},
      {"middle, required", 130000, BackupRule::Required, CommitOutcome::Failed},
      {"last block, required", 199999, BackupRule::Required, CommitOutcome::Failed},
      {"middle, best effort", 130000, BackupRule::BestEffort, CommitOutcome::CommittedWithoutBackup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file, oldContent);
    WriteText(backup, oldBackup);
    gFailAtByte = c.failAt;
    SetBackupCopyHookForTesting(&FailLikeAFullDisk);
    const CommitOutcome outcome = CommitTextFileDetailed(file, "new", c.rule);
    SetBackupCopyHookForTesting(nullptr);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(ReadText(backup), oldBackup);
    EXPECT_EQ(ReadText(file), c.outcome == CommitOutcome::Failed ? oldContent : "new");
    EXPECT_EQ(FilesIn(dir_), 3u);  // no staging file of either kind is left
  }
  // Without the fault the same commit keeps the old content as the backup.
  WriteText(file, oldContent);
  EXPECT_EQ(CommitTextFileDetailed(file, "new", BackupRule::Required), CommitOutcome::Committed);
  EXPECT_EQ(ReadText(backup), oldContent);
}

fs::path gFiller;

// Fills the file system of gFiller to the last byte.
void FillTheDisk(CommitStep step) {
  if (step != CommitStep::StagingFlushed) return;
  const int fd = ::open(gFiller.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {}
  while (::write(fd, block.data(), 1) > 0) {}
  ::close(fd);
}

// In a child: a private mount namespace with a small tmpfs at `where`.
std::string MountSmallFileSystem(const fs::path& where) {
  if (::unshare(CLONE_NEWNS) != 0)
    return std::string(zk::test::kChildSkip) + "no private mount namespace (" + std::strerror(errno) + ")";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=1m") != 0) {
    return std::string(zk::test::kChildSkip) + "no tmpfs can be mounted (" + std::strerror(errno) + ")";
  }
  return {};
}

TEST_F(DurableFileTest, AFullDiskDuringTheBackupStepLeavesTheOldBackupWhole) {
  // A real full file system: a 1 MiB tmpfs mounted in a private mount
  // namespace of a child, filled to the last byte once the staging file is
  // on it, just before the backup step.
  const fs::path small = dir_ / "small";
  fs::create_directory(small);
  (void)StagingFileToken();
  const std::string oldContent(250000, 'o');
  const std::string oldBackup(200000, 'b');
  const std::string newContent = std::string(300000, 'n') + "end";
  VU_EXPECT_CHILD_PASSES(zk::test::RunInChild([&] {
    const std::string unavailable = MountSmallFileSystem(small);
    if (!unavailable.empty()) return unavailable;
    Failures f;
    gFiller = small / "filler";
    SetCommitStepHookForTesting(&FillTheDisk);

    // Destination and backup on the full file system: the old destination
    // becomes the backup without needing a byte.
    const fs::path file = small / "project.json";
    WriteText(file, oldContent);
    WriteText(BackupPathFor(file), oldBackup);
    f.Check(CommitTextFile(file, newContent), "commit on a full disk");
    f.Check(ReadText(file) == newContent, "destination holds the new content");
    f.Check(ReadText(BackupPathFor(file)) == oldContent, "backup holds the old destination, whole");
    fs::remove(gFiller);
    fs::remove(file);
    fs::remove(BackupPathFor(file));

    // The backup on another file system than the destination must be
    // copied, and the copy meets the full disk.
    const fs::path outside = dir_ / "outside.json";
    const fs::path backup = small / "outside.json.bak";
    WriteText(outside, oldContent);
    WriteText(backup, oldBackup);
    const fs::path staging = StagingPathFor(outside);
    WriteText(staging, newContent);
    f.Check(!CommitFile(staging, outside, backup), "a required backup that does not fit fails the commit");
    f.Check(ReadText(backup) == oldBackup, "the old backup is whole after the required commit failed");
    f.Check(ReadText(outside) == oldContent, "the destination is untouched");
    f.Check(!fs::exists(staging) && !fs::exists(StagingPathFor(backup)), "no staging file is left");
    WriteText(staging, newContent);
    f.Check(
        CommitFileDetailed(staging, outside, backup, BackupRule::BestEffort) == CommitOutcome::CommittedWithoutBackup,
        "a best-effort backup that does not fit is reported");
    f.Check(ReadText(backup) == oldBackup, "the old backup is whole after the best-effort commit");
    f.Check(ReadText(outside) == newContent, "the destination holds the new content");
    SetCommitStepHookForTesting(nullptr);
    return f.text;
  }));
}

TEST_F(DurableFileTest, ABackupThatCannotBeReplacedStopsOnlyARequiredCommit) {
  const fs::path file = dir_ / "doc.json";
  const fs::path backup = BackupPathFor(file);
  WriteText(file, "old");
  fs::create_directories(backup / "inside");  // a folder under the backup's name

  EXPECT_EQ(CommitTextFileDetailed(file, "new", BackupRule::Required), CommitOutcome::Failed);
  EXPECT_EQ(ReadText(file), "old");
  EXPECT_EQ(CommitTextFileDetailed(file, "new", BackupRule::BestEffort), CommitOutcome::CommittedWithoutBackup);
  EXPECT_EQ(ReadText(file), "new");
  EXPECT_TRUE(fs::is_directory(backup / "inside"));
  EXPECT_FALSE(fs::exists(StagingPathFor(file)));
  EXPECT_FALSE(fs::exists(StagingPathFor(backup)));
  // Nothing to keep (same bytes, or no destination yet) is no failure.
  EXPECT_EQ(CommitTextFileDetailed(file, "new", BackupRule::Required), CommitOutcome::Committed);
  EXPECT_EQ(CommitTextFileDetailed(dir_ / "fresh.json", "x", BackupRule::Required), CommitOutcome::Committed);
}

TEST_F(DurableFileTest, AFileKeptAsideAsUnreadableNeverBecomesTheBackup) {
  // A reader refused the file and kept a copy of it aside; the backup holds
  // the last content that could be used, and the next commit must not give
  // it up for the refused bytes.
  const fs::path file = dir_ / "doc.json";
  const fs::path backup = BackupPathFor(file);
  WriteText(file, "{damaged");
  WriteText(backup, "{\"good\":1}");
  ASSERT_TRUE(KeepUnreadableCopy(file));
  EXPECT_TRUE(MatchesUnreadableCopy(file));

  ASSERT_TRUE(CommitTextFile(file, "{\"good\":2}"));
  EXPECT_EQ(ReadText(file), "{\"good\":2}");
  EXPECT_EQ(ReadText(backup), "{\"good\":1}");
  EXPECT_FALSE(MatchesUnreadableCopy(file));

  // From then on the backup follows the file again.
  ASSERT_TRUE(CommitTextFile(file, "{\"good\":3}"));
  EXPECT_EQ(ReadText(backup), "{\"good\":2}");

  // Later kept copies (".unreadable.1") count too.
  WriteText(file, "{also damaged");
  ASSERT_TRUE(KeepUnreadableCopy(file));
  ASSERT_TRUE(fs::exists(PathWithSuffix(file, L".unreadable.1")));
  ASSERT_TRUE(CommitTextFile(file, "{\"good\":4}"));
  EXPECT_EQ(ReadText(backup), "{\"good\":2}");
}

// ---- Atomic creation ---------------------------------------------------------------------

TEST_F(DurableFileTest, AtomicCreationOutcomes) {
  const fs::path file = dir_ / "captions.srt";
  const auto write = [](const std::string& text) {
    return [text](const fs::path& staging) {
      WriteText(staging, text);
      return true;
    };
  };

  EXPECT_EQ(CreateFileAtomicallyDetailed({}, write("x")), AtomicFileWriteResult::InvalidDestination);
  EXPECT_EQ(CreateFileAtomicallyDetailed(file, {}), AtomicFileWriteResult::InvalidDestination);

  EXPECT_EQ(CreateFileAtomicallyDetailed(file, write("first")), AtomicFileWriteResult::Committed);
  EXPECT_EQ(ReadText(file), "first");
  EXPECT_EQ(CreateFileAtomicallyDetailed(file, write("second")), AtomicFileWriteResult::Committed);
  EXPECT_EQ(ReadText(file), "second");
  EXPECT_FALSE(fs::exists(BackupPathFor(file)));  // this protocol keeps no backup

  EXPECT_EQ(CreateFileAtomicallyDetailed(file,
                                         [](const fs::path& staging) {
                                           WriteText(staging, "partial");
                                           return false;
                                         }),
            AtomicFileWriteResult::ProducerFailed);
  EXPECT_EQ(CreateFileAtomicallyDetailed(file,
                                         [](const fs::path& staging) -> bool {
                                           WriteText(staging, "partial");
                                           throw std::runtime_error("encoder failed");
                                         }),
            AtomicFileWriteResult::ProducerFailed);
  EXPECT_EQ(ReadText(file), "second");
  EXPECT_FALSE(fs::exists(StagingPathFor(file)));

  // Somebody else rewrites the destination while the producer works.
  EXPECT_EQ(CreateFileAtomicallyDetailed(file,
                                         [&](const fs::path& staging) {
                                           WriteText(staging, "mine");
                                           WriteText(file, "theirs!");
                                           return true;
                                         }),
            AtomicFileWriteResult::DestinationChanged);
  EXPECT_EQ(ReadText(file), "theirs!");
  EXPECT_FALSE(fs::exists(StagingPathFor(file)));

  // ... or creates it.
  const fs::path fresh = dir_ / "fresh.srt";
  EXPECT_EQ(CreateFileAtomicallyDetailed(fresh,
                                         [&](const fs::path& staging) {
                                           WriteText(staging, "mine");
                                           WriteText(fresh, "theirs");
                                           return true;
                                         }),
            AtomicFileWriteResult::DestinationChanged);

  fs::create_directory(dir_ / "folder.srt");
  EXPECT_EQ(CreateFileAtomicallyDetailed(dir_ / "folder.srt", write("x")), AtomicFileWriteResult::ReplaceFailed);
  EXPECT_FALSE(fs::exists(StagingPathFor(dir_ / "folder.srt")));

  WriteText(dir_ / "source.bin", "copied");
  EXPECT_TRUE(CopyFileAtomically(dir_ / "source.bin", dir_ / "copy.bin"));
  EXPECT_EQ(ReadText(dir_ / "copy.bin"), "copied");
  EXPECT_FALSE(CopyFileAtomically(dir_ / "missing.bin", dir_ / "copy2.bin"));
  EXPECT_FALSE(fs::exists(dir_ / "copy2.bin"));
}

TEST_F(DurableFileTest, AtomicCreationIsBusyWhileAnotherWriterHoldsTheDestination) {
  const fs::path file = dir_ / "export.mov";
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  AtomicFileWriteResult first = AtomicFileWriteResult::InvalidDestination;
  std::thread writer([&] {
    first = CreateFileAtomicallyDetailed(file, [&](const fs::path& staging) {
      WriteText(staging, "thread");
      inside = true;
      sync::WaitUntil([&] { return release.load(); }, "the test to release the first writer");
      return true;
    });
  });
  if (sync::WaitUntil([&] { return inside.load(); }, "the first writer to hold the destination")) {
    EXPECT_EQ(CreateFileAtomicallyDetailed(file, [](const fs::path&) { return true; }),
              AtomicFileWriteResult::DestinationBusy);
  }
  release = true;
  {
    const sync::Deadline deadline("the first writer to finish");
    writer.join();
  }
  EXPECT_EQ(first, AtomicFileWriteResult::Committed);
  EXPECT_EQ(ReadText(file), "thread");

  // Another process holding the publish lock: busy, the staging file is dropped.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WithExclusivePathLock(file, [&] {
      (void)!::write(ready[1], "y", 1);
      char c;
      (void)!::read(done[0], &c, 1);
    });
    ::_exit(0);
  }
  ASSERT_EQ(sync::ReadByteWithin(ready[0], "the other process to take the publish lock"), 'y');
  EXPECT_EQ(CreateFileAtomicallyDetailed(file,
                                         [](const fs::path& staging) {
                                           WriteText(staging, "blocked");
                                           return true;
                                         }),
            AtomicFileWriteResult::DestinationBusy);
  (void)!::write(done[1], "x", 1);
  EXPECT_TRUE(sync::ReapChild(child, nullptr, "the other process to release its lock and end"));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_EQ(ReadText(file), "thread");
  EXPECT_FALSE(fs::exists(StagingPathFor(file)));
}

}  // namespace
