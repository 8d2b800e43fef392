// Colour grades written into each clip's Look effect, made when a value needs one.

#include "project/commands/clip/ColorGrade.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "project/edit/UndoStack.h"
#include "project/effects/MakeEffect.h"
#include "support/CommandLaw.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using namespace commands;
using testing::F;
using testing::LawOutcome;

struct Fixture {
  Project project;
  uint64_t seq = 0, bare = 0, graded = 0, sound = 0, locked = 0;
};

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder s;
  s.Video(L"V1").Clip(F(0), F(10), 0, 10).With([](Clip& c) {
    c.effects.push_back(MakeEffect(EffectType::Border, 2000));
  });
  f.bare = s.LastClipId();
  s.Clip(F(20), F(10), 0, 10).With([](Clip& c) { c.effects.push_back(MakeEffect(EffectType::Look, 2001)); });
  f.graded = s.LastClipId();
  s.Audio(L"A1").Clip(F(0), F(10), 0, 10);
  f.sound = s.LastClipId();
  s.Video(L"V2").Clip(F(0), F(10), 0, 10);
  f.locked = s.LastClipId();
  s.TrackSettings().locked = true;
  f.seq = testing::AddTestSequence(f.project, s.Build());
  f.project.NoteId(2001);
  return f;
}

const Clip& ClipOf(const Project& p, uint64_t seq, uint64_t clip) {
  return *p.FindSequence(seq)->FindClip(clip);
}

TEST(ColorGradeTest, GradesKeepTheLaw) {
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(const Fixture&)> make;
    LawOutcome outcome;
    std::function<void(const Fixture&, const Project&)> check = {};
  };
  const Case cases[] = {
      {"a new Look goes at the end of the stack with a fresh id",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.bare, f.sound}, {{L"Temperature", 1e300}}, 0, L"k", L"Grade");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Effect& look = ClipOf(p, f.seq, f.bare).effects.back();
         EXPECT_EQ(look.type, EffectType::Look);
         EXPECT_GT(look.id, 2001u);
         EXPECT_EQ(look.Evaluate(L"Temperature", 0), look.Find(L"Temperature")->Descriptor().maximum);
         EXPECT_TRUE(ClipOf(p, f.seq, f.sound).effects.empty());
       }},
      {"defaults add no Look",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.bare}, {{L"Temperature", 0}}, 0, L"k", L"G");
       },
       LawOutcome::NothingToDo},
      {"a batch naming nothing the Look has is an error",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.bare}, {{L"Gone", 3}}, 0, L"k", L"G");
       },
       LawOutcome::Fails},
      {"NaN is refused",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.bare}, {{L"Tint", std::numeric_limits<double>::quiet_NaN()}}, 0, L"k",
                                        L"G");
       },
       LawOutcome::Fails},
      {"only a locked clip fails",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.locked}, {{L"Tint", 5}}, 0, L"k", L"G");
       },
       LawOutcome::Fails},
      {"each clip its own values, the existing Look kept in place",
       [](const Fixture& f) {
         return SetColorGradeParametersEach(f.seq, {{f.graded, {{L"Tint", 5}}}, {f.bare, {{L"Tint", 0}}}}, F(20),
                                            L"Balance");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         ASSERT_EQ(ClipOf(p, f.seq, f.graded).effects.size(), 1u);
         EXPECT_EQ(ClipOf(p, f.seq, f.graded).effects[0].Evaluate(L"Tint", 0), 5);
         EXPECT_EQ(ClipOf(p, f.seq, f.bare).effects.size(), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    testing::ExpectCommandLaw(
        f.project, [&](const Project&) { return c.make(f); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
  }
}

// A drag of the colour panel is one undo step: repeats with the same clips, key and time
// fold whatever values they carry; another key, other clips or another time do not.
TEST(ColorGradeTest, ADragFoldsIntoOneUndoStep) {
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(const Fixture&)> second;
    bool folds;
  };
  const Case cases[] = {
      {"same clips, key and time, other values",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.graded}, {{L"Temperature", 9}, {L"Tint", 2}}, 0, L"wheel", L"G");
       },
       true},
      {"another key",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.graded}, {{L"Temperature", 9}}, 0, L"slider", L"G");
       },
       false},
      {"other clips",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.graded, f.bare}, {{L"Temperature", 9}}, 0, L"wheel", L"G");
       },
       false},
      {"another time",
       [](const Fixture& f) {
         return SetColorGradeParameters(f.seq, {f.graded}, {{L"Temperature", 9}}, F(1), L"wheel", L"G");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    ProjectCommandPtr first = SetColorGradeParameters(f.seq, {f.graded}, {{L"Temperature", 5}}, 0, L"wheel", L"G");
    ASSERT_TRUE(first->Apply(f.project));
    ProjectCommandPtr second = c.second(f);
    ASSERT_TRUE(second->Apply(f.project));
    EXPECT_EQ(first->CoalesceWith(*second), c.folds);
  }

  // Through the undo stack: one step, whose undo puts back the grade before the drag.
  Fixture f = MakeFixture();
  const double before = ClipOf(f.project, f.seq, f.graded).effects[0].Evaluate(L"Temperature", 0);
  UndoStack undo(200);
  int64_t now = 0;
  undo.Commands().SetClock([&now] { return now; });
  for (double value : {3.0, 4.0, 5.0}) {
    ASSERT_EQ(undo.Push(f.project,
                        SetColorGradeParameters(f.seq, {f.graded}, {{L"Temperature", value}}, 0, L"wheel", L"Grade")),
              zk::kPushApplied);
    now += 50;
  }
  EXPECT_EQ(undo.Commands().Count(), 1u);
  EXPECT_EQ(ClipOf(f.project, f.seq, f.graded).effects[0].Evaluate(L"Temperature", 0), 5.0);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_EQ(ClipOf(f.project, f.seq, f.graded).effects[0].Evaluate(L"Temperature", 0), before);
}

}  // namespace
}  // namespace mt::project
