#include "project/file/ProjectFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <set>
#include <string_view>

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/FileIdentity.h"
#include "framework/platform/StagingJournal.h"
#include "framework/platform/UserRuntimeDir.h"
#include "project/file/ProjectFileIO.h"
#include "project/file/RecoveryProject.h"
#include "project/file/detail/SectionJson.h"
#include "support/ChildProcess.h"
#include "support/GraphicFixtures.h"
#include "support/ProjectFileTestSupport.h"
#include "support/SyncHelpers.h"

namespace mt::project {
namespace {

using testing::ReadText;
using testing::SaveLockPathFor;
using testing::TempFolder;
using testing::WriteText;
using zk::platform::Json;

const char* kChanged =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";

TEST(ProjectFileTest, SaveWritesACompactStampedDocumentAndItsBackup) {
  TempFolder dir;
  Project project;
  project.SetModified(true);
  const auto file = dir / "Cut.montra";
  std::string error = "stale", warning = "stale";
  ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(warning, "");

  const std::string text = ReadText(file);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find(": "), std::string::npos);
  Json document;
  ASSERT_TRUE(Json::Parse(text, &document, &error)) << error;
  EXPECT_EQ(document["version"], Json(int64_t{15}));
  EXPECT_EQ(document["editorProduct"], Json("vedirudedez"));
  EXPECT_EQ(document["editorBuildNumber"].AsInt(-1), CurrentEditorBuildNumber());
  EXPECT_EQ(document["editorVersion"], Json("1.1.1"));
  ASSERT_FALSE(CurrentEditorBuildTimestamp().empty());
  EXPECT_EQ(document["editorBuild"], Json(CurrentEditorBuildTimestamp()));
  EXPECT_EQ(document["name"], Json("Cut"));  // the name follows the file

  EXPECT_EQ(ReadText(zk::platform::BackupPathFor(file)), text);
  EXPECT_EQ(project.Path(), file);
  EXPECT_EQ(project.Name(), L"Cut");
  EXPECT_FALSE(project.Modified());
  EXPECT_TRUE(project.FileState().observed);
  EXPECT_EQ(project.FileState().size, text.size());
  EXPECT_EQ(project.FileState().hash, zk::XxHash64(text));

