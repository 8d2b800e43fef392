#include "framework/platform/StagingJournal.h"

#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/Json.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

using zk::test::ScopedEnv;
using zk::test::WriteText;

class StagingJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "exports");
    journal_.directory = root_ / "data" / "export-staging";
  }

  // A staging file of `output` as a writer would leave it.
  fs::path Stage(const fs::path& output, const std::string& token, const std::string& bytes) {
    const fs::path staging = PathWithStemSuffix(output, L".tmp-" + std::wstring(token.begin(), token.end()));
    WriteText(staging, bytes);
    return staging;
  }

  std::size_t RecordCount() const {
    std::size_t n = 0;
    if (fs::exists(journal_.directory)) {
      for (const auto& entry : fs::directory_iterator(journal_.directory))
        n += entry.path().extension() == ".json" ? 1 : 0;
    }
    return n;
  }

  zk::test::TempDir temp_{"zk-journal"};
  fs::path root_ = temp_.path();
  StagingJournal journal_;
};

TEST_F(StagingJournalTest, RecordWritesOneReadableRecordNamedAfterOwnerAndOutput) {
  const fs::path output = root_ / "exports" / "./film.mov";
  const fs::path staging = StagingPathFor(output);
  ASSERT_TRUE(journal_.Record(output, staging, 4242));

  const fs::path recordFile = journal_.RecordPathFor(output, 4242);
  EXPECT_EQ(recordFile.parent_path(), journal_.directory);
  const std::string name = recordFile.filename().string();
  ASSERT_EQ(name.size(), std::string("4242-").size() + 16 + 5);
  EXPECT_EQ(name.rfind("4242-", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 5), ".json");
  EXPECT_EQ(journal_.RecordPathFor(root_ / "exports" / "film.mov", 4242), recordFile);  // normalised
  EXPECT_NE(journal_.RecordPathFor(output, 4243), recordFile);

  Json json;
  ASSERT_TRUE(Json::ReadFile(recordFile, &json, nullptr));
  EXPECT_EQ(json["version"], Json(std::int64_t{1}));
  EXPECT_EQ(json["owner_process_id"].AsUint(), 4242u);
  EXPECT_EQ(json["output_path"].AsString(), (root_ / "exports" / "film.mov").string());

  const std::optional<StagingRecord> record = StagingJournal::ReadRecord(recordFile);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->ownerProcessId, 4242u);
  EXPECT_EQ(record->outputPath, root_ / "exports" / "film.mov");
  EXPECT_EQ(record->stagingPath, StagingPathFor(root_ / "exports" / "film.mov"));

  journal_.Clear(output, 4242);
  EXPECT_FALSE(fs::exists(recordFile));
  EXPECT_FALSE(fs::exists(BackupPathFor(recordFile)));
}

TEST_F(StagingJournalTest, RecordRefusesWhatItCouldNotSweepSafely) {
  const fs::path output = root_ / "exports" / "film.mov";
  const fs::path staging = StagingPathFor(output);
  struct Case {
    const char* name;
    StagingJournal journal;
    fs::path output;
    fs::path staging;
    std::uint64_t processId;
  };
  const Case cases[] = {
      {"process id 0", journal_, output, staging, 0},
      {"no folder", StagingJournal{}, output, staging, 7},
      {"relative output", journal_, "exports/film.mov", "exports/film.tmp-ab.mov", 7},
      {"empty staging", journal_, output, {}, 7},
      {"staging is the output", journal_, output, output, 7},
      {"staging in another folder", journal_, output, root_ / "film.tmp-ab.mov", 7},
      {"sandbox-form staging", journal_, output, root_ / "exports" / "film-0123456789abcdef.tmp-ab.mov", 7},
      {"another file", journal_, output, root_ / "exports" / "notes.txt", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.journal.Record(c.output, c.staging, c.processId));
  }
  EXPECT_EQ(RecordCount(), 0u);
  EXPECT_TRUE(journal_.RecordPathFor(output, 0).empty());
  EXPECT_TRUE(StagingJournal{}.RecordPathFor(output, 7).empty());
  EXPECT_TRUE(journal_.RecordPathFor({}, 7).empty());

  // A journal folder that cannot be made.
  WriteText(root_ / "blocked", "file");
  EXPECT_FALSE(StagingJournal{root_ / "blocked" / "journal"}.Record(output, staging, 7));
}

