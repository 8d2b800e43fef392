#include "project/file/ProjectIOQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/src/project/file/ProjectFileTestSupport.h"

namespace mt::project {
namespace {

using Kind = ProjectIOQueue::Kind;
using testing::TempFolder;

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
    queue.WaitForIdle();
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

TEST(ProjectIOQueueTest, FailedRecoverySaveKeepsTheFolderAndDiscoveryOfAMissingFolderIsEmpty) {
    TempFolder dir;
    ProjectIOQueue queue;
    Project broken;
    broken.MutableBins().clear();
    queue.SaveRecovery(broken, dir / "recovery", 1, 20);
    queue.DiscoverRecoveries(dir / "nowhere", 20, 2);
    queue.WaitForIdle();
    const auto done = queue.TakeCompleted();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_FALSE(done[0].ok);
    EXPECT_EQ(done[0].path, dir / "recovery");
    EXPECT_EQ(done[0].error, "The project violates model invariants.");
    EXPECT_TRUE(done[1].ok);
    EXPECT_TRUE(done[1].recoveries.empty());
    EXPECT_EQ(done[1].error, "");
}

TEST(ProjectIOQueueTest, DestructionRunsEveryAcceptedRequest) {
    TempFolder dir;
    {
        ProjectIOQueue queue;
        queue.WaitForIdle();  // idle at once
        for (int i = 0; i < 4; ++i) {
            Project project;
            queue.Save(project, dir / ("File" + std::to_string(i) + ".montra"), 0);
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::filesystem::exists(dir / ("File" + std::to_string(i) + ".montra")));
}

}  // namespace
}  // namespace mt::project