  // The lock lives in the private runtime folder, readable by its owner alone.
  struct stat status {};
  ASSERT_EQ(::lstat(SaveLockPathFor(file).c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_uid, ::geteuid());
}

TEST(ProjectFileTest, SavingAgainWithoutAChangeLeavesTheFileUntouched) {
  TempFolder dir;
  Project project;
  const auto file = dir / "Same.montra";
  ASSERT_TRUE(SaveProject(project, file, nullptr, nullptr));
  const std::string bytes = ReadText(file);
  const auto identity = zk::platform::ReadFileIdentity(file);
  const auto backupIdentity = zk::platform::ReadFileIdentity(zk::platform::BackupPathFor(file));
  const ProjectFileState state = project.FileState();

  std::string error;
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
  EXPECT_EQ(ReadText(file), bytes);
  const auto after = zk::platform::ReadFileIdentity(file);
  EXPECT_EQ(after.fileId, identity.fileId);
  EXPECT_EQ(after.modifiedNs, identity.modifiedNs);
  EXPECT_EQ(zk::platform::ReadFileIdentity(zk::platform::BackupPathFor(file)).modifiedNs, backupIdentity.modifiedNs);
  EXPECT_EQ(project.FileState(), state);

  // Equal projects saved anywhere give equal bytes (no clock, no path in the document).
  Project other;
  ASSERT_TRUE(SaveProject(other, dir / "Same2.montra", nullptr, nullptr));
  Json a, b;
  ASSERT_TRUE(Json::Parse(bytes, &a));
  ASSERT_TRUE(Json::Parse(ReadText(dir / "Same2.montra"), &b));
  b.Set("name", Json("Same"));
  EXPECT_EQ(a.Write(0), b.Write(0));
}

TEST(ProjectFileTest, AnOutsideChangeRefusesASaveToTheSamePathButNotSaveAs) {
  TempFolder dir;
  Project project;
  const auto file = dir / "Shared.montra";
  ASSERT_TRUE(SaveProject(project, file, nullptr, nullptr));
  WriteText(file, "edited by another program");
  project.SetActiveSequenceId(0);

  std::string error;
  EXPECT_FALSE(SaveProject(project, file, &error, nullptr));
  EXPECT_EQ(error, kChanged);
  EXPECT_EQ(ReadText(file), "edited by another program");

  // The same file reached through "..", "." or a linked parent folder is the same
  // file, under the same save lock.
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_directory_symlink(dir.path(), dir / "alias");
  for (const std::filesystem::path& same : {dir.path() / "sub" / ".." / "Shared.montra",
                                            dir.path() / "." / "Shared.montra", dir / "alias" / "Shared.montra"}) {
    EXPECT_FALSE(SaveProject(project, same, &error, nullptr)) << same;
    EXPECT_EQ(error, kChanged) << same;
    EXPECT_EQ(SaveLockPathFor(same), SaveLockPathFor(file)) << same;
  }

  const auto other = dir / "Shared copy.montra";
  ASSERT_TRUE(SaveProject(project, other, &error, nullptr)) << error;
  EXPECT_EQ(project.Path(), other);
  EXPECT_EQ(project.Name(), L"Shared copy");

  // A destination deleted since the last save is simply written again.
  std::filesystem::remove(other);
  EXPECT_TRUE(SaveProject(project, other, &error, nullptr)) << error;
  EXPECT_TRUE(std::filesystem::exists(other));
}

TEST(ProjectFileTest, AnotherProcessHoldingTheSaveLockMakesTheSaveFail) {
  TempFolder dir;
  const auto file = dir / "Locked.montra";
  const std::filesystem::path lockPath = SaveLockPathFor(file);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    const char answer = locked ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_EQ(zk::platform::testing::ReadByteWithin(ready[0], "the other process to take the save lock"), 'y');

  Project project;
  project.SetModified(true);
  std::string error;
  EXPECT_FALSE(SaveProject(project, file, &error, nullptr));
  EXPECT_EQ(error, "Another Vedir Udedez instance is saving this project. Try again.");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(project.Modified());

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
}

TEST(ProjectFileTest, ASaveLockThatCannotBeOpenedDoesNotStopTheSave) {
  // Something other than this user's regular file at the lock path: a folder, or a
  // link planted to make the save write elsewhere. The save goes on without the lock
  // and nothing is written through the link.
  TempFolder dir;
  WriteText(dir / "target", "not for the lock");
  struct Case {
    const char* name;
    bool folder;
  };
  for (const Case c : {Case{"folder", true}, Case{"link", false}}) {
    const auto file = dir / (std::string("Unlocked-") + c.name + ".montra");
    const std::filesystem::path lock = SaveLockPathFor(file);
    std::filesystem::remove_all(lock);
    if (c.folder) {
      std::filesystem::create_directory(lock);
    } else {
      std::filesystem::create_symlink(dir / "target", lock);
    }
    Project project;
    std::string error;
    EXPECT_TRUE(SaveProject(project, file, &error, nullptr)) << c.name << ": " << error;
    EXPECT_TRUE(std::filesystem::exists(file)) << c.name;
    EXPECT_EQ(ReadText(dir / "target"), "not for the lock") << c.name;
    std::filesystem::remove_all(lock);
  }
}

TEST(ProjectFileTest, ABackupThatCannotBeWrittenIsAWarningNotAFailure) {
  TempFolder dir;
  const auto file = dir / "NoBackup.montra";
  // Something that is not a file stands where the backup belongs.
  std::filesystem::create_directories(zk::platform::BackupPathFor(file));
  Project project;
  project.SetModified(true);
  std::string error = "stale", warning;
  ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(warning, "Saved, but no recovery backup could be written.");
  EXPECT_FALSE(project.Modified());
  EXPECT_TRUE(project.FileState().observed);
  EXPECT_EQ(project.FileState(), FileStateOf(file, ReadText(file)));

  // The warning belongs to one save: a null warning is allowed, and a later save
  // that finds its backup clears it.
  EXPECT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
  std::filesystem::remove(zk::platform::BackupPathFor(file));
  project.SetName(L"Changed");
  EXPECT_TRUE(SaveProject(project, dir / "Other.montra", &error, &warning)) << error;
  EXPECT_EQ(warning, "");
}

TEST(ProjectFileTest, SaveFailuresLeaveTheProjectAsItWas) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "folder.montra");
  struct Case {
    const char* name;
    std::filesystem::path destination;
    bool breakInvariants;
    const char* message;
  };
  const Case cases[] = {
      {"empty destination", {}, false, "A project path is required."},
      {"broken invariants", dir / "Broken.montra", true, "The project violates model invariants."},
      {"destination is a folder", dir / "folder.montra", false, "The project file could not be written."},
  };
  for (const Case& c : cases) {
    Project project;
    if (c.breakInvariants) project.MutableBins().clear();
    project.SetModified(true);
    project.SetName(L"Before");
    std::string error;
    EXPECT_FALSE(SaveProject(project, c.destination, &error, nullptr)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(project.Name(), L"Before") << c.name;
    EXPECT_TRUE(project.Path().empty()) << c.name;
    EXPECT_FALSE(project.FileState().observed) << c.name;
    EXPECT_TRUE(project.Modified()) << c.name;
    if (c.breakInvariants) {
      EXPECT_FALSE(std::filesystem::exists(c.destination)) << c.name;
    }
  }
}

// A primary refused only because a newer editor wrote it (or damaged) is kept
// beside it before the load falls back to the backup: the next two saves
// replace the file and then its backup, and must not take it with them.
TEST(ProjectFileTest, APrimaryTheLoadCouldNotUseSurvivesLaterSaves) {
  TempFolder dir;
  Project saved;
  const auto path = dir / "Kept.montra";
  ASSERT_TRUE(SaveProject(saved, path, nullptr, nullptr));
  const std::string older = ReadText(path);
  WriteText(zk::platform::BackupPathFor(path), older);
  const std::string newer = "{\"version\":99,\"fromTheFuture\":true}";
  WriteText(path, newer);

  Project project;
  ProjectLoadReport report;
  std::string error;
  ASSERT_TRUE(LoadProject(path, &project, &report, &error)) << error;
  EXPECT_TRUE(report.loadedFromBackup);
  const auto aside = zk::platform::PathWithSuffix(path, L".unreadable");
  EXPECT_EQ(ReadText(aside), newer);

  ASSERT_TRUE(SaveProject(project, path, &error, nullptr)) << error;
  MediaItem item;
  item.path = "/media/clip.mov";
  ASSERT_NE(project.AddMedia(item, 0), nullptr);
  ASSERT_TRUE(SaveProject(project, path, &error, nullptr)) << error;
  // Both saves have gone through: the backup no longer holds the newer file.
  EXPECT_NE(ReadText(zk::platform::BackupPathFor(path)), newer);
  EXPECT_EQ(ReadText(aside), newer);

  // Loading from the backup again keeps no second copy of the same bytes.
  WriteText(zk::platform::BackupPathFor(path), older);
  WriteText(path, newer);
  ASSERT_TRUE(LoadProject(path, &project, &report, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(zk::platform::PathWithSuffix(path, L".unreadable.1")));
}

TEST(ProjectFileTest, LoadFallsBackToTheBackupOrReportsBothFailures) {
  TempFolder dir;
  Project saved;
  const auto good = dir / "Good.montra";
  ASSERT_TRUE(SaveProject(saved, good, nullptr, nullptr));
  const std::string goodBytes = ReadText(good);
  std::filesystem::create_directories(dir / "Folder.montra");

  struct Case {
    const char* name;
    std::string primary;  // bytes, or "<none>" / "<dir>"
    std::string backup;
    uint64_t limit;
    bool ok;
    bool fromBackup;
    std::string message;  // primaryError on success, error on failure
  };
  const std::string unreadable = "The project file could not be read.";
  const std::string missing =
      "The project file could not be found. If it was moved or renamed, open it from where it is now.";
  const std::string tooLarge =
      "The project file is larger than the 10 bytes this editor opens. Raise the project size limit in the settings "
      "or choose another file.";
  const Case cases[] = {
      {"primary good", goodBytes, "<none>", 1 << 20, true, false, ""},
      {"invalid primary, good backup", "{\"version\":", goodBytes, 1 << 20, true, true, unreadable},
      {"empty primary fails in the parser", "", goodBytes, 1 << 20, true, true, unreadable},
      {"missing primary, good backup", "<none>", goodBytes, 1 << 20, true, true, missing},
      {"both missing", "<none>", "<none>", 1 << 20, false, false, missing},
      {"primary above the size limit, no backup", goodBytes, "<none>", 10, false, false, tooLarge},
      {"invalid primary, invalid backup", "{", "[", 1 << 20, false, false,
       "Primary project: " + unreadable + " Backup: " + unreadable},
      {"missing primary, invalid backup", "<none>", "[", 1 << 20, false, false,
       "Primary project: " + missing + " Backup: " + unreadable},
      {"primary is a folder", "<dir>", goodBytes, 1 << 20, true, true,
       "The project path does not name a regular file. Choose a project file."},
      {"document error passes through", R"({"version":15})", "[]", 1 << 20, false, false,
       "Primary project: The project is missing a required collection. Backup: The project root is not an "
       "object."},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto path = c.primary == "<dir>" ? dir / "Folder.montra" : dir / ("Case" + std::to_string(n++) + ".montra");
    if (c.primary != "<none>" && c.primary != "<dir>") WriteText(path, c.primary);
    if (c.backup != "<none>") WriteText(zk::platform::BackupPathFor(path), c.backup);
    Project project;
    project.SetName(L"untouched");
    ProjectLoadReport report;
    std::string error;
    ProjectLoadOptions options;
    options.maxFileBytes = c.limit;
    const bool ok = LoadProject(path, &project, &report, &error, options);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
    if (!c.ok) {
      EXPECT_EQ(error, c.message) << c.name;
      EXPECT_EQ(project.Name(), L"untouched") << c.name;
      continue;
    }
    EXPECT_EQ(error, "") << c.name;
    EXPECT_EQ(report.loadedFromBackup, c.fromBackup) << c.name;
    EXPECT_EQ(report.primaryError, c.message) << c.name;
    EXPECT_EQ(project.Path(), path) << c.name;
    EXPECT_EQ(project.Modified(), c.fromBackup) << c.name;
    EXPECT_EQ(report.loadedPath, c.fromBackup ? zk::platform::BackupPathFor(path) : path) << c.name;
    EXPECT_EQ(report.fileVersion, 15) << c.name;
    EXPECT_EQ(report.editorStamp.product, "vedirudedez") << c.name;
    if (c.fromBackup) {
      // The primary as found on disk, so the next save over it is not an outside change.
      EXPECT_EQ(project.FileState(), ObserveProjectFile(path, c.limit)) << c.name;
      std::string saveError;
      if (c.primary != "<dir>") {
        EXPECT_TRUE(SaveProject(project, path, &saveError, nullptr)) << saveError;
      }
    } else {
      EXPECT_EQ(project.FileState(), FileStateOf(path, c.primary)) << c.name;
    }
  }

  std::string error;
  EXPECT_FALSE(LoadProject(good, nullptr, nullptr, &error));
  EXPECT_EQ(error, "A project path and destination are required.");
  Project project;
  EXPECT_FALSE(LoadProject({}, &project, nullptr, &error));
  EXPECT_EQ(error, "A project path and destination are required.");
}

TEST(ProjectFileTest, LoadRefusesWhatIsNotARegularFile) {
  TempFolder dir;
  const auto fifo = dir / "pipe.montra";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Project project;
  std::string error;
  EXPECT_FALSE(LoadProject(fifo, &project, nullptr, &error));  // must not block on the pipe
  EXPECT_EQ(error, "The project path does not name a regular file. Choose a project file.");
}

TEST(ProjectFileTest, TheParsersOwnWordsGoToTheDiagnosticsTrailNotToTheUser) {
  TempFolder dir;
  const auto path = dir / "Broken.montra";
  WriteText(path, "{\"version\":");
  zk::platform::ClearDiagnostics();
  Project project;
  std::string error;
  EXPECT_FALSE(LoadProject(path, &project, nullptr, &error));
  EXPECT_EQ(error, "The project file could not be read.");
  bool traced = false;
  for (const std::wstring& line : zk::platform::RecentDiagnostics()) {
    traced = traced || (line.find(L"unexpected end of input at byte 11") != std::wstring::npos &&
                        line.find(zk::PathToWide(path)) != std::wstring::npos);
  }
  EXPECT_TRUE(traced) << "the parser's message and the file belong in the diagnostics trail";
}

// A project that changes with every save, so each save really replaces the file.
void Touch(Project& project, int n) {
  MediaItem item;
  item.path = "/media/take-" + std::to_string(n) + ".mov";
  ASSERT_NE(project.AddMedia(item, 0), nullptr);
}

TEST(ProjectFileTest, AFolderInTheBackupsPlaceDoesNotStopTheProjectFromBeingSaved) {
  TempFolder dir;
  const auto file = dir / "Blocked.montra";
  Project project;
  ASSERT_TRUE(SaveProject(project, file, nullptr, nullptr));
  std::filesystem::remove(zk::platform::BackupPathFor(file));
  std::filesystem::create_directories(zk::platform::BackupPathFor(file) / "inside");

  Touch(project, 1);
  project.SetModified(true);
  std::string error = "stale", warning;
  ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(warning, "Saved, but no recovery backup could be written.");
  EXPECT_FALSE(project.Modified());
  EXPECT_EQ(project.FileState(), FileStateOf(file, ReadText(file)));
  Project reread;
  ASSERT_TRUE(LoadProject(file, &reread, nullptr, &error)) << error;
  EXPECT_EQ(reread.Media().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(zk::platform::BackupPathFor(file) / "inside"));
  EXPECT_FALSE(std::filesystem::exists(zk::platform::StagingPathFor(file)));
}

TEST(ProjectFileTest, AReadOnlyProjectFileAndItsBackupDoNotStopLaterSaves) {
  // The previous file becomes the backup whatever its permission bits: it is kept
  // as it is (its own inode), not copied into an existing backup. As root the bits
  // stop nothing, so the same saves run once more in a child as an unprivileged user.
  TempFolder dir;
  const auto file = dir / "ReadOnly.montra";
  const auto backup = zk::platform::BackupPathFor(file);
  Project project;
  ASSERT_TRUE(SaveProject(project, file, nullptr, nullptr));
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  for (int n = 1; n <= 3; ++n) {
    const auto before = zk::platform::ReadFileIdentity(file);
    Touch(project, n);
    std::string error, warning;
    ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << n << ": " << error;
    EXPECT_EQ(warning, "") << n;
    EXPECT_EQ(zk::platform::ReadFileIdentity(backup).fileId, before.fileId) << n;
    EXPECT_EQ(
        std::filesystem::status(backup).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read)
        << n;
  }

  const std::filesystem::path folder = dir / "nobody";
  std::filesystem::create_directories(folder / "runtime");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((folder / "runtime").c_str(), 65534, 65534), 0);
  }
  ::chmod((folder / "runtime").c_str(), 0700);
  VU_EXPECT_CHILD_PASSES(zk::test::RunInChild([&] {
    if (::geteuid() == 0 && !zk::test::BecomeUnprivilegedUser()) {
      return std::string(zk::test::kChildSkip) + "cannot give up root for an unprivileged user";
    }
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    std::string failures;
    const auto own = folder / "Shared.montra";
    Project mine;
    std::string error;
    if (!SaveProject(mine, own, &error, nullptr)) failures += "first save: " + error + "\n";
    ::chmod(own.c_str(), 0444);
    for (int n = 1; n <= 3; ++n) {
      Touch(mine, n);
      std::string warning;
      if (!SaveProject(mine, own, &error, &warning) || !warning.empty()) {
        failures += "save " + std::to_string(n) + ": " + error + warning + "\n";
      }
    }
    return failures;
  }));
}

