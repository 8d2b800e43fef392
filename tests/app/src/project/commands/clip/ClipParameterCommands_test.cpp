#include "project/commands/clip/ClipParameterCommands.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/ClipParameterTesting.h"
#include "support/RefusalTesting.h"

namespace mt::project::commands {
namespace {

using testing::ClipParameterFixture;
using testing::F;
using testing::FixtureClip;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using Case = FixtureCommandCase<ClipParameterFixture>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const Clip& ClipIn(const ClipParameterFixture& f, const Project& p, uint64_t id) {
  return FixtureClip(p, f, id);
}

// A clip whose opacity has keys 0 at 0 and 100 at 10 frames, for writes between keys.
ClipParameterFixture AnimatedOpacityFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Clip* clip = f.project.FindSequence(f.sequenceId)->FindClip(f.video);
  clip->opacity.SetKey(0, 0.0, zk::Interpolation::Linear);
  clip->opacity.SetKey(F(10), 100.0, zk::Interpolation::Bezier);
  return f;
}

// Position X keys at 0 and 4 frames with path keys on them.
ClipParameterFixture PathFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Clip* clip = f.project.FindSequence(f.sequenceId)->FindClip(f.video);
  clip->motion.positionX.SetKey(0, 100.0, zk::Interpolation::Linear);
  clip->motion.positionX.SetKey(F(4), 200.0, zk::Interpolation::Linear);
  SpatialPositionKey first;
  SpatialPositionKey second;
  second.time = F(4);
  clip->motion.positionSpatial = {first, second};
  return f;
}

TEST(SetParameter, OneClip) {
  const std::vector<Case> cases = {
      {"opacity on a video clip",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Opacity, 40, 0); }, LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity, zk::ConstantCurve(40));
         EXPECT_EQ(ClipIn(f, p, f.video).motion.anchorX.constant, 960.0) << "opacity does not settle the pivot";
       }},
      {"the present constant is nothing to do",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Opacity, 100, 0); },
       LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo,
       [](const auto& f) { return SequenceRef(f.sequenceId); }},
      {"volume on a video clip fails",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Volume, -6, 0); }, LawOutcome::Fails,
       nullptr, RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.video); }},
      {"a clip on a locked track fails",
       [](const auto& f) { return SetParameter(f.sequenceId, f.lockedVideo, ParamId::Opacity, 10, 0); },
       LawOutcome::Fails, nullptr},
      {"a missing clip fails", [](const auto& f) { return SetParameter(f.sequenceId, 4242, ParamId::Opacity, 10, 0); },
       LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, [](const auto&) { return ClipRef(4242); }},
      {"a huge value is stored as given",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Rotation, 1e300, 0); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).motion.rotation.constant, 1e300); }},
      {"NaN is refused", [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Opacity, kNaN, 0); },
       LawOutcome::Fails, nullptr},
      {"infinity is refused",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Scale, -kInf, 0); }, LawOutcome::Fails,
       nullptr},
      {"position on a big video settles its pivot in the same step",
       [](const auto& f) { return SetParameter(f.sequenceId, f.bigVideo, ParamId::PositionX, 500, F(12)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Clip& clip = ClipIn(f, p, f.bigVideo);
         EXPECT_EQ(clip.motion.positionX.constant, 500.0);
         EXPECT_EQ(clip.motion.anchorX.constant, 1920.0);
         EXPECT_EQ(clip.motion.anchorY.constant, 1080.0);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
  EXPECT_EQ(SetParameter(1, 2, ParamId::Opacity, 1, 0)->Label(), L"Set Opacity");
}

TEST(SetParameter, WritesTheKeyAtTheClipTimeOfAnAnimatedCurve) {
  const std::vector<Case> cases = {
      {"between keys inserts a linear key",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Opacity, 70, F(15)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Curve& c = ClipIn(f, p, f.video).opacity;
         ASSERT_EQ(c.keys.size(), 3u);
         const zk::Keyframe* key = c.KeyAt(F(5));
         ASSERT_NE(key, nullptr) << "sequence time 15 is clip time 5";
         EXPECT_EQ(key->value, 70.0);
         EXPECT_EQ(key->interpolation, zk::Interpolation::Linear);
       }},
      {"on a key keeps its interpolation",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::Opacity, 50, F(20)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Keyframe* key = ClipIn(f, p, f.video).opacity.KeyAt(F(10));
         ASSERT_NE(key, nullptr);
         EXPECT_EQ(key->value, 50.0);
         EXPECT_EQ(key->interpolation, zk::Interpolation::Bezier);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedOpacityFixture);
}

TEST(SetParameter, PositionKeepsThePathOnTheKeys) {
  // Writing between the keys adds a position key; writing on a key keeps the path keys.
  const std::vector<Case> cases = {
      {"a value on a key",
       [](const auto& f) { return SetParameter(f.sequenceId, f.video, ParamId::PositionX, 300, F(14)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         ASSERT_EQ(m.positionSpatial.size(), 2u);
         EXPECT_EQ(m.positionSpatial[1].time, F(4));
         EXPECT_EQ(m.positionX.KeyAt(F(4))->value, 300.0);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &PathFixture);
}

TEST(SetParameter, SeveralClips) {
  const std::vector<Case> cases = {
      {"volume changes only the audio clip",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.video, f.audio}, ParamId::Volume, -6, 0);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.audio).audio.gainDb.constant, -6.0); }},
      {"each clip at its own clip time",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.video, f.title}, ParamId::Rotation, 45, F(12));
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).motion.rotation.constant, 45.0);
         EXPECT_EQ(ClipIn(f, p, f.title).motion.rotation.constant, 45.0);
       }},
      {"a parameter no listed clip carries is an error",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.video, f.title}, ParamId::Pan, 0.5, 0);
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.video); }},
      {"an unreachable clip fails when nothing changed",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.lockedVideo, f.video}, ParamId::Opacity, 100, 0);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const auto& f) { return TrackRef(f.lockedVideoTrack); }},
      {"an unreachable clip is passed over when another changed",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.lockedVideo, f.video}, ParamId::Opacity, 30, 0);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.lockedVideo).opacity.constant, 100.0); }},
      {"values already there are nothing to do",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.video, f.title}, ParamId::Opacity, 100, 0);
       },
       LawOutcome::NothingToDo, nullptr},
      {"an empty list gives no command",
       [](const auto& f) { return SetParameter(f.sequenceId, std::vector<uint64_t>{}, ParamId::Opacity, 1, 0); },
       LawOutcome::Fails, nullptr},
      {"NaN gives no command",
       [](const auto& f) {
         return SetParameter(f.sequenceId, std::vector<uint64_t>{f.video}, ParamId::Opacity, kNaN, 0);
       },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
  const ClipParameterFixture f = testing::MakeClipParameterFixture();
  testing::ExpectRefusal(testing::RefusalOfCall(f.project,
                                                [&](Refusal* why) {
                                                  return SetParameter(f.sequenceId, std::vector<uint64_t>{f.video},
                                                                      ParamId::Opacity, kInf, 0, why);
                                                }),
                         RefusalCode::InvalidValue);
}

