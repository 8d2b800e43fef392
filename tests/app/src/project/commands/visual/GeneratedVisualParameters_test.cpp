#include "project/commands/visual/GeneratedVisualParameters.h"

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

// V1: a backdrop clip at frame 10 whose own "Level" runs 0 ... 10 (default 2, now 4), and
// a video clip; V2 (locked): the same backdrop.
struct Fixture {
  Project project;
  uint64_t seq = 0, backdrop = 0, video = 0, locked = 0;
};

std::vector<EffectParam> Params() {
  EffectParamDescriptor level;
  level.name = L"Level";
  level.minimum = 0;
  level.maximum = 10;
  level.defaultValue = 2;
  EffectParam param(level);
  param.value = zk::ConstantCurve(4);
  return {param};
}

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  const auto backdrop = [](Clip& c) {
    c.kind = ClipKind::Backdrop;
    c.MutableExtras().backdrop.params = Params();
  };
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(10), F(20), 0, 10).With(backdrop);
  f.backdrop = b.LastClipId();
  b.Clip(F(30), F(10), 0, 10);
  f.video = b.LastClipId();
  b.Video(L"V2").Clip(0, F(10), 0, 10).With(backdrop);
  f.locked = b.LastClipId();
  b.TrackSettings().locked = true;
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

const zk::Curve& LevelOf(const Project& p, const Fixture& f) {
  return ClipOf(p, f.seq, f.backdrop)->Extras().backdrop.params.front().value;
}

// The fixture with "Level" keyed at clip times 0 (value 1) and frame 5 (value 3).
Fixture MakeKeyed() {
  Fixture f = MakeFixture();
  zk::Curve& level = f.project.FindSequence(f.seq)->FindClip(f.backdrop)->MutableExtras().backdrop.params[0].value;
  level.SetKey(0, 1, zk::Interpolation::Linear);
  level.SetKey(F(5), 3, zk::Interpolation::Linear);
  return f;
}

using Case = FixtureCommandCase<Fixture>;

TEST(GeneratedVisualParameters, Values) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a value past the range is stored at its end",
           [](const Fixture& f) { return SetGeneratedVisualParameter(f.seq, f.backdrop, L"Level", 12, F(12)); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(LevelOf(p, f).constant, 10); }},
          {"several values",
           [](const Fixture& f) {
             return SetGeneratedVisualParameters(f.seq, f.backdrop, {{L"Level", 7}}, F(12), L"drag", L"");
           },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(LevelOf(p, f).constant, 7); }},
          {"one path that does not resolve fails them all",
           [](const Fixture& f) {
             return SetGeneratedVisualParameters(f.seq, f.backdrop, {{L"Level", 7}, {L"Nope", 1}}, 0, L"drag", L"");
           },
           LawOutcome::Fails},
          {"a video clip", [](const Fixture& f) { return SetGeneratedVisualParameter(f.seq, f.video, L"Level", 1, 0); },
           LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing,
           [](const Fixture& f) { return ClipRef(f.video); }},
          {"a locked clip",
           [](const Fixture& f) { return SetGeneratedVisualParameter(f.seq, f.locked, L"Level", 1, 0); },
           LawOutcome::Fails},
          {"animating an unanimated value",
           [](const Fixture& f) {
             return SetGeneratedVisualParameterAnimated(f.seq, f.backdrop, L"Level", true, F(12));
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             ASSERT_EQ(LevelOf(p, f).keys.size(), 1u);
             EXPECT_EQ(LevelOf(p, f).keys[0].time, F(2)) << "curve time is clip-local";
           }},
          {"stilling a still value",
           [](const Fixture& f) { return SetGeneratedVisualParameterAnimated(f.seq, f.backdrop, L"Level", false, 0); },
           LawOutcome::NothingToDo},
          {"a keyframe on an unanimated value",
           [](const Fixture& f) { return SetGeneratedVisualParameterKeyframeAt(f.seq, f.backdrop, L"Level", 0, true); },
           LawOutcome::NothingToDo},
          {"reset", [](const Fixture& f) { return ResetGeneratedVisualParameter(f.seq, f.backdrop, L"Level"); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(LevelOf(p, f).constant, 2); }},
          {"a whole curve",
           [](const Fixture& f) {
             return SetGeneratedVisualParameterCurve(f.seq, f.backdrop, L"Level", zk::ConstantCurve(6), L"");
           },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(LevelOf(p, f).constant, 6); }},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a keyframe between two",
           [](const Fixture& f) {
             return SetGeneratedVisualParameterKeyframeAt(f.seq, f.backdrop, L"Level", F(10) + F(2), true);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             ASSERT_EQ(LevelOf(p, f).keys.size(), 3u);
             EXPECT_DOUBLE_EQ(LevelOf(p, f).KeyAt(F(2))->value, 1.8);
           }},
          {"deleting the key at its exact time",
           [](const Fixture& f) {
             return SetGeneratedVisualParameterKeyframeAt(f.seq, f.backdrop, L"Level", F(10), false);
           },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(LevelOf(p, f).keys.size(), 1u); }},
          {"no key there",
           [](const Fixture& f) {
             return SetGeneratedVisualParameterKeyframeAt(f.seq, f.backdrop, L"Level", F(11), false);
           },
           LawOutcome::NothingToDo},
      },
      &MakeKeyed);
  EXPECT_EQ(SetGeneratedVisualParameters(1, 2, {{L"Speed", 1}, {L"Level", 2}}, 0, L"k", L"")->Label(), L"Set Speed");
  EXPECT_EQ(SetGeneratedVisualParameters(1, 2, {}, 0, L"k", L""), nullptr);
  EXPECT_EQ(ResetGeneratedVisualParameter(1, 2, L"Colors/Color Stop 3/Red")->Label(), L"Reset Colors/Color Stop 3/Red");
  EXPECT_EQ(SetGeneratedVisualParameterCurve(1, 2, L"Level", {}, L"")->Label(), L"Adjust Level Keyframes");
}

}  // namespace
}  // namespace mt::project::commands
