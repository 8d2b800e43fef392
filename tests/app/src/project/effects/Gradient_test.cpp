#include "project/effects/Gradient.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

using zk::look::GradientShape;
using zk::look::GradientSpace;

TEST(GradientFactories, StandardGradients) {
  const Gradient flat = MakeFlatGradient(1, 0.5, 0);
  ASSERT_EQ(flat.colorStops.size(), 2u);
  ASSERT_EQ(flat.opacityStops.size(), 2u);
  EXPECT_EQ(GradientStopIds(flat), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_EQ(flat.colorStops[1].offset.constant, 100.0);
  EXPECT_EQ(flat.colorStops[1].green.constant, 0.5);
  EXPECT_EQ(flat.opacityStops[1].alpha.constant, 100.0);
  EXPECT_EQ(flat.colorStops[0].midpoint.constant, 50.0);
  EXPECT_EQ(flat.space, GradientSpace::Oklab);

  const Gradient value = MakeValueGradient();
  EXPECT_EQ(value.space, GradientSpace::SRgb);
  EXPECT_EQ(value.colorStops[0].red.constant, 0.0);
  EXPECT_EQ(value.colorStops[1].blue.constant, 1.0);

  const Gradient fade = MakeFadeGradient(0, 0, 0);
  EXPECT_EQ(fade.opacityStops[0].alpha.constant, 100.0);
  EXPECT_EQ(fade.opacityStops[1].alpha.constant, 0.0);
  EXPECT_TRUE(MakeDefaultGradient() == fade);
  EXPECT_TRUE(fade.dither);
  EXPECT_FALSE(MakeDefaultGradient() == MakeFlatGradient(0, 0, 0));
}

TEST(GradientStopIds, NextIdIsOneAboveTheLargest) {
  Gradient g = MakeFlatGradient(1, 0, 0);
  EXPECT_EQ(NextGradientStopId(g), 5u);
  g.opacityStops.pop_back();
  EXPECT_EQ(NextGradientStopId(g), 4u);
  EXPECT_EQ(NextGradientStopId(Gradient{}), 1u);
  g.colorStops[0].id = 0;
  EXPECT_EQ(g.FindColorStop(0), nullptr);  // id 0 never matches
  EXPECT_EQ(g.FindOpacityStop(3), &g.opacityStops[0]);
  EXPECT_EQ(g.FindOpacityStop(0), nullptr);
}

TEST(GradientOrder, StableByOffsetAtATime) {
  Gradient g = MakeFlatGradient(1, 1, 1);
  g.colorStops[0].offset.constant = 40;
  g.colorStops[1].offset.constant = 40;
  EXPECT_EQ(g.ColorOrder(0), (std::vector<std::size_t>{0, 1}));
  std::swap(g.colorStops[0], g.colorStops[1]);
  EXPECT_EQ(g.ColorOrder(0), (std::vector<std::size_t>{0, 1}));
  const auto paths = GradientCurvePaths(g, 0);
  EXPECT_EQ(paths[5].path, L"Color Stop 2/Offset");  // swapped: stop 2 is now first
  EXPECT_EQ(paths[5].label, L"Color 1 Offset");

  // Stop 1 is keyed to cross stop 2 between t=0 and t=100.
  Gradient moving = MakeFlatGradient(1, 1, 1);
  moving.colorStops[0].offset.SetKey(0, 0, zk::Interpolation::Linear);
  moving.colorStops[0].offset.SetKey(100, 100, zk::Interpolation::Linear);
  moving.colorStops[1].offset.constant = 50;
  EXPECT_EQ(moving.ColorOrder(0), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(moving.ColorOrder(100), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(GradientCurvePaths(moving, 0)[5].label, L"Color 1 Offset");
  EXPECT_EQ(GradientCurvePaths(moving, 0)[5].path, L"Color Stop 1/Offset");
  EXPECT_EQ(GradientCurvePaths(moving, 100)[5].path, L"Color Stop 2/Offset");
}

TEST(GradientCurvePaths, ListsGeometryThenStops) {
  const auto entries = GradientCurvePaths(MakeFlatGradient(1, 0, 0), 0);
  ASSERT_EQ(entries.size(), 5u + 2 * 5 + 2 * 3);
  EXPECT_EQ(entries[0].path, L"Angle");
  EXPECT_TRUE(entries[0].angle);
  EXPECT_EQ(entries[0].maximum, 360.0);
  EXPECT_EQ(entries[1].minimum, -200.0);
  EXPECT_TRUE(entries[1].percent);
  EXPECT_EQ(entries[4].minimum, 10.0);
  EXPECT_EQ(entries[6].path, L"Color Stop 1/Red");
  EXPECT_EQ(entries[6].label, L"Color 1 Red");
  EXPECT_EQ(entries[6].step, 0.005);
  EXPECT_FALSE(entries[6].percent);
  EXPECT_EQ(entries[9].minimum, 1.0);  // Midpoint
  EXPECT_EQ(entries[16].path, L"Opacity Stop 3/Opacity");
  EXPECT_EQ(entries[16].label, L"Opacity 1 Opacity");
  EXPECT_EQ(entries[16].defaultValue, 100.0);
  EXPECT_EQ(entries[20].label, L"Opacity 2 Midpoint");
}

TEST(ResolveGradientCurve, PathsMatchExactly) {
  Gradient g = MakeFlatGradient(1, 0, 0);
  struct Case {
    const wchar_t* path;
    const zk::Curve* expected;
  };
  const Case cases[] = {
      {L"Angle", &g.angle},
      {L"Angle/", &g.angle},
      {L"Center Y", &g.centerY},
      {L"Aspect", &g.aspect},
      {L"angle", nullptr},
      {L"Color Stop 3/Red", nullptr},  // 3 is an opacity stop
      {L"Color Stop 1/Red", &g.colorStops[0].red},
      {L"Color Stop 01/Red", &g.colorStops[0].red},
      {L"Color Stop 2/Midpoint", &g.colorStops[1].midpoint},
      {L"Color Stop /Red", nullptr},
      {L"Color Stop 0/Red", nullptr},
      {L"Color Stop 1a/Red", nullptr},
      {L"Color Stop 1/red", nullptr},
      {L"Color Stop 99999999999999999999/Red", nullptr},
      {L"Color Stop 1/", nullptr},
      {L"Opacity Stop 4/Opacity", &g.opacityStops[1].alpha},
      {L"Opacity Stop 4/Offset", &g.opacityStops[1].offset},
      {L"Opacity Stop 4/alpha", nullptr},
      {L"Opacity Stop 4/Alpha", nullptr},
      {L"Opacity Stop 1/Opacity", nullptr},
      {L"Scale/Extra", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveGradientCurve(g, c.path), c.expected) << std::wstring(c.path).size();
  }
}

TEST(GradientNames, DisplayNamesRoundTripAndAreCaseSensitive) {
  for (int v = 0; v < 5; ++v) {
    GradientShape out = GradientShape::Linear;
    ASSERT_TRUE(GradientShapeFromName(GradientShapeName(static_cast<GradientShape>(v)), out));
    EXPECT_EQ(static_cast<int>(out), v);
  }
  zk::look::GradientSpace space = GradientSpace::Linear;
  EXPECT_FALSE(GradientSpaceFromName(L"srgb", space));
  EXPECT_EQ(space, GradientSpace::Linear);
  EXPECT_TRUE(GradientSpaceFromName(L"sRGB", space));
  EXPECT_EQ(space, GradientSpace::SRgb);
  EXPECT_EQ(GradientShapeName(static_cast<GradientShape>(9)), L"Linear");
  EXPECT_EQ(GradientRepeatName(static_cast<zk::look::GradientRepeat>(-1)), L"Clamp");
  EXPECT_EQ(GradientSpaceName(static_cast<GradientSpace>(3)), L"Oklab");
  EXPECT_EQ(StopInterpolationName(zk::look::GradientStopInterpolation::Hold), L"Hold");
}

TEST(EvaluateGradient, FreezesCurvesInListOrder) {
  Gradient g = MakeFlatGradient(1, 0, 0);
  std::swap(g.colorStops[0], g.colorStops[1]);
  g.angle.SetKey(0, 0, zk::Interpolation::Linear);
  g.angle.SetKey(100, 90, zk::Interpolation::Linear);
  g.shape = GradientShape::Radial;
  g.opacityStops[0].interpolation = zk::look::GradientStopInterpolation::Smooth;
  const auto ramp = EvaluateGradient(g, 50);
  EXPECT_EQ(ramp.shape, GradientShape::Radial);
  EXPECT_DOUBLE_EQ(ramp.angle, 45.0);
  EXPECT_EQ(ramp.centerX, 50.0);
  ASSERT_EQ(ramp.colorStops.size(), 2u);
  EXPECT_EQ(ramp.colorStops[0].offset, 100.0);  // not sorted
  EXPECT_EQ(ramp.colorStops[0].red, 1.0);
  EXPECT_EQ(ramp.opacityStops[0].interpolation, zk::look::GradientStopInterpolation::Smooth);
}

TEST(SampleGradient, SamplesTheGradientAsItIsAtTheTime) {
  Gradient g = MakeValueGradient();  // black to white in sRGB
  g.colorStops[1].red.SetKey(0, 1, zk::Interpolation::Linear);
  g.colorStops[1].red.SetKey(100, 0, zk::Interpolation::Linear);
  EXPECT_DOUBLE_EQ(SampleGradient(g, 0, 0.5).red, 0.5);
  EXPECT_DOUBLE_EQ(SampleGradient(g, 100, 0.5).red, 0.0);
  EXPECT_DOUBLE_EQ(SampleGradient(g, 100, 0.5).green, 0.5);
  EXPECT_EQ(GradientColorAt(g, 0, 1.0).r, 1.0f);
  EXPECT_DOUBLE_EQ(GradientPositionCoordinate(g, 0, 1.0, 0.5, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(SampleGradientAt(g, 0, 0.75, 0.5, 1.0).green, 0.75);
}

TEST(NormalizeGradientCoordinate, UsesOnlyRepeatAndReverse) {
  Gradient g = MakeValueGradient();
  g.repeat = zk::look::GradientRepeat::Repeat;
  g.reverse = true;
  g.scale = zk::ConstantCurve(1);  // geometry plays no part in folding
  EXPECT_DOUBLE_EQ(NormalizeGradientCoordinate(g, 1.25), 0.75);
}

}  // namespace
}  // namespace mt::project
