#include "project/commands/clip/ParameterCurves.h"

#include <gtest/gtest.h>

#include <functional>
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
constexpr int64_t kMinTick = std::numeric_limits<int64_t>::min();
constexpr int64_t kSecond = F(25);

const Clip& ClipIn(const ClipParameterFixture& f, const Project& p, uint64_t id) {
  return FixtureClip(p, f, id);
}

Clip& Edit(ClipParameterFixture& f, uint64_t clipId) {
  return *f.project.FindSequence(f.sequenceId)->FindClip(clipId);
}

zk::Curve Keys(std::vector<std::pair<int64_t, double>> keys) {
  zk::Curve c;
  for (const auto& [time, value] : keys) c.SetKey(time, value, zk::Interpolation::Linear);
  return c;
}

ObjectRef Video(const ClipParameterFixture& f) {
  return ClipRef(f.video);
}
ObjectRef LockedTrack(const ClipParameterFixture& f) {
  return TrackRef(f.lockedVideoTrack);
}
ObjectRef Missing(const ClipParameterFixture&) {
  return ClipRef(4242);
}

// The video clip's opacity runs 0 at clip time 0 to 100 at 8 frames (linear, then a
// Bezier last key at 8 frames), and the big video's scale is animated with keys of 100
// at 0 and 10 frames.
ClipParameterFixture AnimatedFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Clip& video = Edit(f, f.video);
  video.opacity.SetKey(0, 0.0, zk::Interpolation::Linear);
  video.opacity.SetKey(F(8), 100.0, zk::Interpolation::Bezier);
  Edit(f, f.bigVideo).motion.scale = Keys({{0, 100.0}, {F(10), 100.0}});
  Edit(f, f.lockedVideo).opacity = Keys({{0, 10.0}, {F(5), 20.0}});
  return f;
}

// Position X keys at 0 and 4 frames on the video clip, with path keys on them.
ClipParameterFixture PathFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Motion& m = Edit(f, f.video).motion;
  m.positionX = Keys({{0, 100.0}, {F(4), 200.0}});
  SpatialPositionKey first;
  SpatialPositionKey second;
  second.time = F(4);
  m.positionSpatial = {first, second};
  return f;
}

// The video clip's opacity has a single key of 30 at its last tick.
ClipParameterFixture LastTickKeyFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Edit(f, f.video).opacity = Keys({{F(10) - 1, 30.0}});
  return f;
}

TEST(SetParameterCurve, ReplacesTheCurve) {
  const std::vector<Case> cases = {
      {"keys at the clip's first and last tick",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, ParamId::Rotation, Keys({{0, 10}, {F(10) - 1, 90}}), L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).motion.rotation, Keys({{0, 10}, {F(10) - 1, 90}}));
       }},
      {"keys outside the clip are kept",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, ParamId::Opacity, Keys({{-F(5), 0}, {F(50), 100}}), L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity, Keys({{-F(5), 0}, {F(50), 100}}));
       }},
      {"a huge value is stored as given",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, ParamId::Opacity, zk::ConstantCurve(1e300), L"x");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).opacity.constant, 1e300); }},
      {"a transform curve settles the big video's pivot",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.bigVideo, ParamId::Rotation, zk::ConstantCurve(45), L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.bigVideo).motion.anchorX.constant, 1920.0);
         EXPECT_EQ(ClipIn(f, p, f.bigVideo).motion.rotation.constant, 45.0);
       }},
      {"an equal curve is nothing to do and leaves the pivot",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.bigVideo, ParamId::Rotation, zk::ConstantCurve(0), L"");
       },
       LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo,
       [](const auto& f) { return SequenceRef(f.sequenceId); }},
      {"volume on a video clip fails",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, ParamId::Volume, zk::ConstantCurve(-6), L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, Video},
      {"a clip on a locked track fails",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.lockedVideo, ParamId::Opacity, zk::ConstantCurve(5), L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"a missing clip fails",
       [](const auto& f) { return SetParameterCurve(f.sequenceId, 4242, ParamId::Opacity, zk::ConstantCurve(5), L""); },
       LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, Missing},
      {"a parameter outside the table fails",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, static_cast<ParamId>(21), zk::ConstantCurve(5), L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, Video},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
}