TEST_F(StagingJournalTest, SweepRemovesStagingFilesOfDeadOwnersOnly) {
  const fs::path b = root_ / "exports" / "b.mov";
  const fs::path a = root_ / "exports" / "a.mov";
  const fs::path live = root_ / "exports" / "live.mov";
  const fs::path gone = root_ / "exports" / "gone.mov";
  ASSERT_TRUE(journal_.Record(b, Stage(b, "01", "0123456789"), 100));
  ASSERT_TRUE(journal_.Record(a, Stage(a, "02", "abc"), 200));
  ASSERT_TRUE(journal_.Record(live, Stage(live, "03", "running"), 300));
  ASSERT_TRUE(journal_.Record(gone, PathWithStemSuffix(gone, L".tmp-04"), 100));  // never written
  // A second record of the same name leaves a backup that the sweep must take too.
  ASSERT_TRUE(journal_.Record(b, PathWithStemSuffix(b, L".tmp-1"), 100));
  ASSERT_TRUE(journal_.Record(b, PathWithStemSuffix(b, L".tmp-01"), 100));
  ASSERT_TRUE(fs::exists(BackupPathFor(journal_.RecordPathFor(b, 100))));
  WriteText(b, "finished export");  // the destination itself is never touched

  std::set<std::uint64_t> asked;
  const StagingSweepResult result = journal_.Sweep([&](std::uint64_t pid) {
    asked.insert(pid);
    return pid == 300;
  });
  EXPECT_EQ(result.removedFiles, 2u);
  EXPECT_EQ(result.removedBytes, 13u);
  EXPECT_EQ(result.removedNames, (std::vector<std::wstring>{L"a.tmp-02.mov", L"b.tmp-01.mov"}));
  EXPECT_EQ(result.discardedRecords, 0u);
  EXPECT_EQ(asked, (std::set<std::uint64_t>{100, 200, 300}));

  EXPECT_FALSE(fs::exists(PathWithStemSuffix(a, L".tmp-02")));
  EXPECT_FALSE(fs::exists(PathWithStemSuffix(b, L".tmp-01")));
  EXPECT_TRUE(fs::exists(PathWithStemSuffix(live, L".tmp-03")));
  EXPECT_TRUE(fs::exists(b));
  // Only the running owner's record (and nothing of the others, backups included) is left.
  EXPECT_EQ(
      static_cast<std::size_t>(std::distance(fs::directory_iterator(journal_.directory), fs::directory_iterator())),
      1u);
  EXPECT_TRUE(fs::exists(journal_.RecordPathFor(live, 300)));

  // Without a test every owner counts as gone.
  const StagingSweepResult second = journal_.Sweep({});
  EXPECT_EQ(second.removedNames, (std::vector<std::wstring>{L"live.tmp-03.mov"}));
  EXPECT_EQ(RecordCount(), 0u);
}

TEST_F(StagingJournalTest, InvalidRecordsAreDiscardedOtherFilesIgnored) {
  fs::create_directories(journal_.directory);
  const fs::path output = root_ / "exports" / "x.mov";
  const std::string outputText = output.string();
  const std::string stagingText = PathWithStemSuffix(output, L".tmp-ab").string();
  const auto object = [&](std::int64_t version, std::uint64_t pid, const std::string& out, const std::string& staging) {
    Json json = Json::MakeObject();
    json.Set("version", Json(version));
    json.Set("owner_process_id", Json(pid));
    json.Set("output_path", Json(out));
    json.Set("staging_path", Json(staging));
    return json.Write(2);
  };
  struct Case {
    const char* file;
    std::string text;
  };
  const Case cases[] = {
      {"array.json", "[]"},
      {"garbage.json", "{\"version\": 1,"},
      {"version2.json", object(2, 5, outputText, stagingText)},
      {"noowner.json", object(1, 0, outputText, stagingText)},
      {"relative.json", object(1, 5, "exports/x.mov", "exports/x.tmp-ab.mov")},
      {"mismatch.json", object(1, 5, outputText, (root_ / "x.tmp-ab.mov").string())},
  };
  for (const Case& c : cases) {
    WriteText(journal_.directory / c.file, c.text);
    EXPECT_FALSE(StagingJournal::ReadRecord(journal_.directory / c.file).has_value()) << c.file;
  }
  WriteText(journal_.directory / "notes.txt", "not a record");
  WriteText(root_ / "exports" / "x.tmp-ab.mov", "keep: no valid record names it");

  const StagingSweepResult result = journal_.Sweep({});
  EXPECT_EQ(result.discardedRecords, std::size(cases));
  EXPECT_EQ(result.removedFiles, 0u);
  EXPECT_TRUE(fs::exists(journal_.directory / "notes.txt"));
  EXPECT_EQ(RecordCount(), 0u);
  EXPECT_TRUE(fs::exists(root_ / "exports" / "x.tmp-ab.mov"));
}

