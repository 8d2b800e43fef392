#include "project/commands/visual/GradientCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ClipOf;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using Interp = zk::look::GradientStopInterpolation;

// V1: a backdrop clip whose own parameter "Colors" is a black-to-white gradient (colour
// stops at 0 and 100, the first Hold) and whose "Level" is a number; V2 (locked): the
// same backdrop. A video clip on V1 too.
struct Fixture {
  Project project;
  uint64_t seq = 0, backdrop = 0, locked = 0, video = 0;
  uint64_t black = 0, white = 0, opaque = 0;
};

std::vector<EffectParam> BackdropParams() {
  EffectParamDescriptor colors;
  colors.name = L"Colors";
  colors.kind = EffectParamKind::Gradient;
  EffectParam ramp(colors);
  Gradient gradient = MakeValueGradient();
  gradient.colorStops.front().interpolation = Interp::Hold;
  ramp.gradient = gradient;
  EffectParamDescriptor level;
  level.name = L"Level";
  return {ramp, EffectParam(level)};
}

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  const auto backdrop = [](Clip& c) {
    c.kind = ClipKind::Backdrop;
    c.sourceId = 0;
    c.MutableExtras().backdrop.params = BackdropParams();
  };
  b.Video(L"V1").Clip(0, F(10), 0, 10).With(backdrop);
  f.backdrop = b.LastClipId();
  b.Clip(F(10), F(10), 0, 10);
  f.video = b.LastClipId();
  b.Video(L"V2").Clip(0, F(10), 0, 10).With(backdrop);
  f.locked = b.LastClipId();
  b.TrackSettings().locked = true;
  f.seq = AddTestSequence(f.project, b.Build());
  const std::vector<EffectParam> params = BackdropParams();
  const Gradient& g = params.front().gradient;
  const auto order = g.ColorOrder(0);
  f.black = g.colorStops[order.front()].id;
  f.white = g.colorStops[order.back()].id;
  f.opaque = g.opacityStops.empty() ? 0 : g.opacityStops.front().id;
  return f;
}

GradientTarget On(const Fixture& f, uint64_t clip, const wchar_t* parameter = L"Colors") {
  return {f.seq, clip, 0, true, parameter};
}

const Gradient& GradientOf(const Project& p, const Fixture& f) {
  return ClipOf(p, f.seq, f.backdrop)->Extras().backdrop.params.front().gradient;
}

using Case = FixtureCommandCase<Fixture>;

TEST(GradientCommands, Stops) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a stop after a Hold stop holds too and takes the colour there",
           [](const Fixture& f) { return AddGradientStop(On(f, f.backdrop), GradientLane::Color, 900, 50, 0); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { EXPECT_EQ(GradientOf(p, f).colorStops.back().id, 900u); }},
          {"a stop below 0 goes to 0",
           [](const Fixture& f) { return AddGradientStop(On(f, f.backdrop), GradientLane::Opacity, 900, -5, 0); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(GradientOf(p, f).opacityStops.back().offset.Evaluate(0), 0.0);
           }},
          {"an id the other lane has",
           [](const Fixture& f) { return AddGradientStop(On(f, f.backdrop), GradientLane::Opacity, f.black, 50, 0); },
           LawOutcome::Fails},
          {"remove a stop",
           [](const Fixture& f) { return RemoveGradientStop(On(f, f.backdrop), GradientLane::Color, f.white); },
           LawOutcome::Changes},
          {"retype a stop",
           [](const Fixture& f) {
             return SetGradientStopInterpolation(On(f, f.backdrop), GradientLane::Color, f.white, Interp::Smooth);
           },
           LawOutcome::Changes},
          {"retype to what it is",
           [](const Fixture& f) {
             return SetGradientStopInterpolation(On(f, f.backdrop), GradientLane::Color, f.black, Interp::Hold);
           },
           LawOutcome::NothingToDo},
          {"settings",
           [](const Fixture& f) {
             GradientPropertyEdit edit;
             edit.shape = zk::look::GradientShape::Radial;
             edit.reverse = true;
             return SetGradientProperties(On(f, f.backdrop), edit);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(GradientOf(p, f).shape, zk::look::GradientShape::Radial);
             EXPECT_TRUE(GradientOf(p, f).reverse);
           }},
          {"no settings", [](const Fixture& f) { return SetGradientProperties(On(f, f.backdrop), {}); },
           LawOutcome::NothingToDo},
          {"a whole gradient",
           [](const Fixture& f) { return SetGradient(On(f, f.backdrop), MakeFlatGradient(1, 0, 0)); },
           LawOutcome::Changes},
          {"a locked clip", [](const Fixture& f) { return SetGradient(On(f, f.locked), MakeFlatGradient(1, 0, 0)); },
           LawOutcome::Fails},
          {"a video clip", [](const Fixture& f) { return SetGradient(On(f, f.video), MakeFlatGradient(1, 0, 0)); },
           LawOutcome::Fails},
          {"a parameter that is no gradient",
           [](const Fixture& f) { return SetGradient(On(f, f.backdrop, L"Level"), MakeFlatGradient(1, 0, 0)); },
           LawOutcome::Fails},
          {"stop id 0",
           [](const Fixture& f) { return AddGradientStop(On(f, f.backdrop), GradientLane::Color, 0, 5, 0); },
           LawOutcome::Fails},
          {"an effect target without an effect id",
           [](const Fixture& f) {
             GradientTarget target = On(f, f.backdrop);
             target.generated = false;
             return SetGradientProperties(target, {});
           },
           LawOutcome::Fails},
      },
      &MakeFixture);
}

