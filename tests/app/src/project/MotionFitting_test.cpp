#include "project/MotionFitting.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(EvaluateScaleFit, ModesAndSizes) {
  struct Case {
    const char* name;
    ScaleMode mode;
    int32_t w, h, sw, sh;
    double x, y;
  };
  const Case cases[] = {
      {"aspect fit of 720p in 1080p", ScaleMode::AspectFit, 1920, 1080, 1280, 720, 1.5, 1.5},
      {"aspect fill of a square", ScaleMode::AspectFill, 1920, 1080, 1000, 1000, 1.92, 1.92},
      {"aspect fit of a square", ScaleMode::AspectFit, 1920, 1080, 1000, 1000, 1.08, 1.08},
      {"stretch of a square", ScaleMode::Stretch, 1920, 1080, 1000, 1000, 1.92, 1.08},
      {"none", ScaleMode::None, 1920, 1080, 1000, 1000, 1, 1},
      {"zero source width", ScaleMode::Stretch, 1920, 1080, 0, 1000, 1, 1},
      {"negative frame", ScaleMode::AspectFit, -5, 1080, 100, 100, 1, 1},
      {"unknown mode", static_cast<ScaleMode>(9), 1920, 1080, 1000, 1000, 1, 1},
  };
  for (const Case& c : cases) {
    const zk::FramingScale s = EvaluateScaleFit(c.mode, c.w, c.h, c.sw, c.sh);
    EXPECT_DOUBLE_EQ(s.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(s.y, c.y) << c.name;
  }
}

TEST(ScaleModes, MapBothWays) {
  EXPECT_EQ(ScaleModeForFit(zk::FramingFit::Fill), ScaleMode::AspectFill);
  EXPECT_EQ(ScaleModeForFit(zk::FramingFit::Stretch), ScaleMode::Stretch);
  EXPECT_EQ(ScaleModeForFit(zk::FramingFit::Fit), ScaleMode::AspectFit);
  EXPECT_EQ(ScaleModeForFit(static_cast<zk::FramingFit>(7)), ScaleMode::AspectFit);
  EXPECT_EQ(FramingFitForScaleMode(ScaleMode::AspectFill), zk::FramingFit::Fill);
  EXPECT_EQ(FramingFitForScaleMode(ScaleMode::Stretch), zk::FramingFit::Stretch);
  EXPECT_EQ(FramingFitForScaleMode(ScaleMode::None), zk::FramingFit::Fit);
  Motion motion;
  motion.scaleMode = ScaleMode::AspectFill;
  EXPECT_EQ(EffectiveScaleMode(motion), ScaleMode::AspectFill);
  motion.uv.enabled = true;
  EXPECT_EQ(EffectiveScaleMode(motion), ScaleMode::Stretch);
}

TEST(Motion, FitInAndCenterIn) {
  Motion motion;
  motion.scale = zk::ConstantCurve(40.0);
  motion.rotation = zk::ConstantCurve(12.0);
  motion.FitIn(1920, 1080, 0, 720);  // a missing size only centres
  EXPECT_EQ(motion.positionX.constant, 960.0);
  EXPECT_EQ(motion.anchorY.constant, 540.0);
  EXPECT_EQ(motion.scale.constant, 40.0);
  motion.positionX.SetKey(10, 3.0, zk::Interpolation::Linear);
  motion.positionSpatialAspect = 2.0;
  motion.FitIn(1920, 1080, 3840, 2160);
  EXPECT_TRUE(motion.positionX.keys.empty());
  EXPECT_EQ(motion.scale.constant, 50.0);
  EXPECT_EQ(motion.scaleWidth.constant, 50.0);
  EXPECT_EQ(motion.anchorX.constant, 1920.0);
  EXPECT_EQ(motion.anchorY.constant, 1080.0);
  EXPECT_EQ(motion.positionSpatialAspect, 1.0);
  EXPECT_EQ(motion.rotation.constant, 12.0);

  Motion centred;
  centred.CenterIn(1920, 1080);
  EXPECT_TRUE(centred.IsDefaultFor(1920, 1080));
  centred.scaleWidth = zk::ConstantCurve(99.999);
  EXPECT_FALSE(centred.IsDefaultFor(1920, 1080));
}

TEST(Motion, IsAnimatedIgnoresTheUvTransform) {
  Motion motion;
  EXPECT_FALSE(motion.IsAnimated());
  motion.uv.rotation.SetKey(5, 1.0, zk::Interpolation::Linear);
  EXPECT_FALSE(motion.IsAnimated());
  motion.anchorY.SetKey(5, 1.0, zk::Interpolation::Linear);
  EXPECT_TRUE(motion.IsAnimated());
  Motion path;
  path.positionSpatial.push_back({});
  EXPECT_TRUE(path.IsAnimated());
}

TEST(Crop, IsDefault) {
  Crop crop;
  EXPECT_TRUE(crop.IsDefault());
  crop.right = zk::ConstantCurve(0.5);
  EXPECT_FALSE(crop.IsDefault());
  Crop keyed;
  keyed.top.SetKey(0, 0.0, zk::Interpolation::Hold);
  EXPECT_FALSE(keyed.IsDefault());
}

TEST(ApplySourceFraming, FullFrameAndBoxedFramings) {
  Clip clip;
  clip.motion.rotation = zk::ConstantCurve(30.0);
  clip.motion.scale = zk::ConstantCurve(70.0);
  zk::SourceFraming full;
  full.fit = zk::FramingFit::Fill;
  ApplySourceFraming(clip, full, 1920, 1080, 1280, 720);
  EXPECT_EQ(clip.motion.scaleMode, ScaleMode::AspectFill);
  EXPECT_EQ(clip.motion.positionX.constant, 960.0);
  EXPECT_EQ(clip.motion.anchorX.constant, 960.0);  // centred in the frame
  EXPECT_EQ(clip.motion.scale.constant, 100.0);
  EXPECT_EQ(clip.motion.rotation.constant, 30.0);
  EXPECT_TRUE(clip.crop.IsDefault());

  zk::SourceFraming box;
  box.x = 0.25f;
  box.y = 0.25f;
  box.width = 0.5f;
  box.height = 0.5f;
  box.fit = zk::FramingFit::Stretch;
  box.cropLeft = 0.1f;
  box.cropRight = 0.3f;
  ApplySourceFraming(clip, box, 1920, 1080, 1000, 500);
  EXPECT_EQ(clip.motion.scaleMode, ScaleMode::None);
  EXPECT_DOUBLE_EQ(clip.motion.positionX.constant, 960.0);
  EXPECT_DOUBLE_EQ(clip.motion.positionY.constant, 540.0);
  EXPECT_NEAR(clip.crop.left.constant, 10.0, 1e-5);
  EXPECT_NEAR(clip.crop.right.constant, 30.0, 1e-5);
  EXPECT_NEAR(clip.motion.anchorX.constant, (0.1 + 0.3) * 1000, 1e-3);  // centre of the kept part
  EXPECT_NEAR(clip.motion.scaleWidth.constant, 100.0 * 960.0 / 600.0, 1e-3);
  EXPECT_NEAR(clip.motion.scale.constant, 100.0 * 540.0 / 500.0, 1e-3);
  EXPECT_FALSE(clip.motion.uniformScale);
}

}  // namespace
}  // namespace mt::project
