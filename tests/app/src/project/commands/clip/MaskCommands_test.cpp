// Mask commands: the limit of masks on a clip, fresh ids in order, binding rules and
// the folding of successive edits of one mask curve.

#include "project/commands/clip/MaskCommands.h"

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

// V1: picture (mask 3000 with contour 3001 and point 3002; blur 2000, Transform 2001,
//     Cutout 2002, Border 2003) at F(0). A1: sound at F(0).
struct Fixture {
  Project project;
  uint64_t seq = 0, picture = 0, sound = 0;
};

Mask OneMask(uint64_t id) {
  Mask mask;
  mask.id = id;
  mask.name = L"Mask";
  MaskContour contour;
  contour.id = id + 1;
  MaskPoint point;
  point.id = id + 2;
  contour.points.push_back(point);
  mask.contours.push_back(contour);
  return mask;
}

Fixture MakeFixture(size_t extraMasks = 0) {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder s;
  s.Video(L"V1").Clip(F(0), F(10), 0, 10).With([extraMasks](Clip& c) {
    c.masks.push_back(OneMask(3000));
    for (size_t i = 0; i < extraMasks; ++i) c.masks.push_back(OneMask(3100 + 3 * i));
    for (auto [id, type] : {std::pair{2000, EffectType::GaussianBlur}, std::pair{2001, EffectType::Transform},
                            std::pair{2002, EffectType::Cutout}, std::pair{2003, EffectType::Border}}) {
      c.effects.push_back(MakeEffect(type, id));
    }
  });
  f.picture = s.LastClipId();
  s.Audio(L"A1").Clip(F(0), F(10), 0, 10);
  f.sound = s.LastClipId();
  f.seq = testing::AddTestSequence(f.project, s.Build());
  f.project.NoteId(3300);
  return f;
}

const Clip& ClipOf(const Project& p, const Fixture& f) {
  return *p.FindSequence(f.seq)->FindClip(f.picture);
}

struct LawCase {
  const char* name;
  std::function<ProjectCommandPtr(const Fixture&)> make;
  LawOutcome outcome;
  std::function<void(const Fixture&, const Project&)> check = {};
  size_t extraMasks = 0;
};