TEST(SetParameterCurve, Labels) {
  EXPECT_EQ(SetParameterCurve(1, 2, ParamId::Rotation, {}, L"")->Label(), L"Adjust Rotation");
  EXPECT_EQ(SetParameterCurve(1, 2, ParamId::Rotation, {}, L"Move Keys")->Label(), L"Move Keys");
}

TEST(SetParameterCurve, RefusesCurvesTheModelCannotHold) {
  zk::Curve unsorted = Keys({{0, 1}, {F(2), 2}});
  std::swap(unsorted.keys[0], unsorted.keys[1]);
  zk::Curve twoAtOneTime = Keys({{0, 1}});
  twoAtOneTime.keys.push_back(twoAtOneTime.keys[0]);
  zk::Curve nanHandle = Keys({{0, 1}, {F(2), 2}});
  nanHandle.keys[1].inHandleX = kNaN;
  const struct {
    const char* name;
    zk::Curve curve;
  } rows[] = {
      {"a NaN constant", zk::ConstantCurve(kNaN)},
      {"an infinite key value", Keys({{0, std::numeric_limits<double>::infinity()}})},
      {"a NaN handle", nanHandle},
      {"keys out of order", unsorted},
      {"two keys at one time", twoAtOneTime},
  };
  const ClipParameterFixture f = testing::MakeClipParameterFixture();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ExpectRefusal(testing::RefusalOfCall(f.project,
                                                  [&](Refusal* why) {
                                                    return SetParameterCurve(f.sequenceId, f.video, ParamId::Opacity,
                                                                             row.curve, L"", why);
                                                  }),
                           RefusalCode::InvalidValue, ClipRef(f.video));
    EXPECT_EQ(SetParameterCurves(f.sequenceId, f.video, {{ParamId::Opacity, row.curve}}, L"Edit"), nullptr);
    EXPECT_EQ(SetParameterCurves(f.sequenceId, {f.video}, {{ParamId::Opacity, row.curve}}, 0, L""), nullptr);
  }
}

TEST(SetParameterCurve, PositionKeepsThePathOnTheKeys) {
  const std::vector<Case> cases = {
      {"a moved key takes its path key along",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, ParamId::PositionX, Keys({{0, 100}, {F(6), 200}}), L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         ASSERT_EQ(m.positionSpatial.size(), 2u);
         EXPECT_EQ(m.positionSpatial[1].time, F(6));
       }},
      {"a removed key drops its path key",
       [](const auto& f) {
         return SetParameterCurve(f.sequenceId, f.video, ParamId::PositionX, Keys({{0, 100}}), L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         ASSERT_EQ(m.positionSpatial.size(), 1u);
         EXPECT_EQ(m.positionSpatial[0].time, 0);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &PathFixture);
}

TEST(SetParameterCurves, OneClip) {
  const std::vector<Case> cases = {
      {"opacity and rotation in one step",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, f.video,
                                   {{ParamId::Opacity, zk::ConstantCurve(40)}, {ParamId::Rotation, Keys({{0, 5}})}},
                                   L"Edit Graph");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity, zk::ConstantCurve(40));
         EXPECT_EQ(ClipIn(f, p, f.video).motion.rotation, Keys({{0, 5}}));
       }},
      {"a parameter the clip lacks fails and writes neither curve",
       [](const auto& f) {
         return SetParameterCurves(
             f.sequenceId, f.video,
             {{ParamId::Opacity, zk::ConstantCurve(40)}, {ParamId::Volume, zk::ConstantCurve(-3)}}, L"Edit Graph");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, Video},
      {"curves already there are nothing to do",
       [](const auto& f) {
         return SetParameterCurves(
             f.sequenceId, f.bigVideo,
             {{ParamId::Opacity, zk::ConstantCurve(100)}, {ParamId::Scale, zk::ConstantCurve(100)}}, L"Edit Graph");
       },
       LawOutcome::NothingToDo},
      {"only the differing curves count for the pivot",
       [](const auto& f) {
         return SetParameterCurves(
             f.sequenceId, f.bigVideo,
             {{ParamId::Opacity, zk::ConstantCurve(50)}, {ParamId::Scale, zk::ConstantCurve(100)}}, L"Edit Graph");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.bigVideo).motion.anchorX.constant, 960.0) << "an unchanged scale moved the pivot";
       }},
      {"a clip on a locked track fails",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, f.lockedVideo, {{ParamId::Opacity, zk::ConstantCurve(1)}}, L"Edit");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"the same parameter twice gives no command",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, f.video,
                                   {{ParamId::Opacity, zk::ConstantCurve(1)}, {ParamId::Opacity, zk::ConstantCurve(2)}},
                                   L"Edit");
       },
       LawOutcome::Fails},
      {"an empty list gives no command",
       [](const auto& f) { return SetParameterCurves(f.sequenceId, f.video, {}, L"Edit"); }, LawOutcome::Fails},
      {"an empty label gives no command",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, f.video, {{ParamId::Opacity, zk::ConstantCurve(1)}}, L"");
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
}