TEST(ProjectFileTest, ASaveAfterALoadFromTheBackupKeepsTheGoodBackup) {
  TempFolder dir;
  const auto file = dir / "Recovered.montra";
  Project saved;
  Touch(saved, 1);
  ASSERT_TRUE(SaveProject(saved, file, nullptr, nullptr));
  const std::string good = ReadText(file);
  WriteText(zk::platform::BackupPathFor(file), good);
  WriteText(file, "{\"version\":15,\"media\":[");  // damaged

  Project project;
  ProjectLoadReport report;
  std::string error;
  ASSERT_TRUE(LoadProject(file, &project, &report, &error)) << error;
  ASSERT_TRUE(report.loadedFromBackup);
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
  EXPECT_EQ(ReadText(zk::platform::BackupPathFor(file)), good) << "the damaged file took the good backup's place";

  // Once the file is whole again, the backup follows it as usual.
  const std::string first = ReadText(file);
  Touch(project, 2);
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
  EXPECT_EQ(ReadText(zk::platform::BackupPathFor(file)), first);
}

TEST(ProjectFileTest, AProjectHoldingTheLargestIdRefusesNewIdsAndStillReopens) {
  // Once the project holds id 2^48 every edit that needs a new id is refused with
  // nothing changed; what is saved then, file and backup alike, opens again.
  TempFolder dir;
  const auto file = dir / "Full.montra";
  Project project;
  MediaItem largest;
  largest.id = kMaxProjectId;
  largest.path = "/media/largest.mov";
  ASSERT_NE(project.AddMedia(largest, 0), nullptr);
  ASSERT_EQ(project.IdCounter(), kMaxProjectId);
  std::string error;
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr)) << error;

  Project reopened;
  ASSERT_TRUE(LoadProject(file, &reopened, nullptr, &error)) << error;
  ASSERT_EQ(reopened.IdCounter(), kMaxProjectId);
  EXPECT_EQ(reopened.CreateSequence(L"New", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0), nullptr);
  EXPECT_EQ(reopened.AddMedia(MediaItem{}, 0), nullptr);
  EXPECT_EQ(reopened.AddBin(L"New", 0), nullptr);
  EXPECT_TRUE(reopened.Sequences().empty());
  EXPECT_EQ(reopened.Media().size(), 1u);
  EXPECT_EQ(reopened.Bins().size(), 1u);
  EXPECT_EQ(reopened.IdCounter(), kMaxProjectId);

  // An edit that needs no new id goes on; both saves and both files open again.
  ASSERT_TRUE(reopened.RenameMedia(kMaxProjectId, L"Renamed"));
  ASSERT_TRUE(SaveProject(reopened, file, &error, nullptr)) << error;
  for (const std::filesystem::path& path : {file, zk::platform::BackupPathFor(file)}) {
    Project again;
    EXPECT_TRUE(LoadProject(path, &again, nullptr, &error)) << path << ": " << error;
  }
}

