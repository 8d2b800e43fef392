#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(ParticleSystemParams, TheWholeListRowByRow) {
  const std::vector<EffectParam> params = ParticleSystemParams();
  ExpectRows(
      params,
      {
          {L"Particles", kNumber, 220, 1, 4000, 1},
          {L"Emit", kChoice, 0, 0, 2, 1, L"", kNoFlags, {L"Continuous", L"Burst", L"Burst Loop"}},
          {L"Life", kNumber, 2.5, 0.05, 60, 0.02, L"s"},
          {L"Life Variation", kNumber, 30, 0, 100, 0.3, L"%"},
          {L"Seed", kNumber, 0, 0, 999, 1},
          {L"Emitter",
           kChoice,
           2,
           0,
           4,
           1,
           L"",
           kNoFlags,
           {L"Point", L"Line", L"Rectangle", L"Ellipse", L"Ring"}},
          {L"Emitter X", kNumber, 50, -100, 200, 0.3, L"%"},
          {L"Emitter Y", kNumber, 50, -100, 200, 0.3, L"%"},
          {L"Emitter Width", kNumber, 40, 0, 400, 0.3, L"%"},
          {L"Emitter Height", kNumber, 40, 0, 400, 0.3, L"%"},
          {L"Emitter Angle", kNumber, 0, -360, 360, 0.5, L"deg"},
          {L"Direction", kNumber, 90, 0, 360, 0.5, L"deg"},
          {L"Spread", kNumber, 30, 0, 360, 0.5, L"deg"},
          {L"Speed", kNumber, 25, -400, 400, 0.3, L"%"},
          {L"Speed Variation", kNumber, 30, 0, 100, 0.3, L"%"},
          {L"Radial", kNumber, 0, 0, 100, 0.3, L"%"},
          {L"Gravity", kNumber, 0, -400, 400, 0.3, L"%"},
          {L"Gravity Angle", kNumber, 270, 0, 360, 0.5, L"deg"},
          {L"Wind X", kNumber, 0, -400, 400, 0.3, L"%"},
          {L"Wind Y", kNumber, 0, -400, 400, 0.3, L"%"},
          {L"Drag", kNumber, 0, 0, 20, 0.02, L"/s"},
          {L"Turbulence", kNumber, 0, 0, 200, 0.3, L"%"},
          {L"Turbulence Scale", kNumber, 30, 1, 400, 0.3, L"%"},
          {L"Turbulence Speed", kNumber, 40, -400, 400, 0.3, L"%"},
          {L"Orbit", kNumber, 0, -720, 720, 0.5, L"deg/s"},
          {L"Shape",
           kChoice,
           0,
           0,
           5,
           1,
           L"",
           kNoFlags,
           {L"Soft Dot", L"Dot", L"Ring", L"Square", L"Star", L"Streak"}},
          {L"Size", kNumber, 1.2, 0.01, 50, 0.05, L"%"},
          {L"Size Variation", kNumber, 40, 0, 100, 0.3, L"%"},
          {L"Grow", kNumber, 100, 0, 800, 0.4, L"%"},
          {L"Softness", kNumber, 70, 0, 100, 0.3, L"%"},
          {L"Aspect", kNumber, 100, 5, 800, 0.4, L"%"},
          {L"Rotation", kNumber, 0, -360, 360, 0.5, L"deg"},
          {L"Spin", kNumber, 0, -1440, 1440, 0.5, L"deg/s"},
          {L"Spin Variation", kNumber, 0, 0, 100, 0.3, L"%"},
          {L"Align to Motion", kNumber, 0, 0, 1, 0.01, L"", kBoolean},
          {L"Stretch", kNumber, 0, 0, 400, 0.3, L"%"},
          {L"Blend Mode",
           kChoice,
           0,
           0,
           13,
           1,
           L"",
           kNoFlags,
           {L"Normal", L"Multiply", L"Screen", L"Overlay", L"Darken", L"Lighten", L"Color Dodge",
            L"Color Burn", L"Hard Light", L"Soft Light", L"Difference", L"Exclusion", L"Add",
            L"Subtract"}},
          {L"Opacity", kNumber, 100, 0, 100, 0.4, L"%"},
          {L"Fade In", kNumber, 10, 0, 100, 0.3, L"%"},
          {L"Fade Out", kNumber, 25, 0, 100, 0.3, L"%"},
          {L"Color Variation", kNumber, 0, 0, 100, 0.3, L"%"},
          {L"Color", kGradient, 0, 0, 1, 0.01},
      },
      "particleSystem");
  EXPECT_EQ(MakeEffect(EffectType::ParticleSystem, 9).params, params);
}

// Plain white over the whole life: two white colour stops and two opaque
// opacity stops, ids 1 to 4, mixed in Oklab; everything else the record's.
TEST(ParticleSystemParams, ColourStartsPlainWhite) {
  const Gradient g = ParticleSystemParams().back().gradient;
  Gradient geometry = g;
  geometry.colorStops.clear();
  geometry.opacityStops.clear();
  EXPECT_EQ(geometry, Gradient());
  EXPECT_EQ(g.space, zk::look::GradientSpace::Oklab);
  ASSERT_EQ(g.colorStops.size(), 2u);
  ASSERT_EQ(g.opacityStops.size(), 2u);
  const double kOffsets[] = {0, 100};
  for (std::size_t i = 0; i < 2; ++i) {
    const GradientColorStop& c = g.colorStops[i];
    EXPECT_EQ(c.id, i + 1);
    EXPECT_EQ(c.offset.constant, kOffsets[i]);
    EXPECT_EQ(c.red.constant, 1.0);
    EXPECT_EQ(c.green.constant, 1.0);
    EXPECT_EQ(c.blue.constant, 1.0);
    EXPECT_EQ(c.midpoint.constant, 50.0);
    const GradientOpacityStop& o = g.opacityStops[i];
    EXPECT_EQ(o.id, i + 3);
    EXPECT_EQ(o.offset.constant, kOffsets[i]);
    EXPECT_EQ(o.alpha.constant, 100.0);
    EXPECT_EQ(o.midpoint.constant, 50.0);
  }
}

}  // namespace
}  // namespace mt::project
