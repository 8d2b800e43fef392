// Effect parameter paths, labels and the commands that write effect parameters on one
// clip or on a selection, with the folding of repeated writes.

#include "project/commands/clip/EffectParameterCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "framework/core/Unicode.h"
#include "project/commands/clip/EffectParameterEdit.h"
#include "project/commands/clip/EffectParameterPath.h"
#include "project/edit/UndoStack.h"
#include "project/effects/MakeEffect.h"
#include "support/CommandLaw.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using namespace commands;
using testing::F;
using testing::LawOutcome;

// A: blur (2000), blur (2001), sharpen (2002) at F(10)
// B: blur (2010), sharpen (2011), blur (2012) at F(30)
// C: no effects at F(50); L: blur (2030) on a locked track
struct Fixture {
  Project project;
  uint64_t seq = 0, a = 0, b = 0, c = 0, locked = 0;
};

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder s;
  auto effects = [](std::vector<std::pair<uint64_t, EffectType>> list) {
    return [list](Clip& clip) {
      for (auto [id, type] : list) clip.effects.push_back(MakeEffect(type, id));
    };
  };
  s.Video(L"V1")
      .Clip(F(10), F(10), 0, 10)
      .With(effects({{2000, EffectType::GaussianBlur}, {2001, EffectType::GaussianBlur}, {2002, EffectType::Sharpen}}));
  f.a = s.LastClipId();
  s.Clip(F(30), F(10), 0, 10)
      .With(effects({{2010, EffectType::GaussianBlur}, {2011, EffectType::Sharpen}, {2012, EffectType::GaussianBlur}}));
  f.b = s.LastClipId();
  s.Clip(F(50), F(10), 0, 10);
  f.c = s.LastClipId();
  s.Video(L"V2").Clip(F(10), F(10), 0, 10).With(effects({{2030, EffectType::GaussianBlur}}));
  f.locked = s.LastClipId();
  s.TrackSettings().locked = true;
  f.seq = testing::AddTestSequence(f.project, s.Build());
  f.project.NoteId(2030);
  return f;
}

const Effect& EffectOf(const Project& p, uint64_t seq, uint64_t clip, uint64_t effect) {
  return *p.FindSequence(seq)->FindClip(clip)->FindEffect(effect);
}

double RadiusOf(const Project& p, uint64_t seq, uint64_t clip, uint64_t effect, int64_t t = 0) {
  return EffectOf(p, seq, clip, effect).Evaluate(L"Radius", t);
}

// An effect carrying a gradient parameter and a parameter whose own name holds "/".
Effect GradientEffect() {
  Effect effect = MakeEffect(EffectType::GaussianBlur, 1);
  EffectParam gradient;
  gradient.WriteDescriptor().name = L"Gradient";
  gradient.WriteDescriptor().kind = EffectParamKind::Gradient;
  gradient.gradient = MakeDefaultGradient();
  effect.params.push_back(gradient);
  EffectParam slashed;
  slashed.WriteDescriptor().name = L"In/Out";
  slashed.WriteDescriptor().maximum = 7;
  effect.params.push_back(slashed);
  return effect;
}

TEST(EffectParameterPathTest, ResolvesNamesAndGradientValues) {
  struct Case {
    const wchar_t* path;
    bool resolves;
    double minimum, maximum, defaultValue;
  };
  const Case cases[] = {
      {L"Radius", true, 0, 500, 0},
      {L"Blurriness", true, 0, 500, 0},  // an older name of Radius
      {L"In/Out", true, 0, 7, 0},        // found whole before any split
      {L"Gradient/Angle", true, 0, 360, 0},
      {L"Gradient/Center X", true, -200, 300, 50},
      {L"Gradient/Color Stop 1/Red", true, 0, 1, 1},
      {L"Gradient/Color Stop 2/Midpoint", true, 1, 99, 50},
      {L"Gradient/Opacity Stop 3/Opacity", true, 0, 100, 100},
      {L"Gradient/Angle/", false, 0, 0, 0},             // the rest must be a listed path exactly
      {L"Gradient/Color Stop 12/Red", false, 0, 0, 0},  // no such stop
      {L"Gradient", false, 0, 0, 0},                    // a gradient has no curve of its own
      {L"Nothing", false, 0, 0, 0},
      {L"Radius/Angle", false, 0, 0, 0},  // not a gradient
      {L"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zk::ToUtf8(c.path));
    Effect effect = GradientEffect();
    const ResolvedEffectParameter r = ResolveEffectPath(effect, c.path);
    ASSERT_EQ(r.curve != nullptr, c.resolves);
    EXPECT_EQ(r.minimum, c.minimum);
    EXPECT_EQ(r.maximum, c.maximum);
    EXPECT_EQ(r.defaultValue, c.defaultValue);
  }
  EXPECT_TRUE(GradientForPath(GradientEffect(), L"Gradient").has_value());
  EXPECT_FALSE(GradientForPath(GradientEffect(), L"Radius").has_value());
}

TEST(EffectParameterPathTest, LabelsLeaveOutTheMiddleOfAPath) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Gradient/Color Stop 12/Red", L"Set Gradient Red"},
      {L"Gradient/Angle", L"Set Gradient Angle"},
      {L"Brightness", L"Set Brightness"},
      {L"", L"Set "},
  };
  for (auto [path, label] : cases) EXPECT_EQ(ParameterEditLabel(path), label);
}