// The process's staging journal for one test.
struct ScopedStagingJournal {
  explicit ScopedStagingJournal(const std::filesystem::path& folder) { zk::platform::SetProcessStagingJournal(folder); }
  ~ScopedStagingJournal() { zk::platform::SetProcessStagingJournal({}); }
};

int gSaveStopped = -1;
std::filesystem::path gSaveStaging;

// Stops the project's own commit (not the journal's) once its staging file is whole.
void StopTheSave(zk::platform::CommitStep step) {
  if (step != zk::platform::CommitStep::StagingFlushed || !std::filesystem::exists(gSaveStaging)) return;
  (void)!::write(gSaveStopped, "s", 1);
  for (;;) ::pause();  // the parent kills us here
}

TEST(ProjectFileTest, AnInterruptedSaveLeavesNoProjectBesideItsFileAndTheNextSaveRemovesIt) {
  TempFolder dir;
  const ScopedStagingJournal journal(dir / "journal");
  const auto file = dir / "Cut.montra";
  Project project;
  ASSERT_TRUE(SaveProject(project, file, nullptr, nullptr));
  Touch(project, 1);

  // A save killed once its staging file is whole.
  const bool reached = zk::test::KillChildAtStep([&](int stopFd) {
    gSaveStopped = stopFd;
    gSaveStaging = zk::platform::StagingPathFor(file);
    zk::platform::SetCommitStepHookForTesting(&StopTheSave);
    SaveProject(project, file, nullptr, nullptr);
  });
  ASSERT_TRUE(reached) << "the save ran through: the stop was never reached";

  // What a file chooser for projects would list: the project alone.
  const auto projectsIn = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.is_regular_file() && IsProjectPath(entry.path())) names.insert(entry.path().filename().string());
    }
    return names;
  };
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (zk::platform::IsStagingPathFor(entry.path(), file)) left.push_back(entry.path());
  }
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(projectsIn(), (std::set<std::string>{"Cut.montra"}));

  // Files that only look like staging files are the user's, and a staging file of a
  // save still running elsewhere is that save's.
  WriteText(dir / "Cut.tmp-1a2b3c4d.montra", "a user's file");
  WriteText(dir / "Cut.montra.tmp-0badf00d", "a user's file too");
  const auto running = zk::platform::PathWithSuffix(file, L".tmp-5eed5eed");
  WriteText(running, "another instance is saving");
  ASSERT_TRUE(zk::platform::StagingJournal{dir / "journal"}.Record(file, running, 1));

  std::string error;
  ASSERT_TRUE(SaveProject(project, file, &error, nullptr)) << error;
  EXPECT_FALSE(std::filesystem::exists(left[0]));
  EXPECT_TRUE(std::filesystem::exists(dir / "Cut.tmp-1a2b3c4d.montra"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Cut.montra.tmp-0badf00d"));
  EXPECT_TRUE(std::filesystem::exists(running));
  Project reread;
  ASSERT_TRUE(LoadProject(file, &reread, nullptr, &error)) << error;
  EXPECT_EQ(reread.Media().size(), 1u);
  // Only the other instance's record is left in the journal.
  size_t records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "journal")) {
    records += entry.path().extension() == ".json" ? 1 : 0;
  }
  EXPECT_EQ(records, 1u);
}