TEST_F(StagingJournalTest, StagingFileThatCannotBeRemovedKeepsItsRecord) {
  const fs::path output = root_ / "exports" / "y.mov";
  const fs::path staging = PathWithStemSuffix(output, L".tmp-cd");
  fs::create_directories(staging / "inside");  // a folder under the staging name
  ASSERT_TRUE(journal_.Record(output, staging, 9));
  const StagingSweepResult result = journal_.Sweep({});
  EXPECT_EQ(result.removedFiles, 0u);
  EXPECT_TRUE(fs::exists(journal_.RecordPathFor(output, 9)));
  EXPECT_TRUE(fs::exists(staging / "inside"));
}

TEST_F(StagingJournalTest, CrashedWriterIsCleanedUpAtTheNextSweep) {
  const fs::path output = root_ / "exports" / "render.mov";
  WriteText(output, "previous render");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const fs::path staging = StagingPathFor(output);
    if (!journal_.Record(output, staging, CurrentProcessId())) ::_exit(2);
    WriteText(staging, "half a render");
    (void)!::write(ready[1], "y", 1);
    while (true) ::pause();
  }
  ASSERT_EQ(zk::platform::testing::ReadByteWithin(ready[0], "the writer process to record its staging file"), 'y');
  // While the writer runs, its record stays.
  const auto running = [&](std::uint64_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; };
  EXPECT_EQ(journal_.Sweep(running).removedFiles, 0u);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);

  const StagingSweepResult result = journal_.Sweep(running);
  EXPECT_EQ(result.removedFiles, 1u);
  EXPECT_EQ(result.removedBytes, std::string("half a render").size());
  EXPECT_EQ(RecordCount(), 0u);
  std::ifstream in(output);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "previous render");
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "exports"), fs::directory_iterator()), 1);
}

// The id of a process that has ended (started and reaped here).
std::uint64_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<std::uint64_t>(child);
}

TEST_F(StagingJournalTest, ProcessIsRunningTellsLiveFromEnded) {
  EXPECT_TRUE(ProcessIsRunning(CurrentProcessId()));
  EXPECT_TRUE(ProcessIsRunning(1));  // another user's process counts too
  EXPECT_FALSE(ProcessIsRunning(EndedProcessId()));
  EXPECT_FALSE(ProcessIsRunning(0));
  EXPECT_FALSE(ProcessIsRunning(std::uint64_t{1} << 40));
}

TEST_F(StagingJournalTest, AProcessIdReusedByALaterRunDoesNotKeepTheDeadRunsFiles) {
  // A record carries the run that wrote it. When this process has the
  // owner's id but is another run, the owner is gone even though a process
  // of that id runs.
  const fs::path output = root_ / "exports" / "cut.montra";
  const fs::path staging = StagingPathFor(output);
  WriteText(staging, "half a save");
  ASSERT_TRUE(journal_.Record(output, staging, CurrentProcessId()));
  const fs::path recordFile = journal_.RecordPathFor(output, CurrentProcessId());
  ASSERT_EQ(StagingJournal::ReadRecord(recordFile)->ownerRun, StagingFileToken());

  // This run's own record stays while it runs.
  EXPECT_EQ(journal_.Sweep(ProcessIsRunning).removedFiles, 0u);
  EXPECT_TRUE(fs::exists(staging));

  Json json;
  ASSERT_TRUE(Json::ReadFile(recordFile, &json, nullptr));
  json.Set("owner_run", Json("0badf00d"));
  WriteText(recordFile, json.Write(2));
  const StagingSweepResult result = journal_.Sweep(ProcessIsRunning);
  EXPECT_EQ(result.removedNames, (std::vector<std::wstring>{zk::ToWide(staging.filename().string())}));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ(RecordCount(), 0u);
}

