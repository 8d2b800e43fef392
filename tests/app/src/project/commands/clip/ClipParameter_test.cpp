#include "project/commands/clip/ClipParameter.h"

#include <gtest/gtest.h>

#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project {
namespace {

using commands::DefaultMotionFor;
using commands::MaterializeDefaultMotionAnchor;

Clip ClipOfKind(ClipKind kind) {
  Clip clip;
  clip.kind = kind;
  return clip;
}

TEST(ClipParameter, CurvesBelongToPictureOrSoundClipsOnly) {
  struct Case {
    const char* name;
    ClipKind kind;
    ParamId id;
    bool carried;
  };
  const Case cases[] = {
      {"volume on video", ClipKind::Vuzer, ParamId::Volume, false},
      {"pan on a title", ClipKind::Title, ParamId::Pan, false},
      {"volume on audio", ClipKind::Audio, ParamId::Volume, true},
      {"position on audio", ClipKind::Audio, ParamId::PositionX, false},
      {"opacity on audio", ClipKind::Audio, ParamId::Opacity, false},
      {"opacity on a transcript", ClipKind::Transcript, ParamId::Opacity, true},
      {"crop on a caption", ClipKind::Caption, ParamId::CropBottom, true},
      {"past the table", ClipKind::Vuzer, static_cast<ParamId>(21), false},
      {"negative", ClipKind::Audio, static_cast<ParamId>(-1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clip clip = ClipOfKind(c.kind);
    const Clip& view = clip;
    EXPECT_EQ(CurveFor(clip, c.id) != nullptr, c.carried);
    EXPECT_EQ(CurveFor(view, c.id) != nullptr, c.carried);
    EXPECT_EQ(ParameterAppliesToClip(clip, c.id), c.carried);
  }
}

// Each id reaches its own member: writing through CurveFor changes exactly that field.
TEST(ClipParameter, EveryIdReachesItsOwnCurve) {
  for (int32_t i = 0; i <= kLastParamId; ++i) {
    const auto id = static_cast<ParamId>(i);
    SCOPED_TRACE(i);
    Clip clip = ClipOfKind(id == ParamId::Volume || id == ParamId::Pan ? ClipKind::Audio : ClipKind::Vuzer);
    const Clip before = clip;
    zk::Curve* curve = CurveFor(clip, id);
    ASSERT_NE(curve, nullptr);
    curve->constant = 12345.0;
    int changedCurves = 0;
    for (int32_t j = 0; j <= kLastParamId; ++j) {
      const zk::Curve* was = CurveFor(before, static_cast<ParamId>(j));
      const zk::Curve* now = CurveFor(std::as_const(clip), static_cast<ParamId>(j));
      if (was != nullptr && now != nullptr && !(*was == *now)) ++changedCurves;
    }
    EXPECT_EQ(changedCurves, 1);
  }
}

TEST(ClipParameter, NamesAreTheDisplayNames) {
  EXPECT_STREQ(ParameterName(ParamId::PositionX), L"Position X");
  EXPECT_STREQ(ParameterName(ParamId::UvRotation), L"UV Rotation");
  EXPECT_STREQ(ParameterName(ParamId::CropBottom), L"Crop Bottom");
  EXPECT_STREQ(ParameterName(ParamId::Pan), L"Pan");
  EXPECT_STREQ(ParameterName(static_cast<ParamId>(21)), L"Parameter");
  EXPECT_STREQ(ParameterName(static_cast<ParamId>(1000)), L"Parameter");
  EXPECT_STREQ(ParameterName(static_cast<ParamId>(-1)), L"Parameter");
}

struct AnchorFixture {
  Project project;
  uint64_t sequenceId = 0;
};

// A 1920 x 1080 sequence; media 10 is 3840 x 2160, media 11 has no known width, media
// 12 is one pixel wide.
AnchorFixture MakeAnchorFixture() {
  AnchorFixture f;
  MediaItem large = testing::TestMedia(10, "/media/uhd.mov");
  large.width = 3840;
  large.height = 2160;
  f.project.AddMedia(large, 0);
  MediaItem unknown = testing::TestMedia(11, "/media/unknown.mov");
  unknown.width = 0;
  f.project.AddMedia(unknown, 0);
  MediaItem thin = testing::TestMedia(12, "/media/thin.png");
  thin.width = 1;
  thin.height = 400;
  f.project.AddMedia(thin, 0);
  testing::SequenceBuilder b;
  b.Video(L"V1");
  f.sequenceId = testing::AddTestSequence(f.project, b.Build());
  return f;
}

TEST(MaterializeDefaultMotionAnchor, MovesThePivotOfAnUntouchedClipToItsSourceCentre) {
  struct Case {
    const char* name;
    ClipKind kind;
    uint64_t media;
    bool touched;  // rotation has a keyframe
    bool changes;
    double pivotX, pivotY;
  };
  const Case cases[] = {
      {"video larger than the frame", ClipKind::Vuzer, 10, false, true, 1920, 1080},
      {"a title keeps the frame's centre", ClipKind::Title, 10, false, false, 960, 540},
      {"unknown media width keeps the frame", ClipKind::Vuzer, 11, false, false, 960, 540},
      {"a one-pixel-wide source", ClipKind::Vuzer, 12, false, true, 0.5, 200},
      {"a touched transform keeps its pivot", ClipKind::Vuzer, 10, true, false, 960, 540},
      {"audio is never moved", ClipKind::Audio, 10, false, false, 960, 540},
      {"a transcript is never moved", ClipKind::Transcript, 10, false, false, 960, 540},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnchorFixture f = MakeAnchorFixture();
    const Sequence& sequence = *f.project.FindSequence(f.sequenceId);
    Clip clip = ClipOfKind(c.kind);
    clip.sourceId = c.media;
    clip.motion = DefaultMotionFor(1920, 1080);
    if (c.touched) clip.motion.rotation.SetKey(0, 0.0, zk::Interpolation::Linear);
    EXPECT_EQ(MaterializeDefaultMotionAnchor(f.project, sequence, clip), c.changes);
    EXPECT_EQ(clip.motion.anchorX.constant, c.pivotX);
    EXPECT_EQ(clip.motion.anchorY.constant, c.pivotY);
    EXPECT_TRUE(clip.motion.anchorX.keys.empty());
    EXPECT_EQ(clip.motion.positionX.constant, 960.0) << "the position is not touched";
    // Once moved, the motion is no longer the default: a second call leaves it.
    EXPECT_FALSE(MaterializeDefaultMotionAnchor(f.project, sequence, clip));
  }
}

TEST(MaterializeDefaultMotionAnchor, ANestedClipTakesItsSequenceSize) {
  AnchorFixture f = MakeAnchorFixture();
  testing::SequenceBuilder inner(zk::Rational{25, 1}, 5000);
  inner.Video(L"V1");
  Sequence innerSequence = inner.Build();
  innerSequence.Write().settings.width = 1280;
  innerSequence.Write().settings.height = 720;
  const uint64_t innerId = testing::AddTestSequence(f.project, std::move(innerSequence));
  Clip clip = ClipOfKind(ClipKind::Nested);
  clip.sourceId = innerId;
  clip.motion = DefaultMotionFor(1920, 1080);
  ASSERT_TRUE(MaterializeDefaultMotionAnchor(f.project, *f.project.FindSequence(f.sequenceId), clip));
  EXPECT_EQ(clip.motion.anchorX.constant, 640.0);
  EXPECT_EQ(clip.motion.anchorY.constant, 360.0);
}

}  // namespace
}  // namespace mt::project