TEST(GradientCommands, StopDetails) {
  Fixture f = MakeFixture();
  ASSERT_TRUE(AddGradientStop(On(f, f.backdrop), GradientLane::Color, 900, 50, 0)->Apply(f.project));
  const GradientColorStop& held = GradientOf(f.project, f).colorStops.back();
  EXPECT_EQ(held.interpolation, Interp::Hold) << "between a Hold stop and the next";
  EXPECT_EQ(held.red.Evaluate(0), 0.0) << "a held black shows black up to the white stop";
  EXPECT_EQ(held.midpoint.Evaluate(0), 50.0);

  ASSERT_TRUE(
      SetGradientStopInterpolation(On(f, f.backdrop), GradientLane::Color, f.black, Interp::Smooth)->Apply(f.project));
  ASSERT_TRUE(AddGradientStop(On(f, f.backdrop), GradientLane::Color, 901, 25, 0)->Apply(f.project));
  EXPECT_EQ(GradientOf(f.project, f).colorStops.back().interpolation, Interp::Linear) << "after a Smooth stop";

  // A lane takes sixteen stops, not seventeen; the other lane still takes one.
  for (uint64_t id = 902; GradientOf(f.project, f).colorStops.size() < kMaxGradientStops; ++id) {
    ASSERT_TRUE(AddGradientStop(On(f, f.backdrop), GradientLane::Color, id, 60, 0)->Apply(f.project));
  }
  EXPECT_FALSE(AddGradientStop(On(f, f.backdrop), GradientLane::Color, 990, 70, 0)->Apply(f.project));
  EXPECT_TRUE(AddGradientStop(On(f, f.backdrop), GradientLane::Opacity, 991, 70, 0)->Apply(f.project));

  Gradient twice = MakeFlatGradient(1, 1, 1);
  ASSERT_FALSE(twice.colorStops.empty());
  GradientOpacityStop clash;
  clash.id = twice.colorStops.front().id;
  twice.opacityStops = {clash};
  EXPECT_EQ(SetGradient(On(f, f.backdrop), twice), nullptr) << "two stops share an id";
  Gradient noOpacity = MakeFlatGradient(1, 1, 1);
  noOpacity.opacityStops.clear();
  EXPECT_NE(SetGradient(On(f, f.backdrop), noOpacity), nullptr);
}

TEST(GradientCommands, TheOnlyStopStays) {
  Fixture f = MakeFixture();
  ASSERT_TRUE(RemoveGradientStop(On(f, f.backdrop), GradientLane::Color, f.white)->Apply(f.project));
  EXPECT_FALSE(RemoveGradientStop(On(f, f.backdrop), GradientLane::Color, f.black)->Apply(f.project));
}

}  // namespace
}  // namespace mt::project::commands