TEST(SetParameterCurves, BothPositionCurvesReconcileThePathOnce) {
  const std::vector<Case> cases = {
      {"X and Y keys move together",
       [](const auto& f) {
         return SetParameterCurves(
             f.sequenceId, f.video,
             {{ParamId::PositionX, Keys({{0, 100}, {F(6), 200}})}, {ParamId::PositionY, Keys({{0, 50}, {F(6), 80}})}},
             L"Move Path");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         ASSERT_EQ(m.positionSpatial.size(), 2u);
         EXPECT_EQ(m.positionSpatial[0].time, 0);
         EXPECT_EQ(m.positionSpatial[1].time, F(6));
       }},
  };
  testing::ExpectCommandLawForEach(cases, &PathFixture);
}

// The lead is the video clip [10, 20) with a scale of 50 at 0 and 100 at one second; the
// time lies half a second into it.
std::vector<ParameterCurveChange> LeadScale() {
  return {{ParamId::Scale, Keys({{0, 50}, {kSecond, 100}})}};
}
constexpr int64_t kHalfIntoLead = F(10) + kSecond / 2;

TEST(SetParameterCurves, CopiesTheLeadsValueOntoOtherClips) {
  const std::vector<Case> cases = {
      {"the lead takes the keys, an unanimated follower the value",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {f.video, f.title}, LeadScale(), kHalfIntoLead, L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).motion.scale, LeadScale()[0].curve);
         EXPECT_EQ(ClipIn(f, p, f.title).motion.scale, zk::ConstantCurve(75));
       }},
      {"an animated follower gets a key at its own clip time",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {f.video, f.bigVideo}, LeadScale(), kHalfIntoLead, L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Curve& scale = ClipIn(f, p, f.bigVideo).motion.scale;
         ASSERT_EQ(scale.keys.size(), 3u);
         const zk::Keyframe* key = scale.KeyAt(kSecond / 2);
         ASSERT_NE(key, nullptr);
         EXPECT_EQ(key->value, 75.0);
         EXPECT_EQ(key->interpolation, zk::Interpolation::Linear);
       }},
      {"clips without the parameter are passed over",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {f.video, f.audio}, LeadScale(), kHalfIntoLead, L"");
       },
       LawOutcome::Changes},
      {"a lead on a locked track still gives its value to the others",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {f.lockedVideo, f.title}, LeadScale(), kHalfIntoLead, L"");
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.lockedVideo).motion.scale, zk::ConstantCurve(100));
         EXPECT_EQ(ClipIn(f, p, f.title).motion.scale, zk::ConstantCurve(75));
       }},
      {"a lead the sequence does not hold fails even when the others are there",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {4242, f.title}, LeadScale(), kHalfIntoLead, L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, Missing},
      {"only unreachable clips fail",
       [](const auto& f) { return SetParameterCurves(f.sequenceId, {f.lockedVideo}, LeadScale(), kHalfIntoLead, L""); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"values already there are nothing to do",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {f.video, f.title}, {{ParamId::Scale, zk::ConstantCurve(100)}},
                                   kHalfIntoLead, L"");
       },
       LawOutcome::NothingToDo},
      {"a time whose lead time leaves the tick range fails",
       [](const auto& f) {
         return SetParameterCurves(f.sequenceId, {f.video, f.title}, LeadScale(), kMinTick, L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, Video},
      {"an empty clip list gives no command",
       [](const auto& f) { return SetParameterCurves(f.sequenceId, std::vector<uint64_t>{}, LeadScale(), 0, L""); },
       LawOutcome::Fails},
      {"an empty change list gives no command",
       [](const auto& f) { return SetParameterCurves(f.sequenceId, {f.video}, {}, 0, L""); }, LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedFixture);
  EXPECT_EQ(SetParameterCurves(1, {2}, LeadScale(), 0, L"")->Label(), L"Adjust Motion");
  EXPECT_EQ(SetParameterCurves(1, {2}, LeadScale(), 0, L"Paste Motion")->Label(), L"Paste Motion");
}

TEST(SetPositionPath, ReplacesCurvesAndPathTogether) {
  const auto path = [](const ClipParameterFixture& f, uint64_t clipId, double tangent) {
    SpatialPositionKey a;
    a.interpolation = SpatialInterpolation::Bezier;
    a.outTangentX = tangent;
    SpatialPositionKey b;
    b.time = F(5);
    return SetPositionPath(f.sequenceId, clipId, Keys({{0, 100}, {F(5), 300}}), zk::ConstantCurve(540), {a, b},
                           L"Edit Path");
  };
  const std::vector<Case> cases = {
      {"a new path on the video", [path](const auto& f) { return path(f, f.video, 40); }, LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         EXPECT_EQ(m.positionX, Keys({{0, 100}, {F(5), 300}}));
         ASSERT_EQ(m.positionSpatial.size(), 2u);
         EXPECT_EQ(m.positionSpatial[0].outTangentX, 40.0);
       }},
      {"the big video's pivot is settled first", [path](const auto& f) { return path(f, f.bigVideo, 40); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.bigVideo).motion.anchorY.constant, 1080.0); }},
      {"the present path is nothing to do",
       [](const auto& f) {
         return SetPositionPath(f.sequenceId, f.bigVideo, zk::ConstantCurve(960), zk::ConstantCurve(540), {}, L"Edit");
       },
       LawOutcome::NothingToDo},
      {"an audio clip has no path", [path](const auto& f) { return path(f, f.audio, 40); }, LawOutcome::Fails, nullptr,
       RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.audio); }},
      {"a locked clip fails", [path](const auto& f) { return path(f, f.lockedVideo, 40); }, LawOutcome::Fails, nullptr,
       RefusalCode::TrackLocked, LockedTrack},
      {"a NaN tangent gives no command", [path](const auto& f) { return path(f, f.video, kNaN); }, LawOutcome::Fails},
      {"a path key off the position keys gives no command",
       [](const auto& f) {
         SpatialPositionKey stray;
         stray.time = F(3);
         return SetPositionPath(f.sequenceId, f.video, Keys({{0, 100}}), zk::ConstantCurve(540), {stray}, L"Edit");
       },
       LawOutcome::Fails},
      {"an empty label gives no command",
       [](const auto& f) {
         return SetPositionPath(f.sequenceId, f.video, zk::ConstantCurve(1), zk::ConstantCurve(2), {}, L"");
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
}

TEST(SetParameterAnimated, OneClip) {
  const std::vector<Case> cases = {
      {"off between two linear keys keeps the value there",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.video, ParamId::Opacity, false, F(14)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).opacity, zk::ConstantCurve(50)); }},
      {"on for an unanimated curve puts one linear key at the clip time",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.title, ParamId::Opacity, true, F(34)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Curve& c = ClipIn(f, p, f.title).opacity;
         ASSERT_EQ(c.keys.size(), 1u);
         EXPECT_EQ(c.keys[0].time, F(4));
         EXPECT_EQ(c.keys[0].value, 100.0);
         EXPECT_EQ(c.keys[0].interpolation, zk::Interpolation::Linear);
       }},
      {"on at a time before the clip keeps the negative clip time",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.title, ParamId::Opacity, true, 0); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_NE(ClipIn(f, p, f.title).opacity.KeyAt(-F(30)), nullptr); }},
      {"already animated is nothing to do",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.video, ParamId::Opacity, true, F(14)); },
       LawOutcome::NothingToDo},
      {"pan on a video clip fails",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.video, ParamId::Pan, true, F(14)); },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, Video},
      {"a locked clip fails",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.lockedVideo, ParamId::Opacity, false, F(14)); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"a missing clip fails",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, 4242, ParamId::Opacity, false, F(14)); },
       LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, Missing},
      {"a time whose clip time leaves the tick range fails",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.title, ParamId::Opacity, true, kMinTick); },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, [](const auto& f) { return ClipRef(f.title); }},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedFixture);
  EXPECT_EQ(SetParameterAnimated(1, 2, ParamId::Opacity, true, 0)->Label(), L"Enable Animation");
  EXPECT_EQ(SetParameterAnimated(1, 2, ParamId::Opacity, false, 0)->Label(), L"Disable Animation");
}

