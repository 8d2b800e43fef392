#include "project/edit/ProjectEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::ExpectRefusal;
using testing::LawOutcome;
using testing::RefusalOfApply;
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

TEST(ProjectEditTest, KeepsTheCommandLawAndSaysWhyItRefused) {
  struct Case {
    const char* name;
    ProjectEdit::ExplainedEditFunction edit;
    LawOutcome outcome;
    RefusalCode refusal;  // after the first apply; None when it applies
    InvariantRule rule;
  };
  const Case cases[] = {
      {"adds a media item",
       [](Project& p, Refusal&) {
         return p.AddMedia(TestMedia(0, "/media/b.mov"), 0) ? EditResult::Changed : EditResult::Failed;
       },
       LawOutcome::Changes, RefusalCode::None, InvariantRule::None},
      {"renames and moves into a new bin",
       [](Project& p, Refusal&) {
         p.RenameMedia(10, L"Renamed");
         const uint64_t bin = p.AddBin(L"Bin", 0)->id;
         p.MoveMediaToBin(10, bin);
         return EditResult::Changed;
       },
       LawOutcome::Changes, RefusalCode::None, InvariantRule::None},
      {"finds nothing to change", [](Project&, Refusal&) { return EditResult::Unchanged; }, LawOutcome::NothingToDo,
       RefusalCode::NothingToDo, InvariantRule::None},
      {"fails after drawing ids",
       [](Project& p, Refusal&) {
         p.AddBin(L"Bin", 0);
         return EditResult::Failed;
       },
       LawOutcome::Fails, RefusalCode::Refused, InvariantRule::None},
      {"fails and says why", [](Project&, Refusal& why) { return Refuse(why, RefusalCode::SequenceMissing); },
       LawOutcome::Fails, RefusalCode::SequenceMissing, InvariantRule::None},
      {"breaks the invariants (media in no bin)",
       [](Project& p, Refusal&) {
         MediaItem item = TestMedia(p.AllocateId(), "/media/c.mov");
         p.AppendMediaForProjectIO(item);
         return EditResult::Changed;
       },
       LawOutcome::Fails, RefusalCode::BreaksInvariant, InvariantRule::MediaInOneBin},
      {"has no edit function", nullptr, LawOutcome::Fails, RefusalCode::Refused, InvariantRule::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCommandLaw(
        StartProject(), [&](const Project&) { return std::make_unique<ProjectEdit>(L"Edit", c.edit, true); },
        c.outcome);
    const Refusal refusal = RefusalOfApply(StartProject(), std::make_unique<ProjectEdit>(L"Edit", c.edit, true));
    ExpectRefusal(refusal, c.refusal);
    EXPECT_STREQ(InvariantRuleName(refusal.rule), InvariantRuleName(c.rule));
  }
  // The plain edit function keeps working and gives the general reasons.
  const ProjectEdit::EditFunction unchanged = [](Project&) { return EditResult::Unchanged; };
  ExpectRefusal(RefusalOfApply(StartProject(), std::make_unique<ProjectEdit>(L"Edit", unchanged, true)),
                RefusalCode::NothingToDo);
}

TEST(ProjectEditTest, AnEditThatFindsNoIdLeftIsRefusedWhole) {
  // The edit below adds a bin (refused: no id left) and reports a change anyway for
  // what it did manage; a project edit is all or nothing.
  Project start = StartProject();
  start.NoteId(kMaxProjectId);
  ExpectCommandLaw(
      start,
      [](const Project&) {
        return std::make_unique<ProjectEdit>(
            L"Edit",
            [](Project& p) {
              p.RenameMedia(10, L"Renamed");
              p.AddBin(L"Bin", 0);
              return EditResult::Changed;
            },
            true);
      },
      LawOutcome::Fails);
}

TEST(ProjectEditTest, AFailedEditKeepsTheIdsItDrew) {
  Project project = StartProject();
  const uint64_t before = project.IdCounter();
  ProjectEdit edit(
      L"Edit",
      [](Project& p) {
        p.AllocateId();
        p.AllocateId();
        return EditResult::Failed;
      },
      true);
  EXPECT_FALSE(edit.Apply(project));
  EXPECT_FALSE(edit.NothingToDo());
  EXPECT_EQ(project.IdCounter(), before + 2);
}

TEST(ProjectEditTest, UndoKeepsOperationalMediaStateThatArrivedMeanwhile) {
  Project project = StartProject();
  ProjectEdit rename(
      L"Rename", [](Project& p) { return p.RenameMedia(10, L"Interview") ? EditResult::Changed : EditResult::Failed; },
      false);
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

// Undo puts the stored project back, but keeps the live choices and operational media
// state that changed meanwhile, unless the edit itself decided them.
TEST(ProjectEditTest, UndoKeepsLiveChoicesOnlyWhereTheEditDidNotDecide) {
  struct Case {
    const char* name;
    ProjectEdit::EditFunction edit;
    std::function<void(Project&)> meanwhile;
    std::function<void(const Project&)> expectAfterUndo;
  };
  auto firstTrack = [](Project& p) { return p.MutableSequences().front().AllTracks().front(); };
  const Case cases[] = {
      {"a track the user untargeted stays untargeted",
       [](Project& p) { return p.AddBin(L"Bin", 0) ? EditResult::Changed : EditResult::Failed; },
       [&](Project& p) { firstTrack(p)->Write().targeted = false; },
       [](const Project& p) {
         EXPECT_FALSE(p.Sequences().front().AllTracks().front()->Read().targeted);
         EXPECT_EQ(p.Bins().size(), 1u);
       }},
      {"a relinked item gets its old file back with its old optimized media",
       [](Project& p) {
         MediaItem replacement = TestMedia(10, "/media/other.mov");
         replacement.identityLow = 99;
         return p.RelinkMedia(10, replacement) ? EditResult::Changed : EditResult::Failed;
       },
       [](Project& p) {
         p.FindMedia(10)->optimizedPath = "/cache/other-proxy.mov";
         p.FindMedia(10)->optimizedState = OptimizedMediaState::Ready;
       },
       [](const Project& p) {
         const MediaItem& item = *p.FindMedia(10);
         EXPECT_EQ(item.path, "/media/a.mov");
         EXPECT_EQ(item.identityLow, 0u);
         EXPECT_TRUE(item.optimizedPath.empty());
         EXPECT_EQ(item.optimizedState, OptimizedMediaState::NotRequested);
       }},
      {"an item that went offline meanwhile stays offline",
       [](Project& p) { return p.RenameMedia(10, L"Interview") ? EditResult::Changed : EditResult::Failed; },
       [](Project& p) { p.SetMediaOffline(10, true, MediaOfflineReason::Missing); },
       [](const Project& p) {
         EXPECT_TRUE(p.FindMedia(10)->offline);
         EXPECT_EQ(p.FindMedia(10)->offlineReason, MediaOfflineReason::Missing);
         EXPECT_NE(p.FindMedia(10)->name, L"Interview");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project = StartProject();
    ProjectEdit edit(L"Edit", c.edit, true);
    ASSERT_TRUE(edit.Apply(project));
    c.meanwhile(project);
    ASSERT_TRUE(edit.Revert(project));
    c.expectAfterUndo(project);
    EXPECT_TRUE(project.CheckInvariants());
  }
}

// Where the document is stored is no edit's business: after "Save As" to another file,
// undoing an earlier edit must not point the project back at the old file, or the next
// save would overwrite the file the user saved away from.
TEST(ProjectEditTest, UndoAndRedoKeepTheFileTheProjectWasSavedTo) {
  Project project = StartProject();
  project.SetPath("/x/a.montra");
  project.SetFileState(ProjectFileState{"/x/a.montra", 10, 1, true});
  ProjectEdit add(
      L"Add", [](Project& p) { return p.AddBin(L"Bin", 0) ? EditResult::Changed : EditResult::Failed; }, true);
  ASSERT_TRUE(add.Apply(project));
  const ProjectFileState saved{"/x/b.montra", 20, 2, true};
  project.SetPath("/x/b.montra");
  project.SetName(L"b");  // saving names the project after its file
  project.SetFileState(saved);
  ASSERT_TRUE(add.Revert(project));
  EXPECT_EQ(project.Bins().size(), 1u);
  EXPECT_EQ(project.Path(), "/x/b.montra");
  EXPECT_EQ(project.Name(), L"b");
  EXPECT_EQ(project.FileState(), saved);
  ASSERT_TRUE(add.Apply(project));
  EXPECT_EQ(project.Bins().size(), 2u);
  EXPECT_EQ(project.Path(), "/x/b.montra");
  EXPECT_EQ(project.Name(), L"b");
  EXPECT_EQ(project.FileState(), saved);

  // An edit that renames the project itself is undone with its name.
  ProjectEdit rename(
      L"Rename",
      [](Project& p) {
        p.SetName(L"Documentary");
        return EditResult::Changed;
      },
      true);
  ASSERT_TRUE(rename.Apply(project));
  ASSERT_TRUE(rename.Revert(project));
  EXPECT_EQ(project.Name(), L"b");
  ASSERT_TRUE(rename.Apply(project));
  EXPECT_EQ(project.Name(), L"Documentary");
}

TEST(ProjectEditTest, UndoAndRedoNeverLowerTheIdCounter) {
  Project project = StartProject();
  ProjectEdit add(
      L"Add", [](Project& p) { return p.AddBin(L"Bin", 0) ? EditResult::Changed : EditResult::Failed; }, true);
  ASSERT_TRUE(add.Apply(project));
  const uint64_t drawn = project.IdCounter();
  project.AllocateId();  // something else drew an id since
  ASSERT_TRUE(add.Revert(project));
  EXPECT_EQ(project.IdCounter(), drawn + 1);
  ASSERT_TRUE(add.Apply(project));
  EXPECT_EQ(project.IdCounter(), drawn + 1);
}

}  // namespace
}  // namespace mt::project