TEST_F(StagingJournalTest, TheBackupsStagingFileOfTheSameDeadRunGoesToo) {
  // A run killed while it kept the previous output as backup leaves the
  // backup's staging file (same token) beside the output's.
  const fs::path output = root_ / "exports" / "cut.montra";
  WriteText(output, "the project");
  WriteText(BackupPathFor(output), "its backup");
  const fs::path staging = PathWithSuffix(output, L".tmp-1a2b3c4d");
  const fs::path backupStaging = PathWithSuffix(BackupPathFor(output), L".tmp-1a2b3c4d");
  const fs::path otherRun = PathWithSuffix(BackupPathFor(output), L".tmp-99999999");
  WriteText(staging, "new bytes");
  WriteText(backupStaging, "previous");
  WriteText(otherRun, "not this run's");
  ASSERT_TRUE(journal_.Record(output, staging, EndedProcessId()));

  const StagingSweepResult result = journal_.Sweep(ProcessIsRunning);
  EXPECT_EQ(result.removedNames,
            (std::vector<std::wstring>{L"cut.montra.bak.tmp-1a2b3c4d", L"cut.montra.tmp-1a2b3c4d"}));
  EXPECT_EQ(result.removedBytes, std::string("new bytesprevious").size());
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(fs::exists(backupStaging));
  EXPECT_TRUE(fs::exists(otherRun));  // no record names it
  EXPECT_EQ(zk::test::ReadText(output), "the project");
  EXPECT_EQ(zk::test::ReadText(BackupPathFor(output)), "its backup");
}

TEST_F(StagingJournalTest, SweepOutputTouchesOnlyTheRecordsOfThatOutput) {
  const fs::path a = root_ / "exports" / "a.montra";
  const fs::path b = root_ / "exports" / "b.montra";
  const std::uint64_t dead = EndedProcessId();
  const fs::path stagingA = PathWithSuffix(a, L".tmp-000000aa");
  const fs::path stagingB = PathWithSuffix(b, L".tmp-000000bb");
  const fs::path stagingLive = PathWithSuffix(a, L".tmp-000000cc");
  WriteText(stagingA, "a");
  WriteText(stagingB, "b");
  WriteText(stagingLive, "still writing");
  ASSERT_TRUE(journal_.Record(a, stagingA, dead));
  ASSERT_TRUE(journal_.Record(b, stagingB, dead));
  ASSERT_TRUE(journal_.Record(a, stagingLive, 1));  // a live owner of the same output
  WriteText(journal_.directory / "garbage.json", "not a record");

  const StagingSweepResult result = journal_.SweepOutput(root_ / "exports" / "." / "a.montra", ProcessIsRunning);
  EXPECT_EQ(result.removedNames, (std::vector<std::wstring>{L"a.montra.tmp-000000aa"}));
  EXPECT_EQ(result.discardedRecords, 0u);
  EXPECT_FALSE(fs::exists(stagingA));
  EXPECT_TRUE(fs::exists(stagingB));
  EXPECT_TRUE(fs::exists(stagingLive));
  EXPECT_TRUE(fs::exists(journal_.RecordPathFor(b, dead)));
  EXPECT_TRUE(fs::exists(journal_.RecordPathFor(a, 1)));
  EXPECT_FALSE(fs::exists(journal_.RecordPathFor(a, dead)));
  EXPECT_TRUE(fs::exists(journal_.directory / "garbage.json"));
  EXPECT_EQ(journal_.SweepOutput({}, ProcessIsRunning).removedFiles, 0u);
}