const std::filesystem::path kData = std::filesystem::path(VU_TEST_DATA_DIR) / "project";

// True when some value is found at `path` ("a/*/b"; "*" stands for any array element or
// any object member).
bool AnyAt(const Json& value, std::string_view path) {
  if (path.empty()) return true;
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  if (head == "*") {
    if (value.IsArray()) {
      for (const Json& element : value.AsArray()) {
        if (AnyAt(element, rest)) return true;
      }
    } else if (value.IsObject()) {
      for (const auto& [key, member] : value.AsObject()) {
        if (AnyAt(member, rest)) return true;
      }
    }
    return false;
  }
  return value.IsObject() && value.Has(std::string(head)) && AnyAt(value[std::string(head)], rest);
}

TEST(ProjectFileTest, TheFixtureUsesEveryKeyWrittenOnlyWhenUsed) {
  // Keys the writers always write are in every object of their kind; these are the
  // ones a writer leaves out while the feature is unused, so the round trip below
  // proves them only while the fixture carries them. (Legacy keys are never written
  // and are read in the section and migration tests.)
  Json fixture;
  ASSERT_TRUE(Json::Parse(ReadText(kData / "Fixture.montra"), &fixture));
  const char* const paths[] = {
      "editorBuild",
      "captionStyles/*/name",
      "bins/*/freeformItems/*/size",
      "bins/*/freeformLayouts/*/items/*/itemId",
      "bins/*/activeFreeformLayout",
      "media/*/bundledSoundId",
      "media/*/relativePath",
      "media/*/audioEdit/originStreamIndex",
      "media/*/codecProfile",
      "media/*/codecLevel",
      "media/*/animatedImageLoopCount",
      "media/*/fontFamilies",
      "media/*/beats/ticks",
      "media/*/trackedTargets/*/samples",
      "media/*/stabilization/samples",
      "media/*/sceneColors/runs/*",
      "sequences/*/previewDivisor",
      "sequences/*/pausedDivisor",
      "sequences/*/transcriptTracks",
      "sequences/*/transcriptLocale",
      "sequences/*/captions/sourceTrack",
      "sequences/*/captions/style",
      "sequences/*/readingRules/charsPerLine",
      "sequences/*/readingRules/maxLines",
      "sequences/*/readingRules/minDuration",
      "sequences/*/readingRules/maxDuration",
      "sequences/*/readingRules/minGap",
      "sequences/*/readingRules/charsPerSecond",
      "sequences/*/activeTracks/transcript",
      "sequences/*/markers/*/kind",
      "sequences/*/transcriptGroups/*/color",
      "sequences/*/transcriptGroups/*/collapsed",
      "sequences/*/videoTracks/*/showSceneColors",
      "sequences/*/*/*/transitions/*/freeze",
      "sequences/*/*/*/transitions/*/freezePhase",
      "sequences/*/*/*/transitions/*/package",
      "sequences/*/*/*/transitions/*/packageVersion",
      "sequences/*/*/*/transitions/*/packageSeed",
      "sequences/*/*/*/transitions/*/params/*/value/keys/*",
      "sequences/*/*/*/clips/*/nestedSourceDuration",
      "sequences/*/*/*/clips/*/animatedImage/pingPong",
      "sequences/*/*/*/clips/*/freezeFrame",
      "sequences/*/*/*/clips/*/freezeSourceTick",
      "sequences/*/*/*/clips/*/nestedAudioOnTrack",
      "sequences/*/*/*/clips/*/graphicAudioOnTrack",
      "sequences/*/*/*/clips/*/graphicCueId",
      "sequences/*/*/*/clips/*/graphicHostId",
      "sequences/*/*/*/clips/*/fadeInOffset",
      "sequences/*/*/*/clips/*/fadeOutBeyond",
      "sequences/*/*/*/clips/*/blankColor",
      "sequences/*/*/*/clips/*/caption/transcriptClip",
      "sequences/*/*/*/clips/*/motion/positionSpatialAspect",
      "sequences/*/*/*/clips/*/motion/positionSpatial/*/inTangentY",
      "sequences/*/*/*/clips/*/motion/scaleMode",
      "sequences/*/*/*/clips/*/motion/scaleFilter",
      "sequences/*/*/*/clips/*/motion/background",
      "sequences/*/*/*/clips/*/motion/uv/rotation",
      "sequences/*/*/*/clips/*/audio/channelLevels",
      "sequences/*/*/*/clips/*/transcript/locale",
      "sequences/*/*/*/clips/*/transcript/origin",
      "sequences/*/*/*/clips/*/transcript/userEdited",
      "sequences/*/*/*/clips/*/transcript/words/*/confidence",
      "sequences/*/*/*/clips/*/transcript/words/*/timeInterpolated",
      "sequences/*/*/*/clips/*/transcript/breakTicks",
      "sequences/*/*/*/clips/*/transcript/cueStyleOverrides/*/preset",
      "sequences/*/*/*/clips/*/transcript/cueStyleOverrides/*/bold",
      "sequences/*/*/*/clips/*/transcript/cueStyleOverrides/*/italic",
      "sequences/*/*/*/clips/*/transcript/cueStyleOverrides/*/align",
      "sequences/*/*/*/clips/*/title/animation/program/groups/*/segments/*/preset",
      "sequences/*/*/*/clips/*/title/animation/motion",
      "sequences/*/*/*/clips/*/title/animation/marquee",
      "sequences/*/*/*/clips/*/backdrop/params/*/gradient",
      "sequences/*/*/*/clips/*/particle/params",
      "sequences/*/*/*/clips/*/graphic/overrides/*/value",
      "sequences/*/*/*/clips/*/effects/*/denoiseProfile",
      "sequences/*/*/*/clips/*/effects/*/maskInverted",
      "sequences/*/*/*/clips/*/effects/*/params/*/gradient",
      "sequences/*/*/*/clips/*/alphaMaskId",
      "sequences/*/*/*/clips/*/masks/*/optionCurves/Invert",
      "sequences/*/*/*/clips/*/masks/*/contours/*/scores",
      "sequences/*/*/*/clips/*/masks/*/contours/*/points/*/id",
      "sequences/*/*/*/clips/*/masks/*/contours/*/tracking/frames/*/scores",
      "graphicDefinitions/*/authoring",
      "graphicDefinitions/*/labels",
      "graphicDefinitions/*/frameRate",
      "graphicDefinitions/*/sounds/*/soundId",
      "graphicDefinitions/*/fonts/*/sha256",
      "graphicDefinitions/*/nodes/*/operators",
      "graphicDefinitions/*/nodes/*/repeater",
      "graphicDefinitions/*/nodes/*/condition",
      "graphicDefinitions/*/nodes/*/role",
      "graphicDefinitions/*/nodes/*/text/program",
      "graphicDefinitions/*/nodes/*/path/sources",
  };
  for (const char* path : paths) EXPECT_TRUE(AnyAt(fixture, path)) << path;

  // Every stored clip kind, track kind and sequence kind.
  for (const char* kind : {"video", "audio", "nested", "adjustment", "transcript", "caption", "blank", "visualization",
                           "title", "graphic", "backdrop", "particle"}) {
    bool found = false;
    for (const Json& sequence : fixture["sequences"].AsArray()) {
      for (const char* list : {"videoTracks", "audioTracks", "transcriptTracks"}) {
        for (const Json& track : sequence[list].AsArray()) {
          for (const Json& clip : track["clips"].AsArray()) found = found || clip["kind"] == Json(kind);
        }
      }
    }
    EXPECT_TRUE(found) << kind;
  }
  // Every effect type, and a graphic definition holding every node kind.
  std::set<std::string> effectTypes;
  std::set<std::string> nodeKinds;
  for (const Json& sequence : fixture["sequences"].AsArray()) {
    for (const char* list : {"videoTracks", "audioTracks"}) {
      for (const Json& track : sequence[list].AsArray()) {
        for (const Json& clip : track["clips"].AsArray()) {
          for (const Json& effect : clip["effects"].AsArray()) effectTypes.insert(effect["type"].AsString());
        }
      }
    }
  }
  for (const Json& definition : fixture["graphicDefinitions"].AsArray()) {
    for (const Json& node : definition["nodes"].AsArray()) nodeKinds.insert(node["kind"].AsString());
  }
  EXPECT_EQ(effectTypes.size(), static_cast<size_t>(kEffectTypeCount));
  EXPECT_EQ(nodeKinds.size(), 7u);
  std::set<std::string> sequenceKinds;
  for (const Json& sequence : fixture["sequences"].AsArray()) sequenceKinds.insert(sequence["kind"].AsString());
  EXPECT_EQ(sequenceKinds, (std::set<std::string>{"image_sequence", "timeline", "transcript_cut"}));
}

