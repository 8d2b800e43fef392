#include "project/edit/UndoStack.h"

#include <gtest/gtest.h>

#include <memory>

#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using testing::F;

struct Fixture {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
};

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder b;
  b.Video(L"V1").Clip(F(5), F(10), 0, 10);
  f.clipId = b.LastClipId();
  f.sequenceId = testing::AddTestSequence(f.project, b.Build());
  f.project.SetModified(false);
  return f;
}

ProjectCommandPtr OpacityEdit(const Fixture& f, double value) {
  const uint64_t clipId = f.clipId;
  return std::make_unique<ParameterEdit>(L"Opacity", f.sequenceId, clipId, static_cast<ParamId>(0), 0,
                                         [clipId, value](Project&, Sequence& s) {
                                           s.FindClip(clipId)->opacity.constant = value;
                                           return EditResult::Changed;
                                         });
}

TEST(UndoStackTest, GathersThePlaybackChangesOfEachStep) {
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(const Fixture&)> make;
    PlaybackChangeSet expected;
  };
  const Case cases[] = {
      {"a clip parameter edit reports the clip's range", [](const Fixture& f) { return OpacityEdit(f, 50); },
       PlaybackChangeSet{false, {{0, F(5), F(15)}}}},
      {"a project edit reports everything",
       [](const Fixture&) {
         return std::make_unique<ProjectEdit>(
             L"Bin", [](Project& p) { return p.AddBin(L"B", 0) ? EditResult::Changed : EditResult::Failed; }, true);
       },
       PlaybackChangeSet::Everything()},
      {"a presentation edit reports nothing",
       [](const Fixture& f) {
         return std::make_unique<SequenceEdit>(
             L"Height", f.sequenceId,
             [](Project&, Sequence& s) {
               s.AllTracks().front()->Write().height = 80;
               return EditResult::Changed;
             },
             false);
       },
       PlaybackChangeSet{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    UndoStack undo(200);
    ASSERT_EQ(undo.Push(f.project, c.make(f)), zk::kPushApplied);
    PlaybackChangeSet expected = c.expected;
    for (PlaybackChangeRange& r : expected.ranges) r.sequenceId = f.sequenceId;
    EXPECT_EQ(undo.LastChanges(), expected);
    undo.ClearLastChanges();
    ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
    EXPECT_EQ(undo.LastChanges(), expected);  // undo reports the same stretch
  }
}

TEST(UndoStackTest, PushMarksTheProjectModifiedAndHistoryReturnsToClean) {
  Fixture f = MakeFixture();
  UndoStack undo(200);
  undo.Commands().SetCleanPosition(0);
  const Project saved = f.project;
  ASSERT_EQ(undo.Push(f.project, OpacityEdit(f, 50)), zk::kPushApplied);
  EXPECT_TRUE(f.project.Modified());
  EXPECT_FALSE(saved.Modified());  // the flag is never written into a shared copy
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_FALSE(f.project.Modified());
  EXPECT_EQ(undo.Push(f.project, nullptr), zk::kPushRefused);
}

TEST(UndoStackTest, SuccessiveEditsOfOneParameterBecomeOneStep) {
  Fixture f = MakeFixture();
  UndoStack undo(200);
  int64_t now = 1000;
  undo.Commands().SetClock([&now] { return now; });
  ASSERT_EQ(undo.Push(f.project, OpacityEdit(f, 50)), zk::kPushApplied);
  now += 100;
  ASSERT_EQ(undo.Push(f.project, OpacityEdit(f, 20)), zk::kPushApplied);
  EXPECT_TRUE(undo.Commands().LastMerged());
  ASSERT_EQ(undo.Commands().Count(), 1u);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_EQ(std::as_const(f.project).FindSequence(f.sequenceId)->FindClip(f.clipId)->opacity.constant, 100.0);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 1));
  EXPECT_EQ(std::as_const(f.project).FindSequence(f.sequenceId)->FindClip(f.clipId)->opacity.constant, 20.0);
  // An unchanged edit answers nothing to do and is not recorded.
  auto same = std::make_unique<SequenceEdit>(L"Nothing", f.sequenceId,
                                             [](Project&, Sequence&) { return EditResult::Unchanged; });
  EXPECT_EQ(undo.Push(f.project, std::move(same)), zk::kPushNothingToDo);
  EXPECT_EQ(undo.Commands().Count(), 1u);
}

// The reason a refused push gives stays with the stack after the command is dropped,
// until the next push.
TEST(UndoStackTest, ARefusedPushLeavesItsReason) {
  Fixture f = MakeFixture();
  UndoStack undo(200);
  const uint64_t clipId = f.clipId;
  auto refused = std::make_unique<SequenceEdit>(L"Locked", f.sequenceId, [clipId](Project&, Sequence&, Refusal& why) {
    return Refuse(why, RefusalCode::TrackLocked, ClipRef(clipId));
  });
  EXPECT_EQ(undo.Push(f.project, std::move(refused)), zk::kPushRefused);
  ASSERT_NE(undo.LastRefusal(), nullptr);
  EXPECT_EQ(*undo.LastRefusal(), MakeRefusal(RefusalCode::TrackLocked, ClipRef(clipId)));

  auto unchanged = std::make_unique<SequenceEdit>(L"Nothing", f.sequenceId,
                                                  [](Project&, Sequence&) { return EditResult::Unchanged; });
  EXPECT_EQ(undo.Push(f.project, std::move(unchanged)), zk::kPushNothingToDo);
  ASSERT_NE(undo.LastRefusal(), nullptr);
  EXPECT_EQ(undo.LastRefusal()->code, RefusalCode::NothingToDo);

  ASSERT_EQ(undo.Push(f.project, OpacityEdit(f, 50)), zk::kPushApplied);
  EXPECT_EQ(undo.LastRefusal(), nullptr);
  EXPECT_EQ(undo.Push(f.project, nullptr), zk::kPushRefused);
  EXPECT_EQ(undo.LastRefusal(), nullptr) << "a null command has no reason of its own";
}

}  // namespace
}  // namespace mt::project