TEST_F(StagingJournalTest, ARecordScopeSweepsTheOutputRecordsAndClears) {
  const fs::path output = root_ / "exports" / "cut.montra";
  const fs::path left = PathWithSuffix(output, L".tmp-0000dead");
  WriteText(left, "left by a crashed save");
  ASSERT_TRUE(journal_.Record(output, left, EndedProcessId()));
  {
    const StagingRecordScope scope(journal_, root_ / "exports" / "sub" / ".." / "cut.montra");
    EXPECT_TRUE(scope.recorded());
    EXPECT_FALSE(fs::exists(left));
    const std::optional<StagingRecord> record =
        StagingJournal::ReadRecord(journal_.RecordPathFor(output, CurrentProcessId()));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->stagingPath, StagingPathFor(output));
    EXPECT_EQ(RecordCount(), 1u);
  }
  EXPECT_EQ(RecordCount(), 0u);

  // Without a journal folder nothing is recorded and nothing fails.
  const StagingRecordScope none(StagingJournal{}, output);
  EXPECT_FALSE(none.recorded());

  SetProcessStagingJournal(journal_.directory);
  EXPECT_EQ(ProcessStagingJournal().directory, journal_.directory);
  SetProcessStagingJournal({});
  EXPECT_TRUE(ProcessStagingJournal().directory.empty());
}

TEST_F(StagingJournalTest, StartUpInstallsTheProcessJournalAndSweepsWhatEndedRunsLeft) {
  const fs::path dead = root_ / "exports" / "dead.montra";
  const fs::path live = root_ / "exports" / "live.montra";
  const fs::path deadStaging = Stage(dead, "0000dead", "left by a run that ended");
  const fs::path liveStaging = Stage(live, "0000a11e", "still being written");
  ASSERT_TRUE(journal_.Record(dead, deadStaging, EndedProcessId()));
  ASSERT_TRUE(journal_.Record(live, liveStaging, CurrentProcessId()));

  const StagingSweepResult swept = StartProcessStagingJournal(journal_.directory);

  EXPECT_EQ(ProcessStagingJournal().directory, journal_.directory);
  EXPECT_EQ(swept.removedFiles, 1u);
  EXPECT_FALSE(fs::exists(deadStaging));
  EXPECT_TRUE(fs::exists(liveStaging));
  EXPECT_EQ(RecordCount(), 1u);
  SetProcessStagingJournal({});
}

TEST_F(StagingJournalTest, SandboxTurnsTheJournalOff) {
  const fs::path output = root_ / "exports" / "z.mov";
  const fs::path staging = Stage(output, "ef", "x");
  ASSERT_TRUE(journal_.Record(output, staging, 11));
  const fs::path recordFile = journal_.RecordPathFor(output, 11);

  ScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", std::string("com.example.editor"));
  EXPECT_FALSE(StagingJournalAvailable());
  EXPECT_FALSE(journal_.Record(root_ / "exports" / "w.mov", StagingPathFor(root_ / "exports" / "w.mov"), 11));
  EXPECT_FALSE(StagingJournal::ReadRecord(recordFile).has_value());
  const StagingSweepResult result = journal_.Sweep({});
  EXPECT_EQ(result.removedFiles, 0u);
  EXPECT_EQ(result.discardedRecords, 0u);
  EXPECT_TRUE(fs::exists(staging));
  EXPECT_TRUE(fs::exists(recordFile));
}