TEST(WriteScalarTest, WritesTheConstantOrTheKeyAtTheTime) {
  zk::Curve flat = zk::ConstantCurve(1);
  EXPECT_TRUE(WriteScalar(flat, 2, 50));
  EXPECT_EQ(flat.constant, 2);
  EXPECT_TRUE(flat.keys.empty());
  EXPECT_FALSE(WriteScalar(flat, 2, 50));

  zk::Curve animated = zk::ConstantCurve(9);
  animated.SetKey(0, 1, zk::Interpolation::Hold);
  EXPECT_TRUE(WriteScalar(animated, 5, 0));
  EXPECT_EQ(animated.keys[0].interpolation, zk::Interpolation::Hold);  // kept
  EXPECT_TRUE(WriteScalar(animated, 6, 100));
  ASSERT_EQ(animated.keys.size(), 2u);
  EXPECT_EQ(animated.constant, 9);
  EXPECT_FALSE(WriteScalar(animated, 6, 100));
}

using Factory = std::function<ProjectCommandPtr(const Fixture&)>;
using Check = std::function<void(const Fixture&, const Project&)>;

struct LawCase {
  const char* name;
  Factory make;
  LawOutcome outcome;
  Check check = {};
};

void RunLawCases(std::initializer_list<LawCase> cases) {
  for (const LawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    testing::ExpectCommandLaw(
        f.project, [&](const Project&) { return c.make(f); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(EffectParameterCommandsTest, SetValueKeepsTheLaw) {
  RunLawCases({
      {"one clip, in range",
       [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Radius", 12, F(12)); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(RadiusOf(p, f.seq, f.a, 2000), 12); }},
      {"above the maximum is clamped",
       [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Radius", 1e300, 0); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(RadiusOf(p, f.seq, f.a, 2000), 500); }},
      {"below the minimum is clamped",
       [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Radius", -1e300, 0); },
       LawOutcome::NothingToDo},
      {"NaN is refused", [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Radius", kNaN, 0); },
       LawOutcome::Fails},
      {"infinity is refused (many)",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.a, f.b}, 2000, L"Radius", kInf, 0);
       },
       LawOutcome::Fails},
      {"a time that cannot become clip time fails",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, f.a, 2000, L"Radius", 3, std::numeric_limits<int64_t>::min());
       },
       LawOutcome::Fails},
      {"same value", [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Radius", 0, 0); },
       LawOutcome::NothingToDo},
      {"unknown path fails", [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Nope", 1, 0); },
       LawOutcome::Fails},
      {"missing effect fails", [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 999, L"Radius", 1, 0); },
       LawOutcome::Fails},
      {"locked clip fails", [](const Fixture& f) { return SetEffectParameter(f.seq, f.locked, 2030, L"Radius", 1, 0); },
       LawOutcome::Fails},
      {"many: same type and rank on every clip",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.a, f.b, f.c}, 2001, L"Radius", 7, 0);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(RadiusOf(p, f.seq, f.a, 2001), 7);
         EXPECT_EQ(RadiusOf(p, f.seq, f.b, 2012), 7);  // B's second blur is its third effect
         EXPECT_EQ(RadiusOf(p, f.seq, f.a, 2000), 0);
         EXPECT_EQ(RadiusOf(p, f.seq, f.b, 2010), 0);
       }},
      {"many: a locked clip is skipped, the others change",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.locked, f.b}, 2030, L"Radius", 7, 0);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(RadiusOf(p, f.seq, f.b, 2010), 7);
         EXPECT_EQ(RadiusOf(p, f.seq, f.locked, 2030), 0);
       }},
      {"many: only locked clips fail",
       [](const Fixture& f) { return SetEffectParameter(f.seq, {f.locked}, 2030, L"Radius", 7, 0); },
       LawOutcome::Fails},
      {"many: a parameter no effect has is an error, not nothing to do",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.a, f.b}, 2000, L"Gone", 7, 0);
       },
       LawOutcome::Fails},
      {"many: an effect no clip holds fails",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.a, f.c}, 2012, L"Radius", 7, 0);
       },
       LawOutcome::Fails},
      {"many: no clips", [](const Fixture& f) { return SetEffectParameter(f.seq, {}, 2000, L"Radius", 7, 0); },
       LawOutcome::Fails},
      {"several values",
       [](const Fixture& f) {
         return SetEffectParameters(f.seq, f.a, 2000, {{L"Radius", 4}, {L"Extend Edges", 0}}, 0, L"k", L"Blur");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(EffectOf(p, f.seq, f.a, 2000).Evaluate(L"Extend Edges", 0), 0);
       }},
      {"several values: one missing path fails them all",
       [](const Fixture& f) {
         return SetEffectParameters(f.seq, f.a, 2000, {{L"Radius", 4}, {L"Gone", 0}}, 0, L"k", L"Blur");
       },
       LawOutcome::Fails},
      {"several values: NaN refused",
       [](const Fixture& f) {
         return SetEffectParameters(f.seq, f.a, 2000, {{L"Radius", kNaN}}, 0, L"k", L"Blur");
       },
       LawOutcome::Fails},
  });
}