void RunLawCases(std::initializer_list<LawCase> cases) {
  for (const LawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture(c.extraMasks);
    testing::ExpectCommandLaw(
        f.project, [&](const Project&) { return c.make(f); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
  }
}

TEST(MaskCommandsTest, AddDrawsIdsInOrderUpToTheLimit) {
  RunLawCases({
      {"ids drawn in order: mask, contour, point",
       [](const Fixture& f) { return AddMask(f.seq, f.picture, OneMask(5), true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Mask& added = ClipOf(p, f).masks.back();
         const uint64_t first = f.project.IdCounter() + 1;
         EXPECT_EQ(added.id, first);
         EXPECT_EQ(added.contours[0].id, first + 1);
         EXPECT_EQ(added.contours[0].points[0].id, first + 2);
         EXPECT_EQ(ClipOf(p, f).alphaMaskId, first);
       }},
      {"the 32nd mask is added",
       [](const Fixture& f) { return AddMask(f.seq, f.picture, OneMask(5), false); },
       LawOutcome::Changes,
       {},
       30},
      {"the 33rd mask fails",
       [](const Fixture& f) { return AddMask(f.seq, f.picture, OneMask(5), false); },
       LawOutcome::Fails,
       {},
       31},
      {"a sound clip takes no mask", [](const Fixture& f) { return AddMask(f.seq, f.sound, OneMask(5), false); },
       LawOutcome::Fails},
      {"a mask without contours fails",
       [](const Fixture& f) {
         Mask empty = OneMask(5);
         empty.contours.clear();
         return AddMask(f.seq, f.picture, empty, false);
       },
       LawOutcome::Fails},
  });
}

TEST(MaskCommandsTest, UpdateRemoveAndBind) {
  RunLawCases({
      {"a new point gets a fresh id, old ids stay",
       [](const Fixture& f) {
         Mask edited = OneMask(3000);
         MaskPoint added;
         added.id = 3001;  // taken by the contour: must be replaced
         edited.contours[0].points.push_back(added);
         edited.contours[0].points.back().id = 99;
         return UpdateMask(f.seq, f.picture, edited);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const MaskContour& c = ClipOf(p, f).masks[0].contours[0];
         EXPECT_EQ(c.id, 3001u);
         EXPECT_EQ(c.points[0].id, 3002u);
         EXPECT_EQ(c.points[1].id, f.project.IdCounter() + 1);
       }},
      {"an equal mask", [](const Fixture& f) { return UpdateMask(f.seq, f.picture, OneMask(3000)); },
       LawOutcome::NothingToDo},
      {"an invalid mask gives no command",
       [](const Fixture& f) {
         Mask bad = OneMask(3000);
         bad.name.clear();
         return UpdateMask(f.seq, f.picture, bad);
       },
       LawOutcome::Fails},
      {"removing the alpha mask unbinds its effects",
       [](const Fixture& f) { return RemoveMask(f.seq, f.picture, 3000); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_TRUE(ClipOf(p, f).masks.empty()); }},
      {"removing a missing mask fails", [](const Fixture& f) { return RemoveMask(f.seq, f.picture, 4); },
       LawOutcome::Fails},
      {"bind to a blur, inverted", [](const Fixture& f) { return BindMask(f.seq, f.picture, 3000, 2000, true); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(ClipOf(p, f).FindEffect(2000)->maskId, 3000u);
         EXPECT_TRUE(ClipOf(p, f).FindEffect(2000)->maskInverted);
       }},
      {"bind to Transform fails", [](const Fixture& f) { return BindMask(f.seq, f.picture, 3000, 2001, false); },
       LawOutcome::Fails},
      {"bind to Cutout fails", [](const Fixture& f) { return BindMask(f.seq, f.picture, 3000, 2002, false); },
       LawOutcome::Fails},
      {"bind to Border (placement) fails",
       [](const Fixture& f) { return BindMask(f.seq, f.picture, 3000, 2003, false); }, LawOutcome::Fails},
      {"an inverted alpha mask fails", [](const Fixture& f) { return BindMask(f.seq, f.picture, 3000, 0, true); },
       LawOutcome::Fails},
      {"as alpha mask", [](const Fixture& f) { return BindMask(f.seq, f.picture, 3000, 0, false); },
       LawOutcome::Changes},
      {"unbinding an unbound effect: nothing to do",
       [](const Fixture& f) { return BindMask(f.seq, f.picture, 0, 2000, true); }, LawOutcome::NothingToDo},
  });
}

TEST(MaskCommandsTest, CurvesAreReplacedAndCheckedForNumbers) {
  zk::Curve nan = zk::ConstantCurve(std::numeric_limits<double>::quiet_NaN());
  zk::Curve huge;
  huge.SetKey(0, 1e300, zk::Interpolation::Linear);
  huge.keys[0].outHandleX = std::numeric_limits<double>::infinity();
  RunLawCases({
      {"feather",
       [](const Fixture& f) { return SetMaskCurve(f.seq, f.picture, 3000, L"Feather", zk::ConstantCurve(4)); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(ClipOf(p, f).masks[0].feather.constant, 4); }},
      {"a point's X",
       [](const Fixture& f) {
         return SetMaskCurve(f.seq, f.picture, 3000, L"Contour 1/Point 1/X", zk::ConstantCurve(0.25));
       },
       LawOutcome::Changes},
      {"Invert becomes a curve first",
       [](const Fixture& f) {
         zk::Curve on;
         on.SetKey(0, 1, zk::Interpolation::Hold);
         return SetMaskCurve(f.seq, f.picture, 3000, L"Invert", on);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(ClipOf(p, f).masks[0].optionCurves.at(L"Invert").Evaluate(0), 1);
       }},
      {"an unknown curve fails",
       [](const Fixture& f) { return SetMaskCurve(f.seq, f.picture, 3000, L"Contour 2/Width", zk::ConstantCurve(1)); },
       LawOutcome::Fails},
      {"NaN is refused", [nan](const Fixture& f) { return SetMaskCurve(f.seq, f.picture, 3000, L"Feather", nan); },
       LawOutcome::Fails},
      {"an infinite handle is refused",
       [huge](const Fixture& f) { return SetMaskCurve(f.seq, f.picture, 3000, L"Feather", huge); }, LawOutcome::Fails},
  });
}

TEST(MaskCommandsTest, FeatherEditsFoldOpacityStartsANewStep) {
  Fixture f = MakeFixture();
  UndoStack undo(200);
  int64_t now = 0;
  undo.Commands().SetClock([&now] { return now; });
  auto push = [&](const wchar_t* name, double value) {
    EXPECT_EQ(undo.Push(f.project, SetMaskCurve(f.seq, f.picture, 3000, name, zk::ConstantCurve(value))),
              zk::kPushApplied);
    now += 50;
  };
  push(L"Feather", 2);
  push(L"Feather", 3);
  EXPECT_EQ(undo.Commands().Count(), 1u);
  push(L"Opacity", 50);
  EXPECT_EQ(undo.Commands().Count(), 2u);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_EQ(ClipOf(f.project, f).masks[0].feather.constant, 0);
  // The mask lists an applied mask command saw count in its cost.
  ProjectCommandPtr edit = SetMaskCurve(f.seq, f.picture, 3000, L"Feather", zk::ConstantCurve(1));
  const uint64_t unapplied = edit->MemoryCost();
  ASSERT_TRUE(edit->Apply(f.project));
  EXPECT_GE(edit->MemoryCost(), unapplied + 2 * sizeof(Mask));
}

}  // namespace
}  // namespace mt::project