TEST_F(StagingJournalTest, AStagingFolderRecordRemovesTheFolderOfAnEndedRun) {
  const fs::path firstFrame = root_ / "exports" / "take_0001.png";
  const fs::path folder = StagingFolderFor(firstFrame);
  ASSERT_TRUE(IsStagingFolderFor(folder, firstFrame));
  EXPECT_EQ(folder.parent_path(), firstFrame.parent_path());
  EXPECT_EQ(folder.filename().string().rfind(".take_0001.png.zul-stage-", 0), 0u);
  EXPECT_NE(StagingFolderFor(firstFrame), folder);  // every call names a new folder

  fs::create_directories(folder);
  WriteText(folder / "take_0001.png", "0123");
  WriteText(folder / "take_0002.png", "45");
  WriteText(folder / "take_0001.png.replaced", "old");  // a set-aside frame of the interrupted install
  WriteText(root_ / "kept.txt", "outside the folder");
  fs::create_symlink(root_ / "kept.txt", folder / "link");  // removed as a link, never followed
  WriteText(firstFrame, "installed frame");
  const std::uint64_t dead = EndedProcessId();
  ASSERT_TRUE(journal_.RecordFolder(firstFrame, folder, dead));
  const std::optional<StagingRecord> record = StagingJournal::ReadRecord(journal_.RecordPathFor(firstFrame, dead));
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->stagingIsFolder);
  // A folder is not a staging file, nor a staging file a folder.
  EXPECT_FALSE(journal_.Record(firstFrame, folder, dead));
  EXPECT_FALSE(journal_.RecordFolder(firstFrame, StagingPathFor(firstFrame), dead));

  const StagingSweepResult result = journal_.Sweep(ProcessIsRunning);
  EXPECT_EQ(result.removedFiles, 1u);
  EXPECT_EQ(result.removedBytes, 9u);
  EXPECT_EQ(result.removedNames, (std::vector<std::wstring>{zk::ToWide(folder.filename().string())}));
  EXPECT_EQ(result.removedOutputNames, (std::vector<std::wstring>{L"take_0001.png"}));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(root_ / "kept.txt"));
  EXPECT_TRUE(fs::exists(firstFrame));
  EXPECT_EQ(RecordCount(), 0u);
}

TEST_F(StagingJournalTest, AStagingFolderWithASubFolderKeepsItsRecord) {
  const fs::path firstFrame = root_ / "exports" / "shot_000000.tif";
  const fs::path folder = StagingFolderFor(firstFrame);
  fs::create_directories(folder / "nested");
  WriteText(folder / "nested" / "precious", "not ours");
  ASSERT_TRUE(journal_.RecordFolder(firstFrame, folder, 9));
  EXPECT_EQ(journal_.Sweep({}).removedFiles, 0u);
  EXPECT_TRUE(fs::exists(folder / "nested" / "precious"));
  EXPECT_EQ(RecordCount(), 1u);
}

TEST_F(StagingJournalTest, ATamperedRecordDeletesNothingButItself) {
  // Records edited by hand so that their staging path names something that is
  // not a staging sibling of their destination: the sweep discards them and
  // every file and folder stays.
  fs::create_directories(journal_.directory);
  const fs::path exports = root_ / "exports";
  const fs::path output = exports / "film.mov";
  WriteText(output, "the user's film");
  WriteText(exports / "notes.txt", "notes");
  WriteText(root_ / "film.mov.tmp-ab", "a staging name in another folder");
  fs::create_directories(exports / "album");
  WriteText(exports / "album" / "photo.jpg", "photo");
  fs::create_directories(exports / ".film.mov.zul-stage-zz-1");
  const auto write = [&](const std::string& file, const fs::path& staging, const char* kind) {
    Json json = Json::MakeObject();
    json.Set("version", Json(std::int64_t{1}));
    json.Set("owner_process_id", Json(std::uint64_t{5}));
    json.Set("output_path", Json(output.string()));
    json.Set("staging_path", Json(staging.string()));
    if (kind) json.Set("staging_kind", Json(kind));
    WriteText(journal_.directory / file, json.Write(2));
  };
  struct Case {
    const char* file;
    fs::path staging;
    const char* kind;
  };
  const Case cases[] = {
      {"destination.json", output, nullptr},
      {"destination-folder.json", output, "folder"},
      {"other-file.json", exports / "notes.txt", nullptr},
      {"parent-folder.json", exports, "folder"},
      {"other-folder.json", exports / "album", "folder"},
      {"dotdot.json", exports / ".." / "film.mov.tmp-ab", nullptr},
      {"bad-token-folder.json", exports / ".film.mov.zul-stage-zz-1", "folder"},
      {"staging-file-as-folder.json", StagingPathFor(output), "folder"},
      {"unknown-kind.json", StagingPathFor(output), "tree"},
  };
  for (const Case& c : cases) write(c.file, c.staging, c.kind);

  const StagingSweepResult result = journal_.Sweep({});
  EXPECT_EQ(result.removedFiles, 0u);
  EXPECT_EQ(result.discardedRecords, std::size(cases));
  EXPECT_EQ(RecordCount(), 0u);
  EXPECT_EQ(zk::test::ReadText(output), "the user's film");
  EXPECT_TRUE(fs::exists(exports / "notes.txt"));
  EXPECT_TRUE(fs::exists(root_ / "film.mov.tmp-ab"));
  EXPECT_TRUE(fs::exists(exports / "album" / "photo.jpg"));
  EXPECT_TRUE(fs::exists(exports / ".film.mov.zul-stage-zz-1"));
}