zk::Curve Keyed(std::initializer_list<std::pair<int64_t, double>> keys) {
  zk::Curve curve;
  for (auto [t, v] : keys) curve.SetKey(t, v, zk::Interpolation::Linear);
  return curve;
}

TEST(EffectParameterCommandsTest, CurvesKeysAndResetKeepTheLaw) {
  // Clip A starts at F(10): sequence time F(12) is clip time F(2).
  RunLawCases({
      {"replace the curve",
       [](const Fixture& f) {
         return SetEffectParameterCurve(f.seq, f.a, 2000, L"Radius", Keyed({{0, 1}, {F(2), 3}}), L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(RadiusOf(p, f.seq, f.a, 2000, F(2)), 3); }},
      {"replace by an equal curve",
       [](const Fixture& f) {
         return SetEffectParameterCurve(f.seq, {f.a}, 2000, L"Radius", zk::ConstantCurve(0), L"");
       },
       LawOutcome::NothingToDo},
      {"enable animation at clip time",
       [](const Fixture& f) { return SetEffectParameterAnimated(f.seq, f.a, 2000, L"Radius", true, F(12)); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const zk::Curve* c = ResolveEffectCurve(EffectOf(p, f.seq, f.a, 2000), L"Radius");
         ASSERT_EQ(c->keys.size(), 1u);
         EXPECT_EQ(c->keys[0].time, F(2));
       }},
      {"one clip already unanimated fails",
       [](const Fixture& f) { return SetEffectParameterAnimated(f.seq, f.a, 2000, L"Radius", false, 0); },
       LawOutcome::Fails},
      {"many clips already unanimated: nothing to do",
       [](const Fixture& f) {
         return SetEffectParameterAnimated(f.seq, {f.a, f.b}, 2000, L"Radius", false, 0);
       },
       LawOutcome::NothingToDo},
      {"add a keyframe on an unanimated curve changes nothing",
       [](const Fixture& f) { return SetEffectParameterKeyframeAt(f.seq, {f.a}, 2000, L"Radius", 0, true); },
       LawOutcome::NothingToDo},
      {"interpolation without a key fails",
       [](const Fixture& f) {
         return SetEffectKeyframeInterpolation(f.seq, f.a, 2000, L"Radius", 0, zk::Interpolation::Hold);
       },
       LawOutcome::Fails},
      {"remove a missing keyframe fails",
       [](const Fixture& f) { return RemoveEffectKeyframe(f.seq, f.a, 2000, L"Radius", 0); }, LawOutcome::Fails},
      {"reset a default parameter", [](const Fixture& f) { return ResetEffectParameter(f.seq, f.a, 2000, L"Radius"); },
       LawOutcome::NothingToDo},
      {"reset on a selection whose effect is gone fails",
       [](const Fixture& f) { return ResetEffectParameter(f.seq, {f.c}, 2000, L"Radius"); }, LawOutcome::Fails},
  });
}

// Runs `edits` in order on one project through an undo stack and returns it.
Project Edited(Fixture& f, std::initializer_list<Factory> edits) {
  for (const Factory& edit : edits) {
    ProjectCommandPtr command = edit(f);
    EXPECT_NE(command, nullptr);
    EXPECT_TRUE(command && command->Apply(f.project));
  }
  return f.project;
}

TEST(EffectParameterCommandsTest, KeyframesOnAnimatedCurves) {
  Fixture f = MakeFixture();
  Project p = Edited(
      f, {
             [](const Fixture& x) { return SetEffectParameterAnimated(x.seq, x.a, 2000, L"Radius", true, F(10)); },
             [](const Fixture& x) { return SetEffectParameter(x.seq, x.a, 2000, L"Radius", 8, F(14)); },
             [](const Fixture& x) {
               return SetEffectKeyframeInterpolation(x.seq, x.a, 2000, L"Radius", F(14), zk::Interpolation::Hold);
             },
         });
  const zk::Curve* curve = ResolveEffectCurve(EffectOf(p, f.seq, f.a, 2000), L"Radius");
  ASSERT_EQ(curve->keys.size(), 2u);
  EXPECT_EQ(curve->constant, 0);  // an animated write leaves the constant
  EXPECT_EQ(curve->keys[1].time, F(4));
  EXPECT_EQ(curve->keys[1].interpolation, zk::Interpolation::Hold);

  // The same interpolation again fails; removing the keys one by one leaves the value held.
  EXPECT_FALSE(
      SetEffectKeyframeInterpolation(f.seq, f.a, 2000, L"Radius", F(14), zk::Interpolation::Hold)->Apply(f.project));
  p = Edited(f, {[](const Fixture& x) { return RemoveEffectKeyframe(x.seq, x.a, 2000, L"Radius", F(10)); },
                 [](const Fixture& x) { return RemoveEffectKeyframe(x.seq, x.a, 2000, L"Radius", F(14)); }});
  curve = ResolveEffectCurve(EffectOf(p, f.seq, f.a, 2000), L"Radius");
  EXPECT_TRUE(curve->keys.empty());
  EXPECT_EQ(curve->constant, 8);

  p = Edited(f,
             {[](const Fixture& x) { return SetEffectParameterAnimated(x.seq, {x.a}, 2000, L"Radius", true, F(10)); },
              [](const Fixture& x) { return SetEffectParameterKeyframeAt(x.seq, {x.a}, 2000, L"Radius", F(15), true); },
              [](const Fixture& x) { return ResetEffectParameter(x.seq, {x.a}, 2000, L"Radius"); }});
  curve = ResolveEffectCurve(EffectOf(p, f.seq, f.a, 2000), L"Radius");
  EXPECT_TRUE(curve->keys.empty());
  EXPECT_EQ(curve->constant, 0);
}

TEST(EffectParameterCommandsTest, RepeatedWritesFoldByKey) {
  struct Case {
    const char* name;
    Factory second;
    bool folds;
  };
  const Case cases[] = {
      {"same clips, effect, path and time",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.a, f.b}, 2000, L"Radius", 9, 0);
       },
       true},
      {"clips in another order",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.b, f.a}, 2000, L"Radius", 9, 0);
       },
       false},
      {"another time",
       [](const Fixture& f) {
         return SetEffectParameter(f.seq, {f.a, f.b}, 2000, L"Radius", 9, 1);
       },
       false},
      {"a one-clip edit", [](const Fixture& f) { return SetEffectParameter(f.seq, f.a, 2000, L"Radius", 9, 0); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    ProjectCommandPtr first = SetEffectParameter(f.seq, {f.a, f.b}, 2000, L"Radius", 5, 0);
    ASSERT_TRUE(first->Apply(f.project));
    ProjectCommandPtr second = c.second(f);
    ASSERT_TRUE(second->Apply(f.project));
    EXPECT_EQ(first->CoalesceWith(*second), c.folds);
  }

  Fixture f = MakeFixture();
  UndoStack undo(200);
  int64_t now = 0;
  undo.Commands().SetClock([&now] { return now; });
  for (double value : {3.0, 4.0, 5.0}) {
    ASSERT_EQ(undo.Push(f.project, SetEffectParameter(f.seq, f.a, 2000, L"Radius", value, F(11))), zk::kPushApplied);
    now += 50;
  }
  EXPECT_EQ(undo.Commands().Count(), 1u);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_EQ(RadiusOf(f.project, f.seq, f.a, 2000), 0);
}

}  // namespace
}  // namespace mt::project