TEST(AttributeSetters, StoreOnTheKindsThatCarryThem) {
  const zk::Color red{1, 0, 0, 1};
  const std::vector<Case> cases = {
      {"blend mode on a title and an audio clip",
       [](const auto& f) {
         return SetBlendMode(f.sequenceId, {f.title, f.audio}, BlendMode::Multiply);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.title).blendMode, BlendMode::Multiply);
         EXPECT_EQ(ClipIn(f, p, f.audio).blendMode, BlendMode::Multiply);
       }},
      {"blend mode already there",
       [](const auto& f) { return SetBlendMode(f.sequenceId, {f.video}, BlendMode::Normal); }, LawOutcome::NothingToDo,
       nullptr},
      {"scale mode on a title is nothing to do",
       [](const auto& f) { return SetScaleMode(f.sequenceId, {f.title}, ScaleMode::AspectFit); },
       LawOutcome::NothingToDo, nullptr},
      {"scale mode on a video clip",
       [](const auto& f) {
         return SetScaleMode(f.sequenceId, {f.title, f.video}, ScaleMode::AspectFill);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).motion.scaleMode, ScaleMode::AspectFill);
       }},
      {"scale filter on a locked clip is nothing to do",
       [](const auto& f) { return SetScaleFilter(f.sequenceId, {f.lockedVideo}, ScaleFilter::Sharp); },
       LawOutcome::NothingToDo, nullptr},
      {"scale filter", [](const auto& f) { return SetScaleFilter(f.sequenceId, {f.video}, ScaleFilter::Sharp); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).motion.scaleFilter, ScaleFilter::Sharp);
       }},
      {"background",
       [red](const auto& f) {
         return SetClipBackground(f.sequenceId, {f.video, f.title}, red);
       },
       LawOutcome::Changes,
       [red](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).motion.background, red);
         EXPECT_EQ(ClipIn(f, p, f.title).motion.background, zk::Color{}) << "titles carry no background";
       }},
      {"a NaN background gives no command",
       [](const auto& f) {
         return SetClipBackground(f.sequenceId, {f.video}, zk::Color{float(kNaN), 0, 0, 1});
       },
       LawOutcome::Fails, nullptr},
      {"blank colour on a video clip is nothing to do",
       [red](const auto& f) { return SetBlankColor(f.sequenceId, {f.video}, red); }, LawOutcome::NothingToDo, nullptr},
      {"blank colour on a visualization",
       [red](const auto& f) {
         return SetBlankColor(f.sequenceId, {f.visualization, f.blank}, red);
       },
       LawOutcome::Changes,
       [red](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.visualization).Extras().blankColor, red);
         EXPECT_EQ(ClipIn(f, p, f.blank).Extras().blankColor, red);
       }},
      {"an empty list gives no command", [](const auto& f) { return SetBlendMode(f.sequenceId, {}, BlendMode::Add); },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
}

