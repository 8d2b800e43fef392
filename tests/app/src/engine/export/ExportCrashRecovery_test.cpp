// A process exporting is killed with SIGKILL at random instants. Whatever the
// instant, the destination holds either the file it had before or the
// complete new export, and the next start-up removes every staging file the
// killed export left, logging what it removed. A record of an export whose
// process still runs survives the start-up sweep.
//
// The exporting process is this test program started again with a filter
// that picks ExportCrashChild.ExportsWhenAsked and the paths in the
// environment, so that it is a fresh process of its own (a fork of a process
// with running worker threads could not render).

#include "engine/export/ExportQueue.h"
#include "engine/export/ExportStagingRecovery.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"

#include <gtest/gtest.h>

#include "ExportTesting.h"
#include "support/FileText.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mt::engine {
namespace {

namespace fs = std::filesystem;
using zk::test::ReadText;
using zk::test::WriteText;

constexpr int64_t kFrames = 40;
constexpr int32_t kWidth = 128;
constexpr int32_t kHeight = 96;

ExportRequest CrashRequest(const fs::path& output) {
  static const test::TestExportProject project = test::MakeExportProject(kFrames, kWidth, kHeight);
  return test::MakeRequest(project, output);
}

// The exporting process: what an application does, start-up recovery first.
TEST(ExportCrashChild, ExportsWhenAsked) {
  const char* data = std::getenv("VU_EXPORT_CRASH_DATA");
  const char* output = std::getenv("VU_EXPORT_CRASH_OUTPUT");
  if (!data || !output) GTEST_SKIP() << "run by the crash-recovery test only";
  RecoverAbandonedExportStaging(data, {});
  auto script = std::make_shared<test::FrameScript>();
  if (std::getenv("VU_EXPORT_CRASH_STALL")) {
    script->stallAt = 3;
    script->stallSlices = INT_MAX;
    script->onStallSlice = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
  }
  ExportQueue queue;
  queue.Configure(test::TestDevice(), nullptr);
  queue.SetFrameSourceFactory(test::ScriptedFactory(script));
  WriteText(fs::path(data) / ("started-" + std::to_string(::getpid())), "");
  const ExportCompleted done = test::RunToEnd(queue, CrashRequest(output));
  EXPECT_TRUE(done.succeeded) << done.error;
}

class ExportCrashRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data_);
    fs::create_directories(out_);
  }
  void TearDown() override { zk::platform::SetProcessStagingJournal({}); }

  // Starts the exporting process and waits until it is about to export.
  pid_t StartChild(bool stall) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("VU_EXPORT_CRASH_DATA=" + data_.string());
    env.push_back("VU_EXPORT_CRASH_OUTPUT=" + output_.string());
    if (stall) env.push_back("VU_EXPORT_CRASH_STALL=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ExportCrashChild.ExportsWhenAsked";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "the exporting process could not be started";
      return 0;
    }
    const fs::path marker = data_ / ("started-" + std::to_string(child));
    const auto limit = std::chrono::steady_clock::now() + zk::platform::testing::kWaitLimit;
    while (!fs::exists(marker)) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) {
        ADD_FAILURE() << "the exporting process ended before it exported";
        return 0;
      }
      if (std::chrono::steady_clock::now() > limit) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ADD_FAILURE() << "the exporting process never began its export";
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fs::remove(marker);
    return child;
  }

  std::vector<std::wstring> Recover() {
    std::vector<std::wstring> lines;
    RecoverAbandonedExportStaging(data_, [&](std::wstring_view line) { lines.emplace_back(line); });
    return lines;
  }

  std::size_t JournalRecords() const { return test::FileNames(ExportStagingJournalFolder(data_)).size(); }

  zk::test::TempDir temp_{"vu-export-crash"};
  fs::path data_ = temp_.path() / "data";
  fs::path out_ = temp_.path() / "out";
  fs::path output_ = out_ / "film.mp4";
};

