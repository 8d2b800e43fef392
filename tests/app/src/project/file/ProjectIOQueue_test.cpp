#include "project/file/ProjectIOQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

#include "project/file/RecoveryProject.h"

#include "support/ProjectFileTestSupport.h"
#include "support/SyncHelpers.h"

namespace mt::project {
namespace {

using Kind = ProjectIOQueue::Kind;
using testing::TempFolder;

// The queue's own wait has no limit: a stuck worker stops the test program with a
// message instead of hanging it.
void WaitUntilIdle(ProjectIOQueue& queue) {
  const zk::platform::testing::Deadline deadline("the project I/O queue to finish its requests");
  queue.WaitForIdle();
}

TEST(ProjectIOQueueTest, RunsRequestsInOrderOnItsOwnWorkerWithRisingIds) {
  TempFolder dir;
  const auto file = dir / "Queued.montra";
  const auto recoveries = dir / "recovery";
  Project project;
  project.SetName(L"Queued work");

  ProjectIOQueue queue;
  std::vector<uint64_t> ids;
  ids.push_back(queue.Save(project, file, 7));
  ids.push_back(queue.Load(file, 8));
  ids.push_back(queue.SaveRecovery(project, recoveries, 9, 20));
  ids.push_back(queue.DiscoverRecoveries(recoveries, 20, 10));
  ids.push_back(queue.Load(dir / "missing.montra", 11));
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  WaitUntilIdle(queue);
  EXPECT_FALSE(queue.Busy());

  std::vector<ProjectIOQueue::Completed> done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 5u);
  for (size_t i = 0; i < done.size(); ++i) {
    EXPECT_EQ(done[i].id, ids[i]);
    EXPECT_EQ(done[i].revision, 7 + i);
  }
  // Save: the new file state comes back, the snapshot does not.
  EXPECT_EQ(done[0].kind, Kind::Save);
  EXPECT_TRUE(done[0].ok) << done[0].error;
  EXPECT_TRUE(done[0].fileState.observed);
  EXPECT_EQ(done[0].project.Name(), L"Untitled Project");
  EXPECT_EQ(project.Name(), L"Queued work");  // the caller's live project is the owner's to update
  // Load sees the file the save wrote just before it.
  EXPECT_EQ(done[1].kind, Kind::Load);
  EXPECT_TRUE(done[1].ok) << done[1].error;
  EXPECT_EQ(done[1].project.Name(), L"Queued");
  EXPECT_EQ(done[1].project.FileState(), done[0].fileState);
  // SaveRecovery answers the copy written, which discovery then lists.
  EXPECT_EQ(done[2].kind, Kind::SaveRecovery);
  EXPECT_TRUE(done[2].ok) << done[2].error;
  EXPECT_EQ(done[2].path.parent_path(), recoveries);
  EXPECT_EQ(done[2].recovery.documentRevision, 9u);
  ASSERT_EQ(done[3].recoveries.size(), 1u);
  EXPECT_EQ(done[3].recoveries[0].path, done[2].path);
  EXPECT_TRUE(done[3].ok);
  EXPECT_FALSE(done[4].ok);
  EXPECT_FALSE(done[4].error.empty());
  EXPECT_TRUE(queue.TakeCompleted().empty());
}

TEST(ProjectIOQueueTest, WorkRunsOffTheCallersThreadAndBusyLastsUntilItEnds) {
  // This thread holds the save lock of the file, so a save run on this thread would
  // wait here. The request must come back at once while the worker waits, busy.
  TempFolder dir;
  const auto file = dir / "Held.montra";
  const int fd = ::open(testing::SaveLockPathFor(file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  ProjectIOQueue queue;
  EXPECT_FALSE(queue.Busy());
  const uint64_t id = queue.Save(Project{}, file, 3);
  EXPECT_EQ(id, 1u);
  EXPECT_TRUE(queue.Busy());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(queue.Busy());
  EXPECT_TRUE(queue.TakeCompleted().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  ::flock(fd, LOCK_UN);
  ::close(fd);

  WaitUntilIdle(queue);
  EXPECT_FALSE(queue.Busy());
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].id, id);
  EXPECT_TRUE(done[0].ok) << done[0].error;
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(ProjectIOQueueTest, LoadRecoveryHandsBackTheProjectItsCopyAndTheStamp) {
  TempFolder dir;
  Project project;
  project.SetName(L"Rescued");
  ProjectRecoveryInfo written;
  ASSERT_TRUE(SaveRecoveryProject(project, dir / "recovery", 12, &written, nullptr));

  ProjectIOQueue queue;
  EXPECT_EQ(queue.LoadRecovery(written.path, 13), 1u);
  EXPECT_EQ(queue.LoadRecovery(dir / "recovery" / "gone.montra", 14), 2u);
  WaitUntilIdle(queue);
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].kind, Kind::LoadRecovery);
  EXPECT_TRUE(done[0].ok) << done[0].error;
  EXPECT_EQ(done[0].revision, 13u);
  EXPECT_EQ(done[0].project.Name(), L"Rescued");
  EXPECT_TRUE(done[0].project.Modified());
  EXPECT_EQ(done[0].recovery.path, written.path);
  EXPECT_EQ(done[0].recovery.documentRevision, 12u);
  EXPECT_EQ(done[0].report.editorStamp.product, "vedirudedez");
  EXPECT_FALSE(done[1].ok);
  EXPECT_EQ(done[1].error, "The recovery copy could not be read.");
}

TEST(ProjectIOQueueTest, RecoverySavesPruneOnlyWhenTheyWriteAndDiscoveryOfAMissingFolderIsEmpty) {
  TempFolder dir;
  // Two copies already there: a failed save with a limit of one prunes neither.
  ProjectRecoveryInfo older, newer;
  ASSERT_TRUE(SaveRecoveryProject(Project{}, dir / "recovery", 1, &older, nullptr));
  ASSERT_TRUE(SaveRecoveryProject(Project{}, dir / "recovery", 2, &newer, nullptr));
  ProjectIOQueue queue;
  Project broken;
  broken.MutableBins().clear();
  queue.SaveRecovery(broken, dir / "recovery", 1, 1);
  queue.DiscoverRecoveries(dir / "nowhere", 20, 2);
  WaitUntilIdle(queue);
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_FALSE(done[0].ok);
  EXPECT_EQ(done[0].path, dir / "recovery");
  EXPECT_EQ(done[0].error, "The project violates model invariants.");
  EXPECT_TRUE(std::filesystem::exists(older.path));
  EXPECT_TRUE(std::filesystem::exists(newer.path));

  // A good save then prunes to the limit, keeping the copy it wrote.
  std::filesystem::last_write_time(older.path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  std::filesystem::last_write_time(newer.path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  queue.SaveRecovery(Project{}, dir / "recovery", 3, 1);
  WaitUntilIdle(queue);
  const auto pruned = queue.TakeCompleted();
  ASSERT_EQ(pruned.size(), 1u);
  ASSERT_TRUE(pruned[0].ok) << pruned[0].error;
  EXPECT_TRUE(std::filesystem::exists(pruned[0].path));
  EXPECT_FALSE(std::filesystem::exists(older.path));
  EXPECT_FALSE(std::filesystem::exists(newer.path));
  EXPECT_TRUE(done[1].ok);
  EXPECT_TRUE(done[1].recoveries.empty());
  EXPECT_EQ(done[1].error, "");
}

TEST(ProjectIOQueueTest, DestructionRunsEveryAcceptedRequest) {
  TempFolder dir;
  {
    ProjectIOQueue queue;
    WaitUntilIdle(queue);  // idle at once
    for (int i = 0; i < 4; ++i) {
      Project project;
      queue.Save(project, dir / ("File" + std::to_string(i) + ".montra"), 0);
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::filesystem::exists(dir / ("File" + std::to_string(i) + ".montra")));
}

}  // namespace
}  // namespace mt::project