TEST(ProjectFileTest, SaveLoadSaveOfTheFixtureGivesIdenticalBytes) {
  // The fixture uses every key the section readers of this version read and write
  // (see the test above): media with every probed field, interpretation, metadata,
  // colour, optimized media, audio edit origin and all four analyses; three sequences
  // (one nested in another, one of each kind) with settings, captions, reading rules,
  // markers, transcript groups and selection; video, audio and transcript tracks with
  // video, audio-crossfade and packaged transitions; and clips of every stored kind
  // with keyed motion, spatial path and UV transform, levels, transcript, fades,
  // speed, cycles, freeze frames, links and groups; a title clip with its animation
  // and unit program, backdrop, particle and graphic clips, a graphic definition with
  // every node kind, every effect type (with a noise profile and a mask binding), and
  // masks with path points, an object score image and tracked frames.
  const std::string fixture = ReadText(kData / "Fixture.montra");
  ASSERT_FALSE(fixture.empty());
  // Saved deep enough below the root that the fixture's media (under /footage) keep
  // only their absolute paths: a relative path is stored only up to four levels up.
  TempFolder temp;
  const auto first = temp.path() / "a" / "b" / "c" / "d" / "first";
  const auto second = temp.path() / "a" / "b" / "c" / "d" / "second";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  Project project;
  ProjectLoadReport report;
  std::string error;
  ASSERT_TRUE(LoadProject(kData / "Fixture.montra", &project, &report, &error)) << error;
  EXPECT_FALSE(report.migrated);
  EXPECT_EQ(report.correctedClipCount, 0);
  EXPECT_FALSE(project.Modified());
  ASSERT_TRUE(SaveProject(project, first / "Fixture.montra", &error, nullptr)) << error;
  EXPECT_TRUE(ReadText(first / "Fixture.montra") == fixture) << "first save differs from the fixture";

  Project again;
  ASSERT_TRUE(LoadProject(first / "Fixture.montra", &again, nullptr, &error)) << error;
  ASSERT_TRUE(SaveProject(again, second / "Fixture.montra", &error, nullptr)) << error;
  EXPECT_TRUE(ReadText(second / "Fixture.montra") == fixture) << "second save differs from the fixture";
}