TEST(SetParameterAnimated, SettlesAnUntouchedPivot) {
  const std::vector<Case> cases = {
      {"rotation on settles the big video's pivot",
       [](const auto& f) { return SetParameterAnimated(f.sequenceId, f.bigVideo, ParamId::Rotation, true, F(10)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.bigVideo).motion.anchorX.constant, 1920.0); }},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
}

TEST(SetParameterAnimated, OffThenOnRestoresOneKeyAtTheValue) {
  ClipParameterFixture f = AnimatedFixture();
  ASSERT_TRUE(SetParameterAnimated(f.sequenceId, f.video, ParamId::Opacity, false, F(14))->Apply(f.project));
  ASSERT_TRUE(SetParameterAnimated(f.sequenceId, f.video, ParamId::Opacity, true, F(14))->Apply(f.project));
  EXPECT_EQ(ClipIn(f, f.project, f.video).opacity, Keys({{F(4), 50}}));
}

TEST(SetParameterAnimated, SeveralClips) {
  const std::vector<Case> cases = {
      {"clips already animated or without the curve are passed over",
       [](const auto& f) {
         return SetParameterAnimated(f.sequenceId, {f.video, f.audio, f.title}, ParamId::Opacity, true, F(35));
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity.keys.size(), 2u);
         EXPECT_EQ(ClipIn(f, p, f.title).opacity, Keys({{F(5), 100}}));
       }},
      {"an unreachable clip is passed over when another changed",
       [](const auto& f) {
         return SetParameterAnimated(f.sequenceId, {f.lockedVideo, f.video}, ParamId::Opacity, false, F(14));
       },
       LawOutcome::Changes},
      {"an unreachable clip fails when nothing changed",
       [](const auto& f) {
         return SetParameterAnimated(f.sequenceId, {f.lockedVideo, f.video}, ParamId::Opacity, true, F(14));
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"no clip carrying the curve is the caller's error",
       [](const auto& f) {
         return SetParameterAnimated(f.sequenceId, std::vector<uint64_t>{f.audio}, ParamId::Opacity, true, F(14));
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.audio); }},
      {"an empty list gives no command",
       [](const auto& f) {
         return SetParameterAnimated(f.sequenceId, std::vector<uint64_t>{}, ParamId::Opacity, true, 0);
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedFixture);
}

TEST(SetParameterKeyframeAt, AddsAndDeletesOnAnimatedCurves) {
  const std::vector<Case> cases = {
      {"add between keys holds the value there",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::Opacity, F(12), true); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Keyframe* key = ClipIn(f, p, f.video).opacity.KeyAt(F(2));
         ASSERT_NE(key, nullptr);
         EXPECT_EQ(key->value, 25.0);
         EXPECT_EQ(key->interpolation, zk::Interpolation::Linear);
       }},
      {"add on an unanimated curve does nothing",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.title}, ParamId::Opacity, F(32), true); },
       LawOutcome::NothingToDo},
      {"add where a key is does nothing",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::Opacity, F(18), true); },
       LawOutcome::NothingToDo},
      {"no clip carrying the curve is the caller's error",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.audio}, ParamId::Opacity, F(14), true); },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.audio); }},
      {"add does not settle the pivot",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.bigVideo}, ParamId::Scale, F(13), true); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.bigVideo).motion.anchorX.constant, 960.0);
         EXPECT_NE(ClipIn(f, p, f.bigVideo).motion.scale.KeyAt(F(3)), nullptr);
       }},
      {"delete a key, the other stays",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::Opacity, F(18), false); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity, Keys({{0, 0}}));
       }},
      {"delete where no key is does nothing",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::Opacity, F(17), false); },
       LawOutcome::NothingToDo},
      {"a locked clip fails when nothing changed",
       [](const auto& f) {
         return SetParameterKeyframeAt(f.sequenceId, {f.lockedVideo, f.title}, ParamId::Opacity, F(15), false);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"each clip at its own clip time",
       [](const auto& f) {
         return SetParameterKeyframeAt(f.sequenceId, {f.video, f.bigVideo}, ParamId::Opacity, F(10), false);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).opacity.KeyAt(0), nullptr); }},
      {"an empty list gives no command",
       [](const auto& f) {
         return SetParameterKeyframeAt(f.sequenceId, std::vector<uint64_t>{}, ParamId::Opacity, 0, true);
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedFixture);
  EXPECT_EQ(SetParameterKeyframeAt(1, {2}, ParamId::Opacity, 0, true)->Label(), L"Add Keyframe");
  EXPECT_EQ(SetParameterKeyframeAt(1, {2}, ParamId::Opacity, 0, false)->Label(), L"Delete Keyframe");
}

