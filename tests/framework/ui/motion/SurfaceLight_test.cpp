#include "framework/ui/motion/SurfaceLight.h"

#include <gtest/gtest.h>

namespace zk::ui {
namespace {

TEST(SurfaceLight, RecipesByElevationAndMaterial) {
  struct Case {
    const char* name;
    SurfaceElevation elevation;
    int material;
    float strength;
    float mode;
    SurfaceLightRecipe expected;
  };
  const Case cases[] = {
      {"flat is empty", SurfaceElevation::Flat, 0, 1, 1, {}},
      {"no strength is empty", SurfaceElevation::High, 0, 0, 1, {}},
      {"low satin", SurfaceElevation::Low, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0.5f, 0.2f, 0.16f, 0}},
      {"medium satin", SurfaceElevation::Medium, 0, 1, 1, {0, 0, 0, 0.032f, 0.022f, 0.05f, 0.5f, 0.16f, 0.1f, 0}},
      {"highest satin",
       SurfaceElevation::Highest,
       0,
       1,
       1,
       {0.38f, 28, 10, 0.045f, 0.032f, 0.07f, 0.5f, 0.22f, 0.16f, 0}},
      {"high matte",
       SurfaceElevation::High,
       1,
       1,
       1,
       {0.26f * 0.85f, 12, 4, 0.045f * 1.15f, 0.032f * 1.15f, 0.07f * 0.18f, 0.62f, 0.22f * 0.9f, 0.16f * 0.4f, 0}},
      {"high gloss",
       SurfaceElevation::High,
       2,
       1,
       1,
       {0.26f * 1.05f, 12, 4, 0.045f * 0.75f, 0.032f * 0.75f, 0.07f * 1.12f, 0.42f, 0.22f * 1.12f, 0.16f * 1.25f, 0}},
      {"high flat has no band, sheen or shade",
       SurfaceElevation::High,
       3,
       1,
       1,
       {0.26f, 12, 4, 0, 0, 0, 0.5f, 0.22f * 1.05f, 0.16f * 0.35f, 0}},
      {"medium grain adds grain",
       SurfaceElevation::Medium,
       4,
       1,
       1,
       {0, 0, 0, 0.032f * 1.15f, 0.022f * 1.15f, 0.05f * 0.18f, 0.62f, 0.16f * 0.9f, 0.1f * 0.4f, 0.01f}},
      {"subtle at half strength scales strengths, not sizes",
       SurfaceElevation::High,
       0,
       0.5f,
       0.35f,
       {0.26f * 0.175f, 12, 4, 0.045f * 0.175f, 0.032f * 0.175f, 0.07f * 0.175f, 0.5f, 0.22f * 0.175f, 0.16f * 0.175f,
        0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SurfaceLightRecipe r = SurfaceLightRecipeFor(c.elevation, c.material, c.strength, c.mode);
    const float got[10] = {r.shadowOpacity, r.shadowSpread, r.shadowOffset, r.topSheen,   r.bottomShade,
                           r.bandStrength,  r.bandWidth,    r.rimStrength,  r.innerSheen, r.grain};
    const SurfaceLightRecipe& e = c.expected;
    const float want[10] = {e.shadowOpacity, e.shadowSpread, e.shadowOffset, e.topSheen,   e.bottomShade,
                            e.bandStrength,  e.bandWidth,    e.rimStrength,  e.innerSheen, e.grain};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
  }
}

TEST(SurfaceLight, SettingsTurnLightAndMotionOff) {
  SetSurfaceLighting(SurfaceLighting::Off);
  EXPECT_EQ(ResolveSurfaceLightRecipe(SurfaceElevation::High), SurfaceLightRecipe{});
  EXPECT_EQ(ResolveSurfaceLight({0, 0, 10, 10}, SurfaceElevation::High).intensity, 0.0f);
  SetSurfaceLighting(SurfaceLighting::Subtle);
  EXPECT_FLOAT_EQ(ResolveSurfaceLight({0, 0, 10, 10}, SurfaceElevation::High).intensity, 0.35f);
  SetSurfaceLighting(SurfaceLighting::Full);
  const SurfaceLight full = ResolveSurfaceLight({0, 0, 10, 10}, SurfaceElevation::High);
  EXPECT_FLOAT_EQ(full.intensity, 1.0f);
  EXPECT_FLOAT_EQ(full.directionX, -0.5f);
  EXPECT_FLOAT_EQ(full.directionY, -0.866f);
  EXPECT_FLOAT_EQ(full.bandPosition, 0.38f);
  EXPECT_EQ(ResolveSurfaceLight({0, 0, 10, 10}, SurfaceElevation::Flat).intensity, 0.0f);

  SetInterfaceMotion(InterfaceMotion::Off);
  EXPECT_FALSE(MotionEnabled());
  SetInterfaceMotion(InterfaceMotion::On);
  EXPECT_TRUE(MotionEnabled());
  SetInterfaceMotion(InterfaceMotion::System);
}

}  // namespace
}  // namespace zk::ui