TEST(ProjectFileTest, NonAsciiProjectAndMediaPathsWorkUnderTheCLocale) {
  // Tests run under the "C" locale, where the standard wide conversions of a path
  // throw for any non-ASCII name: none of them may be on the way.
  ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  TempFolder dir;
  const std::filesystem::path folder = dir.path() / zk::PathFromUtf8("Proj\xc3\xaat \xe2\x98\x83");
  const std::filesystem::path media = folder /
                                      zk::PathFromUtf8(
                                          "m\xc3\xa9"
                                          "dia") /
                                      zk::PathFromUtf8("cl\xc3\xafp \xe2\x98\x83.mov");
  std::filesystem::create_directories(media.parent_path());
  WriteText(media, "x");
  const std::filesystem::path file = folder / zk::PathFromUtf8("Schnitt \xe2\x9c\x82.montra");
  EXPECT_TRUE(IsProjectPath(file));
  EXPECT_FALSE(IsProjectPath(folder / zk::PathFromUtf8("Schnitt.m\xc3\xb6ntra")));

  Project project;
  MediaItem item;
  item.id = 7;
  item.path = media;
  item.frameRate = {25, 1};
  ASSERT_NE(project.AddMedia(item, 0), nullptr);
  std::string error, warning;
  ASSERT_TRUE(SaveProject(project, file, &error, &warning)) << error;
  EXPECT_EQ(project.Name(), L"Schnitt \u2702");
  Json document;
  ASSERT_TRUE(Json::Parse(ReadText(file), &document));
  EXPECT_EQ(document["name"], Json("Schnitt \xe2\x9c\x82"));
  EXPECT_EQ(document["media"][0]["path"], Json(zk::ToUtf8(zk::PathToWide(media))));
  EXPECT_EQ(document["media"][0]["relativePath"], Json("m\xc3\xa9"
                                                       "dia/cl\xc3\xafp \xe2\x98\x83.mov"));

  Project loaded;
  ASSERT_TRUE(LoadProject(file, &loaded, nullptr, &error)) << error;
  EXPECT_EQ(loaded.Path(), file);
  EXPECT_EQ(loaded.Name(), L"Schnitt \u2702");
  ASSERT_EQ(loaded.Media().size(), 1u);
  EXPECT_EQ(loaded.Media()[0]->path, media);
  EXPECT_FALSE(loaded.Media()[0]->offline);
  EXPECT_EQ(loaded.FindMediaByPath(media), loaded.FindMedia(7));

  // The folder moved with its media: found again through the stored relative path.
  const std::filesystem::path moved = dir.path() / zk::PathFromUtf8("Kopie \xc3\xa4");
  std::filesystem::rename(folder, moved);
  const std::filesystem::path movedFile = moved / file.filename();
  ASSERT_TRUE(LoadProject(movedFile, &loaded, nullptr, &error)) << error;
  EXPECT_EQ(loaded.Media()[0]->path, moved / media.parent_path().filename() / media.filename());
  EXPECT_FALSE(loaded.Media()[0]->offline);
  ASSERT_TRUE(SaveProject(loaded, movedFile, &error, nullptr)) << error;

  // A recovery copy of it, in a non-ASCII folder, names its source and loads back.
  ProjectRecoveryInfo copy;
  ASSERT_TRUE(SaveRecoveryProject(loaded,
                                  moved / zk::PathFromUtf8("R\xc3\xbc"
                                                           "ckung"),
                                  3, &copy, &error))
      << error;
  EXPECT_EQ(copy.path.filename().string().rfind("Schnitt _-", 0), 0u) << copy.path;
  const std::vector<ProjectRecoveryInfo> found = DiscoverRecoveryProjects(copy.path.parent_path(), 20, &error);
  ASSERT_EQ(found.size(), 1u) << error;
  Project recovered;
  ASSERT_TRUE(LoadRecoveryProject(found[0].path, &recovered, nullptr, &error, nullptr)) << error;
  EXPECT_EQ(recovered.Path(), movedFile);
  EXPECT_EQ(recovered.Name(), L"Schnitt \u2702");
  EXPECT_FALSE(recovered.Media()[0]->offline);
}

