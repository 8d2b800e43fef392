// The folding edits: caption style edits and effect parameter edits fold successive
// writes of one key into one undo step and keep the command law.

#include <gtest/gtest.h>

#include "project/commands/clip/EffectParameterEdit.h"
#include "project/commands/text/CaptionStyleEdit.h"
#include "project/edit/UndoStack.h"
#include "support/CommandLaw.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using commands::CaptionStyleEdit;
using commands::EffectParameterEdit;
using testing::F;

struct Fixture {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  uint64_t otherClipId = 0;
  uint64_t effectId = 0;
  uint64_t styleId = 0;
};

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder b;
  b.Video(L"V1").Clip(F(10), F(10), 0, 10).With([](Clip& c) {
    Effect effect;
    effect.id = 1500;
    effect.type = EffectType::Transform;
    EffectParam amount;
    amount.WriteDescriptor().name = L"Amount";
    effect.params.push_back(amount);
    c.effects.push_back(effect);
  });
  f.clipId = b.LastClipId();
  f.effectId = 1500;
  b.Clip(F(30), F(5), 0, 10);
  f.otherClipId = b.LastClipId();
  f.sequenceId = testing::AddTestSequence(f.project, b.Build());
  f.project.NoteId(1500);
  CaptionStyle style;
  style.name = L"Style";
  f.styleId = f.project.AddCaptionStyle(style)->id;
  return f;
}

ProjectCommandPtr AmountEdit(const Fixture& f, uint64_t clipId, std::wstring path, int64_t time, double value) {
  const uint64_t effectId = f.effectId;
  return std::make_unique<EffectParameterEdit>(L"Amount", f.sequenceId, clipId, effectId, std::move(path), time,
                                               [clipId, effectId, value](Project&, Sequence& s) {
                                                 Effect* effect = s.FindClip(clipId)->FindEffect(effectId);
                                                 if (effect == nullptr) return EditResult::Failed;
                                                 EffectParam* p = effect->Find(L"Amount");
                                                 if (p->value.constant == value) return EditResult::Unchanged;
                                                 p->value.constant = value;
                                                 return EditResult::Changed;
                                               });
}

ProjectCommandPtr StyleEdit(const Fixture& f, uint64_t field, std::wstring name) {
  const uint64_t styleId = f.styleId;
  return std::make_unique<CaptionStyleEdit>(
      L"Caption Style",
      [styleId, name](Project& p) {
        p.FindCaptionStyle(styleId)->name = name;
        return EditResult::Changed;
      },
      f.sequenceId, field);
}

TEST(ParameterFoldingTest, BothEditsKeepTheCommandLaw) {
  const Fixture f = MakeFixture();
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return AmountEdit(f, f.clipId, L"Amount", 0, 0.5); },
      testing::LawOutcome::Changes);
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return AmountEdit(f, f.clipId, L"Amount", 0, 0.0); },
      testing::LawOutcome::NothingToDo);
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return StyleEdit(f, 1, L"Bold"); }, testing::LawOutcome::Changes);
}

TEST(ParameterFoldingTest, OnlyEqualKeysFold) {
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(const Fixture&)> second;
    bool folds;
  };
  const Case cases[] = {
      {"same clip, effect, path and time", [](const Fixture& f) { return AmountEdit(f, f.clipId, L"Amount", 0, 0.75); },
       true},
      {"another time", [](const Fixture& f) { return AmountEdit(f, f.clipId, L"Amount", 1, 0.75); }, false},
      {"another path (case matters)", [](const Fixture& f) { return AmountEdit(f, f.clipId, L"amount", 0, 0.75); },
       false},
      {"another clip", [](const Fixture& f) { return AmountEdit(f, f.otherClipId, L"Amount", 0, 0.75); }, false},
      {"another kind of command", [](const Fixture& f) { return StyleEdit(f, 1, L"X"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    ProjectCommandPtr first = AmountEdit(f, f.clipId, L"Amount", 0, 0.5);
    ASSERT_TRUE(first->Apply(f.project));
    ProjectCommandPtr second = c.second(f);
    second->Apply(f.project);  // the other clip's effect does not exist: may fail
    EXPECT_EQ(first->CoalesceWith(*second), c.folds);
  }
}

TEST(ParameterFoldingTest, AFoldedDragUndoesInOneStepAndReportsTheClipRange) {
  Fixture f = MakeFixture();
  UndoStack undo(200);
  int64_t now = 0;
  undo.Commands().SetClock([&now] { return now; });
  for (double value : {0.2, 0.4, 0.6}) {
    ASSERT_EQ(undo.Push(f.project, AmountEdit(f, f.clipId, L"Amount", 0, value)), zk::kPushApplied);
    now += 50;
  }
  ASSERT_EQ(undo.Commands().Count(), 1u);
  EXPECT_EQ(undo.LastChanges(), (PlaybackChangeSet{false, {{f.sequenceId, F(10), F(20)}}}));
  auto amount = [&f] {
    return std::as_const(f.project)
        .FindSequence(f.sequenceId)
        ->FindClip(f.clipId)
        ->FindEffect(f.effectId)
        ->Find(L"Amount")
        ->value.constant;
  };
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_EQ(amount(), 0.0);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 1));
  EXPECT_EQ(amount(), 0.6);

  // Caption style edits of one field fold; another field starts a new step.
  ASSERT_EQ(undo.Push(f.project, StyleEdit(f, 1, L"A")), zk::kPushApplied);
  ASSERT_EQ(undo.Push(f.project, StyleEdit(f, 1, L"B")), zk::kPushApplied);
  ASSERT_EQ(undo.Push(f.project, StyleEdit(f, 2, L"C")), zk::kPushApplied);
  EXPECT_EQ(undo.Commands().Count(), 3u);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 2));
  EXPECT_EQ(std::as_const(f.project).FindCaptionStyle(f.styleId)->name, L"B");
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 1));
  EXPECT_EQ(std::as_const(f.project).FindCaptionStyle(f.styleId)->name, L"Style");
}

}  // namespace
}  // namespace mt::project