ClipParameterFixture AnimatedScaleFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Clip* clip = f.project.FindSequence(f.sequenceId)->FindClip(f.video);
  clip->motion.scale.SetKey(0, 50.0, zk::Interpolation::Linear);
  clip->motion.scale.SetKey(F(10), 150.0, zk::Interpolation::Linear);
  return f;
}

TEST(SetUniformScale, UnlinkingKeepsTheWidth) {
  const std::vector<Case> cases = {
      {"unlinking takes the scale at the time",
       [](const auto& f) { return SetUniformScale(f.sequenceId, {f.video}, false, F(15)); }, LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         EXPECT_FALSE(m.uniformScale);
         EXPECT_EQ(m.scaleWidth.constant, 100.0) << "halfway from 50 to 150";
       }},
      {"linking an already linked clip",
       [](const auto& f) { return SetUniformScale(f.sequenceId, {f.video}, true, 0); }, LawOutcome::NothingToDo,
       nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedScaleFixture);
  EXPECT_EQ(SetUniformScale(1, {2}, true, 0)->Label(), L"Link Scale");
  EXPECT_EQ(SetUniformScale(1, {2}, false, 0)->Label(), L"Unlink Scale");
}

template <typename Fill>
UvTransformEdit Uv(Fill fill) {
  UvTransformEdit edit;
  fill(edit);
  return edit;
}

TEST(SetUvTransform, WritesOnlyThePresentFields) {
  const std::vector<Case> cases = {
      {"tile U alone",
       [](const auto& f) {
         return SetUvTransform(f.sequenceId, {f.video}, Uv([](UvTransformEdit& e) { e.tileU = 3.0; }), 0);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         UvTransform expected;
         expected.tileU = zk::ConstantCurve(3.0);
         EXPECT_EQ(ClipIn(f, p, f.video).motion.uv, expected);
       }},
      {"enabled and wrap",
       [](const auto& f) {
         return SetUvTransform(f.sequenceId, {f.audio}, Uv([](UvTransformEdit& e) {
                                 e.enabled = true;
                                 e.wrap = UvWrap::Mirror;
                               }),
                               0);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_TRUE(ClipIn(f, p, f.audio).motion.uv.enabled);
         EXPECT_EQ(ClipIn(f, p, f.audio).motion.uv.wrap, UvWrap::Mirror);
       }},
      {"values already there",
       [](const auto& f) {
         return SetUvTransform(f.sequenceId, {f.video}, Uv([](UvTransformEdit& e) { e.tileV = 1.0; }), 0);
       },
       LawOutcome::NothingToDo, nullptr},
      {"no field gives no command",
       [](const auto& f) { return SetUvTransform(f.sequenceId, {f.video}, UvTransformEdit{}, 0); }, LawOutcome::Fails,
       nullptr},
      {"NaN gives no command",
       [](const auto& f) {
         return SetUvTransform(f.sequenceId, {f.video}, Uv([](UvTransformEdit& e) { e.rotation = kNaN; }), 0);
       },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
}

}  // namespace
}  // namespace mt::project::commands