TEST_F(ExportCrashRecoveryTest, KilledAtRandomInstantsTheDestinationIsOldOrCompleteAndStagingIsRemoved) {
  // The complete new file, made once in this process.
  const fs::path reference = temp_.path() / "reference.mp4";
  ExportQueue queue;
  queue.Configure(test::TestDevice(), nullptr);
  queue.SetFrameSourceFactory(test::ScriptedFactory(std::make_shared<test::FrameScript>()));
  const auto referenceStart = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::RunToEnd(queue, CrashRequest(reference)).succeeded);
  const auto referenceMillis =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - referenceStart).count();
  const std::string complete = ReadText(reference);
  ASSERT_FALSE(complete.empty());

  const unsigned seed = static_cast<unsigned>(std::random_device{}());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> instant(0, std::max<int64_t>(referenceMillis * 3 / 2, 20) * 1000);
  int interrupted = 0;
  int finished = 0;
  constexpr int kTrials = 30;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string old = "the export before trial " + std::to_string(trial);
    WriteText(output_, old);
    const pid_t child = StartChild(false);
    ASSERT_NE(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(instant(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string now = ReadText(output_);
    const bool isOld = now == old;
    ASSERT_TRUE(isOld || now == complete)
        << "the destination is neither the old file nor the complete export (" << now.size() << " bytes)";
    const bool stagingLeft = test::FileNames(out_).size() > 1;
    const std::vector<std::wstring> lines = Recover();
    EXPECT_EQ(test::FileNames(out_), (std::vector<std::string>{"film.mp4"}));
    EXPECT_EQ(JournalRecords(), 0u);
    if (stagingLeft) {
      EXPECT_EQ(lines, (std::vector<std::wstring>{L"Removed abandoned export staging for film.mp4"}));
      ++interrupted;
    }
    finished += isOld ? 0 : 1;
  }
  // The instants fall both inside and after the export often enough to matter.
  std::printf("%d of %d exports were killed with staging written, %d had published\n", interrupted, kTrials, finished);
}

TEST_F(ExportCrashRecoveryTest, TheRecordOfAnExportStillRunningSurvivesStartUp) {
  WriteText(output_, "the previous export");
  const pid_t child = StartChild(true);
  ASSERT_NE(child, 0);
  const auto limit = std::chrono::steady_clock::now() + zk::platform::testing::kWaitLimit;
  // The export is stalled inside its encode pass: its record is written and its staging file exists.
  while (test::FileNames(out_).size() < 2 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(test::FileNames(out_).size(), 2u);
  ASSERT_EQ(JournalRecords(), 1u);
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(JournalRecords(), 1u);
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_EQ(Recover(), (std::vector<std::wstring>{L"Removed abandoned export staging for film.mp4"}));

  EXPECT_EQ(test::FileNames(out_), (std::vector<std::string>{"film.mp4"}));
  EXPECT_EQ(ReadText(output_), "the previous export");
  EXPECT_EQ(JournalRecords(), 0u);
}

TEST_F(ExportCrashRecoveryTest, TheOlderSingleRecordIsCleanedUp) {
  // An ended owner: its staging file and the record (with its backup) go,
  // also when the staging file is already gone.
  const fs::path staging = zk::platform::StagingPathFor(output_);
  WriteText(staging, "half");
  zk::platform::StagingJournal scratch{temp_.path() / "scratch"};
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  ASSERT_TRUE(scratch.Record(output_, staging, static_cast<uint64_t>(ended)));
  fs::copy_file(scratch.RecordPathFor(output_, static_cast<uint64_t>(ended)), data_ / "export-staging.json");
  WriteText(data_ / "export-staging.json.bak", "backup");
  std::vector<std::wstring> lines = Recover();
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_FALSE(fs::exists(data_ / "export-staging.json"));
  EXPECT_FALSE(fs::exists(data_ / "export-staging.json.bak"));
  EXPECT_TRUE(lines.empty());  // the older form is not logged, only noticed

  // A record of a live owner stays.
  ASSERT_TRUE(scratch.Record(output_, staging, zk::platform::CurrentProcessId()));
  fs::copy_file(scratch.RecordPathFor(output_, zk::platform::CurrentProcessId()), data_ / "export-staging.json");
  WriteText(staging, "being written");
  const ExportStagingRecoveryNotice notice = RecoverAbandonedExportStaging(data_, [](std::wstring_view) {});
  EXPECT_FALSE(notice.removedAnything);
  EXPECT_TRUE(fs::exists(data_ / "export-staging.json"));
  EXPECT_TRUE(fs::exists(staging));
}

TEST(ExportStagingRecovery, NothingWithoutADataFolder) {
  const ExportStagingRecoveryNotice notice = RecoverAbandonedExportStaging({}, {});
  EXPECT_FALSE(notice.removedAnything);
  EXPECT_TRUE(ExportStagingJournalFolder({}).empty());
}

}  // namespace
}  // namespace mt::engine