TEST(SetParameterKeyframeAt, DeletingTheOnlyKeyKeepsItsValue) {
  const std::vector<Case> cases = {
      {"the key at the clip's last tick",
       [](const auto& f) {
         return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::Opacity, F(20) - 1, false);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).opacity, zk::ConstantCurve(30)); }},
  };
  testing::ExpectCommandLawForEach(cases, &LastTickKeyFixture);
}

TEST(SetParameterKeyframeAt, PositionKeysKeepThePath) {
  const std::vector<Case> cases = {
      {"an added key leaves the path keys",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::PositionX, F(12), true); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).motion.positionSpatial.size(), 2u); }},
      {"a deleted key drops its path key",
       [](const auto& f) { return SetParameterKeyframeAt(f.sequenceId, {f.video}, ParamId::PositionX, F(14), false); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Motion& m = ClipIn(f, p, f.video).motion;
         ASSERT_EQ(m.positionSpatial.size(), 1u);
         EXPECT_EQ(m.positionSpatial[0].time, 0);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &PathFixture);
}

TEST(RemoveKeyframe, RemovesTheKeyAtExactlyTheTime) {
  const std::vector<Case> cases = {
      {"the first key", [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.video, ParamId::Opacity, F(10)); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity.keys.size(), 1u);
         EXPECT_EQ(ClipIn(f, p, f.video).opacity.KeyAt(0), nullptr);
       }},
      {"one tick off a key fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.video, ParamId::Opacity, F(10) + 1); },
       LawOutcome::Fails, nullptr, RefusalCode::KeyframeMissing, Video},
      {"an unanimated curve fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.title, ParamId::Opacity, F(30)); }, LawOutcome::Fails,
       nullptr, RefusalCode::KeyframeMissing, [](const auto& f) { return ClipRef(f.title); }},
      {"a parameter the clip lacks fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.video, ParamId::Volume, F(10)); }, LawOutcome::Fails,
       nullptr, RefusalCode::ParameterMissing, Video},
      {"a locked clip fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.lockedVideo, ParamId::Opacity, F(10)); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"a missing clip fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, 4242, ParamId::Opacity, F(10)); }, LawOutcome::Fails,
       nullptr, RefusalCode::ClipMissing, Missing},
      {"a time whose clip time leaves the tick range fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.video, ParamId::Opacity, kMinTick); },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, Video},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedFixture);
  EXPECT_EQ(RemoveKeyframe(1, 2, ParamId::Opacity, 0)->Label(), L"Delete Keyframe");
}

