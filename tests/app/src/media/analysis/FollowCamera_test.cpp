#include "media/analysis/FollowCamera.h"

#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"

namespace mt::media {
namespace {

std::vector<FollowInputSample> Track(std::initializer_list<FollowInputSample> samples) {
  return std::vector<FollowInputSample>(samples);
}

TEST(BuildFollowAim, NothingFoundAimsAtTheCentre) {
  std::vector<FollowAimSample> aims{{0.1, 0.1}};
  BuildFollowAim(Track({{0.9, 0.9, false}, {0.2, 0.3, false}}), 0.0, 0.0, &aims);
  ASSERT_EQ(aims.size(), 2u);
  for (const FollowAimSample& a : aims) EXPECT_EQ(a, (FollowAimSample{0.5, 0.5}));
  BuildFollowAim({}, 0.0, 0.0, &aims);
  EXPECT_TRUE(aims.empty());
}

TEST(BuildFollowAim, GapsTakeTheNearestEarlierFindAndTheLeadTakesTheFirst) {
  std::vector<FollowInputSample> inputs(12, FollowInputSample{0.0, 0.0, false});
  inputs[9] = {0.7, 0.2, true};
  inputs[10] = {0.8, 0.25, false};  // lost: holds frame 9
  inputs[11] = {0.3, 0.4, true};
  std::vector<FollowAimSample> aims;
  BuildFollowAim(inputs, 0.0, 0.0, &aims);
  ASSERT_EQ(aims.size(), 12u);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(aims[i], (FollowAimSample{0.7, 0.2})) << i;
  EXPECT_EQ(aims[11], (FollowAimSample{0.3, 0.4}));
}

TEST(BuildFollowAim, TheAimTrailsAtTheEdgeOfTheDeadZone) {
  const auto inputs =
      Track({{0.5, 0.5, true}, {0.55, 0.5, true}, {0.7, 0.5, true}, {0.65, 0.5, true}, {0.4, 0.5, true}});
  std::vector<FollowAimSample> aims;
  BuildFollowAim(inputs, 0.1, 0.0, &aims);
  const double expected[] = {0.5, 0.5, 0.6, 0.6, 0.5};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(aims[i].x, expected[i], 1e-12) << i;
}

TEST(BuildFollowAim, SmoothingKeepsAConstantPathAndSoftensASteps) {
  std::vector<FollowInputSample> inputs;
  for (int i = 0; i < 40; ++i) inputs.push_back({i < 20 ? 0.2 : 0.8, 0.5, true});
  std::vector<FollowAimSample> aims;
  BuildFollowAim(inputs, 0.0, 1.0, &aims);
  for (const FollowAimSample& a : aims) EXPECT_NEAR(a.y, 0.5, 1e-12);  // a constant stays put
  EXPECT_GT(aims[19].x, 0.2);
  EXPECT_LT(aims[20].x, 0.8);
  for (size_t i = 1; i < aims.size(); ++i) EXPECT_GE(aims[i].x, aims[i - 1].x - 1e-12);
  // A smoothing whose radius rounds to 0 (0.1^2 x 45 = 0.45) changes nothing.
  BuildFollowAim(inputs, 0.0, 0.1, &aims);
  EXPECT_EQ(aims[19].x, 0.2);
  EXPECT_EQ(aims[20].x, 0.8);
}

TEST(FinishFollowCamera, OffsetsAndKeepsTheCropInside) {
  struct Case {
    FollowAimSample aim;
    double zoom, offsetX, offsetY;
    FollowCameraSample expected;
  };
  const Case cases[] = {
      {{0.5, 0.5}, 2.0, 0.0, 0.0, {0.5, 0.5}},      // centred
      {{0.5, 0.5}, 2.0, 0.5, -0.5, {0.25, 0.75}},   // subject at the crop's right edge: the crop moves left
      {{0.05, 0.95}, 2.0, 0.0, 0.0, {0.25, 0.75}},  // kept inside the picture
      {{0.9, 0.1}, 0.5, 0.0, 0.0, {0.5, 0.5}},      // zoom below 1 counts as 1: the crop is the picture
      {{0.5, 0.5}, 4.0, 2.0, 0.0, {0.375, 0.5}},    // offsets clamp to 0.5
  };
  for (const Case& c : cases) {
    const FollowCameraSample s = FinishFollowCamera(c.aim, c.zoom, c.offsetX, c.offsetY);
    EXPECT_NEAR(s.x, c.expected.x, 1e-12) << c.aim.x << " zoom " << c.zoom;
    EXPECT_NEAR(s.y, c.expected.y, 1e-12) << c.aim.y << " zoom " << c.zoom;
  }
}

TEST(BuildFollowCamera, ScalesTheDeadZoneByTheCrop) {
  const auto inputs = Track({{0.5, 0.5, true}, {0.6, 0.5, true}});
  std::vector<FollowCameraSample> cameras;
  FollowCameraSettings settings;
  settings.zoom = 2.0;
  settings.deadZone = 0.5;  // 0.25 x 0.5 = 0.125 of the picture: the subject stays inside
  BuildFollowCamera(inputs, settings, &cameras);
  ASSERT_EQ(cameras.size(), 2u);
  EXPECT_DOUBLE_EQ(cameras[1].x, 0.5);
  settings.deadZone = 0.2;  // 0.05: the aim trails to 0.55
  BuildFollowCamera(inputs, settings, &cameras);
  EXPECT_NEAR(cameras[1].x, 0.55, 1e-12);
}

TEST(FindEnabledCutout, TheFirstEnabledCutout) {
  project::Clip clip;
  EXPECT_EQ(FindEnabledCutout(clip), nullptr);
  clip.effects.push_back(project::MakeEffect(project::EffectType::Cutout, 1));
  clip.effects.back().enabled = false;
  clip.effects.push_back(project::MakeEffect(project::EffectType::LumaKey, 2));
  EXPECT_EQ(FindEnabledCutout(clip), nullptr);
  clip.effects.push_back(project::MakeEffect(project::EffectType::Cutout, 3));
  clip.effects.push_back(project::MakeEffect(project::EffectType::Cutout, 4));
  ASSERT_NE(FindEnabledCutout(clip), nullptr);
  EXPECT_EQ(FindEnabledCutout(clip)->id, 3u);
}

}  // namespace
}  // namespace mt::media