TEST_F(StagingJournalTest, StagingFolderNamesFollowTheSiblingLabelRules) {
  const fs::path dir = root_ / "exports";
  struct Case {
    const char* name;
    fs::path candidate;
    fs::path destination;
    bool expected;
  };
  const fs::path colon = dir / "a:b.png";
  const Case cases[] = {
      {"made here", StagingFolderFor(dir / "f.png"), dir / "f.png", true},
      {"label with a refused character", StagingFolderFor(colon), colon, true},
      {"no counter", dir / ".f.png.zul-stage-0a1b", dir / "f.png", false},
      {"counter not decimal", dir / ".f.png.zul-stage-0a1b-x", dir / "f.png", false},
      {"other destination", StagingFolderFor(dir / "g.png"), dir / "f.png", false},
      {"other folder", root_ / StagingFolderFor(dir / "f.png").filename(), dir / "f.png", false},
      {"empty destination", StagingFolderFor(dir / "f.png"), fs::path(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsStagingFolderFor(c.candidate, c.destination), c.expected);
  }
  EXPECT_TRUE(StagingFolderFor({}).empty());
}

TEST_F(StagingJournalTest, FilesNamedAfterTheStagingFileGoWithIt) {
  const fs::path output = root_ / "exports" / "film.webm";
  const fs::path staging = StagingPathFor(output);
  WriteText(staging, "part");
  WriteText(PathWithSuffix(staging, L".pass1"), "first pass");
  WriteText(PathWithSuffix(staging, L".loudness.f32"), "pcm");
  WriteText(root_ / "exports" / "film.webm.tmp-notes", "not derived from the staging name");
  WriteText(PathWithSuffix(output, L".pass1"), "the user's");
  ASSERT_TRUE(journal_.Record(output, staging, EndedProcessId()));
  const StagingSweepResult result = journal_.Sweep(ProcessIsRunning);
  EXPECT_EQ(result.removedFiles, 3u);
  EXPECT_EQ(result.removedBytes, 17u);
  EXPECT_EQ(result.removedOutputNames, (std::vector<std::wstring>{L"film.webm"}));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(fs::exists(PathWithSuffix(staging, L".pass1")));
  EXPECT_FALSE(fs::exists(PathWithSuffix(staging, L".loudness.f32")));
  EXPECT_TRUE(fs::exists(root_ / "exports" / "film.webm.tmp-notes"));
  EXPECT_TRUE(fs::exists(PathWithSuffix(output, L".pass1")));
}

TEST_F(StagingJournalTest, ARecordWriteInterruptedByTheOwnersDeathIsRemoved) {
  fs::create_directories(journal_.directory);
  const std::uint64_t ended = EndedProcessId();
  const std::string dead = std::to_string(ended) + "-00112233aabbccdd.json.tmp-0badf00d";
  const std::string live = std::to_string(CurrentProcessId()) + "-00112233aabbccdd.json.tmp-0badf00d";
  const std::string other = "notes.json.tmp-0badf00d";
  WriteText(journal_.directory / dead, "{\"version\": 1,");
  WriteText(journal_.directory / live, "{\"version\": 1,");
  WriteText(journal_.directory / other, "x");
  const StagingSweepResult result = journal_.Sweep(ProcessIsRunning);
  EXPECT_EQ(result.removedFiles, 0u);
  EXPECT_FALSE(fs::exists(journal_.directory / dead));
  EXPECT_TRUE(fs::exists(journal_.directory / live));
  EXPECT_TRUE(fs::exists(journal_.directory / other));
  // A sweep of one output leaves them to the start-up sweep.
  WriteText(journal_.directory / dead, "{");
  journal_.SweepOutput(root_ / "exports" / "a.mov", ProcessIsRunning);
  EXPECT_TRUE(fs::exists(journal_.directory / dead));
}

}  // namespace