TEST(RemoveKeyframe, TheOnlyKeyAtTheLastTickLeavesItsValue) {
  const std::vector<Case> cases = {
      {"last tick", [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.video, ParamId::Opacity, F(20) - 1); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(ClipIn(f, p, f.video).opacity, zk::ConstantCurve(30)); }},
      {"one past the last tick fails",
       [](const auto& f) { return RemoveKeyframe(f.sequenceId, f.video, ParamId::Opacity, F(20)); }, LawOutcome::Fails,
       nullptr, RefusalCode::KeyframeMissing, Video},
  };
  testing::ExpectCommandLawForEach(cases, &LastTickKeyFixture);
}

TEST(SetKeyframeInterpolation, ChangesOnlyTheInterpolation) {
  const std::vector<Case> cases = {
      {"the last key, handles and value kept",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.video, ParamId::Opacity, F(18), zk::Interpolation::Hold);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Keyframe* key = ClipIn(f, p, f.video).opacity.KeyAt(F(8));
         ASSERT_NE(key, nullptr);
         zk::Keyframe expected{F(8), 100.0, zk::Interpolation::Hold};
         EXPECT_EQ(*key, expected);
       }},
      {"the first key to Bezier",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.video, ParamId::Opacity, F(10), zk::Interpolation::Bezier);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(ClipIn(f, p, f.video).opacity.KeyAt(0)->interpolation, zk::Interpolation::Bezier);
       }},
      {"the interpolation the key has is nothing to do",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.video, ParamId::Opacity, F(18), zk::Interpolation::Bezier);
       },
       LawOutcome::NothingToDo},
      {"one tick off a key fails",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.video, ParamId::Opacity, F(18) - 1, zk::Interpolation::Hold);
       },
       LawOutcome::Fails, nullptr, RefusalCode::KeyframeMissing, Video},
      {"a locked clip fails",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.lockedVideo, ParamId::Opacity, F(10), zk::Interpolation::Hold);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, LockedTrack},
      {"a parameter the clip lacks fails",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.audio, ParamId::Opacity, 0, zk::Interpolation::Hold);
       },
       LawOutcome::Fails, nullptr, RefusalCode::ParameterMissing, [](const auto& f) { return ClipRef(f.audio); }},
      {"an interpolation outside the table gives no command",
       [](const auto& f) {
         return SetKeyframeInterpolation(f.sequenceId, f.video, ParamId::Opacity, F(10),
                                         static_cast<zk::Interpolation>(7));
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &AnimatedFixture);
  EXPECT_EQ(SetKeyframeInterpolation(1, 2, ParamId::Opacity, 0, zk::Interpolation::Hold)->Label(),
            L"Set Interpolation");
}

