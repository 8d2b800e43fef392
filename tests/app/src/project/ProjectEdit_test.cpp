#include "project/ProjectEdit.h"

#include <gtest/gtest.h>

#include <memory>

#include "CommandLaw.h"
#include "TestProject.h"

namespace mt::project::command_detail {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::TestMedia;

Project StartProject() {
    Project project;
    AddTestMedia(project, 10, "/media/a.mov");
    SequenceBuilder b;
    b.Video(L"V1").Clip(0, testing::F(10), 0, 10);
    AddTestSequence(project, b.Build());
    return project;
}

TEST(ProjectEditTest, KeepsTheCommandLaw) {
    struct Case {
        const char* name;
        ProjectEdit::EditFunction edit;
        LawOutcome outcome;
    };
    const Case cases[] = {
        {"adds a media item",
         [](Project& p) { return p.AddMedia(TestMedia(0, "/media/b.mov"), 0) ? EditResult::Changed : EditResult::Failed; },
         LawOutcome::Changes},
        {"renames and moves into a new bin",
         [](Project& p) {
             p.RenameMedia(10, L"Renamed");
             const uint64_t bin = p.AddBin(L"Bin", 0)->id;
             p.MoveMediaToBin(10, bin);
             return EditResult::Changed;
         },
         LawOutcome::Changes},
        {"finds nothing to change", [](Project&) { return EditResult::Unchanged; }, LawOutcome::NothingToDo},
        {"fails after drawing ids",
         [](Project& p) {
             p.AddBin(L"Bin", 0);
             return EditResult::Failed;
         },
         LawOutcome::Fails},
        {"breaks the invariants (media in no bin)",
         [](Project& p) {
             MediaItem item = TestMedia(p.AllocateId(), "/media/c.mov");
             p.AppendMediaForProjectIO(item);
             return EditResult::Changed;
         },
         LawOutcome::Fails},
        {"has no edit function", nullptr, LawOutcome::Fails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCommandLaw(
            StartProject(),
            [&](const Project&) { return std::make_unique<ProjectEdit>(L"Edit", c.edit, true); }, c.outcome);
    }
}

TEST(ProjectEditTest, AFailedEditKeepsTheIdsItDrew) {
    Project project = StartProject();
    const uint64_t before = project.IdCounter();
    ProjectEdit edit(L"Edit", [](Project& p) {
        p.AllocateId();
        p.AllocateId();
        return EditResult::Failed;
    }, true);
    EXPECT_FALSE(edit.Apply(project));
    EXPECT_FALSE(edit.NothingToDo());
    EXPECT_EQ(project.IdCounter(), before + 2);
}

TEST(ProjectEditTest, UndoKeepsOperationalMediaStateThatArrivedMeanwhile) {
    Project project = StartProject();
    ProjectEdit rename(L"Rename", [](Project& p) {
        return p.RenameMedia(10, L"Interview") ? EditResult::Changed : EditResult::Failed;
    }, false);
    ASSERT_TRUE(rename.Apply(project));
    // Optimization of the item finished after the rename.
    MediaItem* item = project.FindMedia(10);
    item->optimizedPath = "/cache/a-proxy.mov";
    item->optimizedState = OptimizedMediaState::Ready;
    ASSERT_TRUE(rename.Revert(project));
    const MediaItem* back = std::as_const(project).FindMedia(10);
    EXPECT_NE(back->name, L"Interview");
    EXPECT_EQ(back->optimizedPath, "/cache/a-proxy.mov");
    EXPECT_EQ(back->optimizedState, OptimizedMediaState::Ready);
    EXPECT_FALSE(rename.AffectsDerivedOutput());
}

TEST(ProjectEditTest, UndoAndRedoNeverLowerTheIdCounter) {
    Project project = StartProject();
    ProjectEdit add(L"Add", [](Project& p) { return p.AddBin(L"Bin", 0) ? EditResult::Changed : EditResult::Failed; },
                    true);
    ASSERT_TRUE(add.Apply(project));
    const uint64_t drawn = project.IdCounter();
    project.AllocateId();  // something else drew an id since
    ASSERT_TRUE(add.Revert(project));
    EXPECT_EQ(project.IdCounter(), drawn + 1);
    ASSERT_TRUE(add.Apply(project));
    EXPECT_EQ(project.IdCounter(), drawn + 1);
}

}  // namespace
}  // namespace mt::project::command_detail