TEST(ProjectFileTest, AnOldDocumentIsMigratedRepairedAndMarkedModified) {
  // Version 3 of the "easy" kind with legacy title tracks (an empty "T2", dropped, and
  // "T3" holding a clip, merged as the second video track "V2"), and a clip stored
  // with the rate 1/-2 (read as -1/2): the repair makes it 1/2, toggles reverse and
  // refits the duration.
  Project project;
  ProjectLoadReport report;
  std::string error;
  ASSERT_TRUE(LoadProject(kData / "Legacy.montra", &project, &report, &error)) << error;
  EXPECT_EQ(report.fileVersion, 3);
  EXPECT_TRUE(report.migrated);
  EXPECT_EQ(report.correctedClipCount, 1);
  EXPECT_TRUE(project.Modified());
  EXPECT_EQ(project.Sequences()[0].Read().kind, SequenceKind::Timeline);
  const auto& video = project.Sequences()[0].Read().videoTracks;
  ASSERT_EQ(video.size(), 2u);
  EXPECT_EQ(video[1].Id(), 21u);
  EXPECT_EQ(video[1].Read().name, L"V2");
  EXPECT_EQ(video[1].Kind(), TrackKind::Vuzer);
  ASSERT_EQ(video[1].ClipCount(), 1u);
  EXPECT_EQ(video[1].Clips()[0]->name, L"Lower third");
  const Clip& clip = *project.Sequences()[0].Read().videoTracks[0].Clips()[1];
  EXPECT_EQ(clip.speed.rate.num, 1);
  EXPECT_EQ(clip.speed.rate.den, 2);
  EXPECT_FALSE(clip.speed.reverse);
  EXPECT_EQ(clip.timelineDuration, 2 * (clip.sourceOut - clip.sourceIn));

  TempFolder dir;
  ASSERT_TRUE(SaveProject(project, dir / "Legacy.montra", &error, nullptr)) << error;
  Json saved;
  ASSERT_TRUE(Json::Parse(ReadText(dir / "Legacy.montra"), &saved));
  EXPECT_EQ(saved["version"], Json(int64_t{15}));
  EXPECT_FALSE(saved["sequences"][0].Has("titleTracks"));
  EXPECT_EQ(saved["sequences"][0]["kind"], Json("timeline"));

  // The saved file is current: it reads without migration or repair.
  Project again;
  ASSERT_TRUE(LoadProject(dir / "Legacy.montra", &again, &report, &error)) << error;
  EXPECT_EQ(report.fileVersion, 15);
  EXPECT_FALSE(report.migrated);
  EXPECT_EQ(report.correctedClipCount, 0);
  EXPECT_FALSE(again.Modified());
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

TEST(ProjectFileTest, AGraphicDefinitionNoClipUsesIsNotWritten) {
  Project project;
  std::string error;
  ASSERT_TRUE(LoadProject(kData / "Fixture.montra", &project, nullptr, &error)) << error;
  ASSERT_EQ(project.GraphicDefinitions().size(), 1u);
  const uint64_t used = project.GraphicDefinitions()[0].id;
  GraphicDefinition unused = support::ValidGraphicDefinition(project.AllocateId(), "test.unused");
  project.MutableGraphicDefinitions().push_back(unused);
  ASSERT_TRUE(project.CheckInvariants());

  TempFolder dir;
  ASSERT_TRUE(SaveProject(project, dir / "Unused.montra", &error, nullptr)) << error;
  Project loaded;
  ASSERT_TRUE(LoadProject(dir / "Unused.montra", &loaded, nullptr, &error)) << error;
  ASSERT_EQ(loaded.GraphicDefinitions().size(), 1u);
  EXPECT_EQ(loaded.GraphicDefinitions()[0].id, used);
  EXPECT_EQ(loaded.FindGraphicDefinition(unused.id), nullptr);
}

}  // namespace
}  // namespace mt::project