TEST(ParameterCurveFactories, SayWhyTheyGiveNoCommand) {
  const ClipParameterFixture f = testing::MakeClipParameterFixture();
  const std::vector<ParameterCurveChange> twice = {{ParamId::Opacity, zk::ConstantCurve(1)},
                                                   {ParamId::Opacity, zk::ConstantCurve(2)}};
  SpatialPositionKey nanTangent;
  nanTangent.inTangentY = kNaN;
  const struct {
    const char* name;
    std::function<ProjectCommandPtr(Refusal*)> make;
    RefusalCode code;
    ObjectRef object;
  } rows[] = {
      {"a parameter named twice",
       [&](Refusal* why) { return SetParameterCurves(f.sequenceId, f.video, twice, L"Edit", why); },
       RefusalCode::Refused, ClipRef(f.video)},
      {"no clips to copy a motion onto",
       [&](Refusal* why) { return SetParameterCurves(f.sequenceId, std::vector<uint64_t>{}, twice, 0, L"", why); },
       RefusalCode::NoClipsGiven,
       {}},
      {"a path key with a NaN tangent",
       [&](Refusal* why) {
         return SetPositionPath(f.sequenceId, f.video, Keys({{0, 1}}), zk::ConstantCurve(2), {nanTangent}, L"Edit",
                                why);
       },
       RefusalCode::InvalidValue, ClipRef(f.video)},
      {"an unknown interpolation",
       [&](Refusal* why) {
         return SetKeyframeInterpolation(f.sequenceId, f.video, ParamId::Opacity, 0, static_cast<zk::Interpolation>(-1),
                                         why);
       },
       RefusalCode::InvalidValue, ClipRef(f.video)},
      {"no clips to animate",
       [&](Refusal* why) {
         return SetParameterAnimated(f.sequenceId, std::vector<uint64_t>{}, ParamId::Opacity, true, 0, why);
       },
       RefusalCode::NoClipsGiven,
       {}},
      {"no clips to key",
       [&](Refusal* why) {
         return SetParameterKeyframeAt(f.sequenceId, std::vector<uint64_t>{}, ParamId::Opacity, 0, true, why);
       },
       RefusalCode::NoClipsGiven,
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ExpectRefusal(testing::RefusalOfCall(f.project, row.make), row.code, row.object);
  }
}

}  // namespace
}  // namespace mt::project::commands
