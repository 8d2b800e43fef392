// Sampling a frozen gradient: blending in the three spaces, stop order, hard
// edges, Hold, folding of positions and the geometry of a point.

#include "framework/look/GradientRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace zk::look {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

GradientColorStopValue ColorStop(double offset, double gray,
                                 GradientStopInterpolation interpolation = GradientStopInterpolation::Linear,
                                 double midpoint = 50) {
  return {offset, gray, gray, gray, midpoint, interpolation};
}

GradientRamp WhiteToBlack(GradientSpace space, double midpoint = 50) {
  GradientRamp ramp;
  ramp.space = space;
  ramp.colorStops = {ColorStop(0, 1, GradientStopInterpolation::Linear, midpoint), ColorStop(100, 0)};
  return ramp;
}

TEST(SampleGradientRamp, WithoutStopsIsOpaqueBlack) {
  const GradientSample s = SampleGradientRamp(GradientRamp{}, 0.3);
  EXPECT_EQ(s.red, 0.0);
  EXPECT_EQ(s.green, 0.0);
  EXPECT_EQ(s.blue, 0.0);
  EXPECT_EQ(s.alpha, 1.0);
}

TEST(SampleGradientRamp, OneStopColoursEverything) {
  GradientRamp ramp;
  ramp.colorStops = {{30, 0.2, 0.4, 0.6, 50, GradientStopInterpolation::Linear}};
  ramp.opacityStops = {{70, 40, 50, GradientStopInterpolation::Linear}};
  for (double p : {0.0, 0.3, 0.5, 1.0}) {
    const GradientSample s = SampleGradientRamp(ramp, p);
    EXPECT_EQ(s.red, 0.2);
    EXPECT_EQ(s.green, 0.4);
    EXPECT_EQ(s.blue, 0.6);
    EXPECT_DOUBLE_EQ(s.alpha, 0.4);
  }
}

TEST(SampleGradientRamp, BlendsInTheRampsSpace) {
  struct Row {
    const char* name;
    GradientSpace space;
    double midpoint;
    double position;
    double expected;
  };
  const Row rows[] = {
      {"sRGB halfway", GradientSpace::SRgb, 50, 0.5, 0.5},
      {"linear light halfway is the encoding of 0.5", GradientSpace::Linear, 50, 0.5, 0.7353569830524495},
      {"midpoint 25 reaches halfway at 0.25 (sRGB)", GradientSpace::SRgb, 25, 0.25, 0.5},
      {"midpoint 25 reaches halfway at 0.25 (linear)", GradientSpace::Linear, 25, 0.25, 0.7353569830524495},
      {"start", GradientSpace::Oklab, 50, 0.0, 1.0},
      {"end", GradientSpace::Oklab, 50, 1.0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const GradientSample s = SampleGradientRamp(WhiteToBlack(row.space, row.midpoint), row.position);
    EXPECT_NEAR(s.red, row.expected, 1e-9);
    EXPECT_NEAR(s.green, row.expected, 1e-9);
    EXPECT_NEAR(s.blue, row.expected, 1e-9);
  }
}

TEST(SampleGradientRamp, OklabHalfwayIsTheMeanOfTheOklabColours) {
  GradientRamp ramp;
  ramp.colorStops = {{0, 1, 0, 0, 50, GradientStopInterpolation::Linear},
                     {100, 0, 0, 1, 50, GradientStopInterpolation::Linear}};
  const GradientCoords red = EncodeGradientColor(GradientSpace::Oklab, 1, 0, 0);
  const GradientCoords blue = EncodeGradientColor(GradientSpace::Oklab, 0, 0, 1);
  const GradientSample s = SampleGradientRamp(ramp, 0.5);
  const GradientCoords mid = EncodeGradientColor(GradientSpace::Oklab, s.red, s.green, s.blue);
  // The published ten-decimal matrices are inverses only to about 1e-7.
  EXPECT_NEAR(mid.x, (red.x + blue.x) / 2, 1e-6);
  EXPECT_NEAR(mid.y, (red.y + blue.y) / 2, 1e-6);
  EXPECT_NEAR(mid.z, (red.z + blue.z) / 2, 1e-6);
  EXPECT_NEAR(red.x, 0.627955, 1e-6) << "Oklab lightness of sRGB red";
}

TEST(GradientColorSpaces, DecodeUndoesEncode) {
  const double colours[][3] = {{0, 0, 0}, {1, 1, 1}, {0.25, 0.5, 0.75}, {0.03, 0.9, 0.01}};
  for (GradientSpace space : {GradientSpace::SRgb, GradientSpace::Linear, GradientSpace::Oklab}) {
    for (const auto& c : colours) {
      double r = -1, g = -1, b = -1;
      DecodeGradientColor(space, EncodeGradientColor(space, c[0], c[1], c[2]), &r, &g, &b);
      // Oklab's published matrices are inverses to about 1e-7, which the
      // steep low end of the sRGB curve magnifies.
      EXPECT_NEAR(r, c[0], 2e-6);
      EXPECT_NEAR(g, c[1], 2e-6);
      EXPECT_NEAR(b, c[2], 2e-6);
    }
  }
  const GradientCoords other = EncodeGradientColor(static_cast<GradientSpace>(7), 0.1, 0.2, 0.3);
  EXPECT_EQ(other.x, 0.1);
  EXPECT_EQ(other.z, 0.3);
}

TEST(SampleGradientRamp, HoldKeepsTheLeftColourUpToTheNextInteriorStop) {
  GradientRamp ramp;
  ramp.space = GradientSpace::SRgb;
  ramp.colorStops = {ColorStop(0, 0.2, GradientStopInterpolation::Hold), ColorStop(50, 0.6), ColorStop(100, 1.0)};
  EXPECT_EQ(SampleGradientRamp(ramp, 0.25).red, 0.2);
  EXPECT_EQ(SampleGradientRamp(ramp, 0.5).red, 0.2) << "even at the next stop's own offset";
  EXPECT_NEAR(SampleGradientRamp(ramp, 0.75).red, 0.8, 1e-12);
  EXPECT_EQ(SampleGradientRamp(ramp, 1.0).red, 1.0);
}

TEST(SampleGradientRamp, StopsAtOneOffsetMakeAHardEdge) {
  GradientRamp ramp;
  ramp.space = GradientSpace::SRgb;
  ramp.colorStops = {ColorStop(0, 0.0), ColorStop(50, 0.3), ColorStop(50, 0.9), ColorStop(100, 1.0)};
  EXPECT_EQ(SampleGradientRamp(ramp, 0.5).red, 0.3) << "the earlier-listed stop at the edge";
  EXPECT_NEAR(SampleGradientRamp(ramp, 0.5000001).red, 0.9, 1e-5) << "the later one just past it";
}

TEST(SampleGradientRamp, StopOrderInTheListDoesNotMatter) {
  GradientRamp sorted;
  sorted.colorStops = {{0, 1, 0, 0, 50, GradientStopInterpolation::Smooth},
                       {40, 0, 1, 0, 30, GradientStopInterpolation::Linear},
                       {100, 0, 0, 1, 50, GradientStopInterpolation::Linear}};
  sorted.opacityStops = {{0, 100, 50, GradientStopInterpolation::Linear},
                         {100, 20, 70, GradientStopInterpolation::Smooth}};
  GradientRamp shuffled = sorted;
  std::swap(shuffled.colorStops[0], shuffled.colorStops[2]);
  std::swap(shuffled.opacityStops[0], shuffled.opacityStops[1]);
  for (double p = 0; p <= 1.0; p += 0.05) {
    const GradientSample a = SampleGradientRamp(sorted, p);
    const GradientSample b = SampleGradientRamp(shuffled, p);
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.green, b.green);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.alpha, b.alpha);
  }
}

TEST(SampleGradientRamp, OpacityBlendsBetweenItsStopsAndStaysInRange) {
  GradientRamp ramp;
  ramp.opacityStops = {{0, 100, 50, GradientStopInterpolation::Linear},
                       {100, 0, 50, GradientStopInterpolation::Linear}};
  EXPECT_DOUBLE_EQ(SampleGradientRamp(ramp, 0.25).alpha, 0.75);
  ramp.opacityStops = {{0, 250, 50, GradientStopInterpolation::Linear}};
  EXPECT_EQ(SampleGradientRamp(ramp, 0.5).alpha, 1.0);
}

TEST(SampleGradientRamp, DamagedNumbersDoNotBreakTheOrder) {
  GradientRamp ramp;
  ramp.colorStops = {ColorStop(kNaN, 0.5), ColorStop(0, 0.1), ColorStop(100, 0.9), ColorStop(kNaN, 0.7)};
  ramp.opacityStops = {{kNaN, 50, 50, GradientStopInterpolation::Linear}};
  for (double p : {0.0, 0.5, 1.0, kNaN}) {
    const GradientSample s = SampleGradientRamp(ramp, p);
    EXPECT_FALSE(std::isinf(s.red));
  }
}

TEST(NormalizeGradientCoordinate, FoldsByRepeatModeThenReverses) {
  struct Row {
    const char* name;
    GradientRepeat repeat;
    bool reverse;
    double position;
    double expected;
  };
  const Row rows[] = {
      {"clamp above", GradientRepeat::Clamp, false, 1.7, 1.0},
      {"clamp below", GradientRepeat::Clamp, false, -0.3, 0.0},
      {"repeat one is zero", GradientRepeat::Repeat, false, 1.0, 0.0},
      {"repeat negative", GradientRepeat::Repeat, false, -0.25, 0.75},
      {"mirror 1.5", GradientRepeat::Mirror, false, 1.5, 0.5},
      {"mirror -0.5", GradientRepeat::Mirror, false, -0.5, 0.5},
      {"mirror 1", GradientRepeat::Mirror, false, 1.0, 1.0},
      {"mirror 2", GradientRepeat::Mirror, false, 2.0, 0.0},
      {"mirror -1", GradientRepeat::Mirror, false, -1.0, 1.0},
      {"reverse", GradientRepeat::Clamp, true, 0.2, 0.8},
      {"infinity", GradientRepeat::Repeat, false, kInf, 0.0},
      {"NaN", GradientRepeat::Mirror, false, kNaN, 0.0},
      {"NaN reversed", GradientRepeat::Clamp, true, kNaN, 1.0},
      {"unknown mode is limited only", static_cast<GradientRepeat>(9), false, 3.0, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GradientRamp ramp;
    ramp.repeat = row.repeat;
    ramp.reverse = row.reverse;
    EXPECT_DOUBLE_EQ(NormalizeGradientCoordinate(ramp, row.position), row.expected);
  }
}

TEST(GradientPositionCoordinate, ShapesAndGeometry) {
  struct Row {
    const char* name;
    GradientShape shape;
    double angle, scale, aspect;
    double x, y, frameAspect;
    double expected;
  };
  const Row rows[] = {
      {"linear left edge", GradientShape::Linear, 0, 100, 100, 0, 0.5, 1, 0.0},
      {"linear right edge", GradientShape::Linear, 0, 100, 100, 1, 0.5, 1, 1.0},
      {"linear turned 90 grows along y", GradientShape::Linear, 90, 100, 100, 0.5, 1, 1, 1.0},
      {"linear turned 90 ignores x", GradientShape::Linear, 90, 100, 100, 0, 0.5, 1, 0.5},
      {"wide frame counts in heights", GradientShape::Linear, 0, 100, 100, 1, 0.5, 2, 1.5},
      {"aspect 0 counts as 1", GradientShape::Linear, 0, 100, 100, 1, 0.5, 0, 1.0},
      {"aspect NaN counts as 1", GradientShape::Linear, 0, 100, 100, 1, 0.5, kNaN, 1.0},
      {"scale 0 counts as 0.1 percent", GradientShape::Linear, 0, 0, 100, 0.6, 0.5, 1, 100.5},
      {"radial at half a height", GradientShape::Radial, 0, 100, 100, 0.5, 1.0, 1, 1.0},
      {"radial shape aspect 0 counts as 1 percent", GradientShape::Radial, 0, 100, 0, 0.5, 0.51, 1, 2.0},
      {"reflected", GradientShape::Reflected, 0, 100, 100, 0.25, 0.5, 1, 0.5},
      {"diamond", GradientShape::Diamond, 0, 100, 100, 0.75, 0.75, 1, 1.0},
      {"angular starts on the negative u axis", GradientShape::Angular, 0, 100, 100, 0.5, 0.75, 1, 0.75},
      {"angular ignores scale", GradientShape::Angular, 0, 3, 100, 0.5, 0.75, 1, 0.75},
      {"unknown shape is linear", static_cast<GradientShape>(12), 0, 100, 100, 1, 0.5, 1, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GradientRamp ramp;
    ramp.shape = row.shape;
    ramp.angle = row.angle;
    ramp.scale = row.scale;
    ramp.aspect = row.aspect;
    EXPECT_NEAR(GradientPositionCoordinate(ramp, row.x, row.y, row.frameAspect), row.expected, 1e-9);
  }
}

TEST(SampleGradientRampAt, IsPositionThenFoldThenSample) {
  GradientRamp ramp = WhiteToBlack(GradientSpace::SRgb);
  ramp.repeat = GradientRepeat::Mirror;
  ramp.scale = 50;  // the ramp runs over half a frame height, then mirrors
  const double raw = GradientPositionCoordinate(ramp, 0.9, 0.5, 1);
  EXPECT_NEAR(raw, 1.3, 1e-12);
  const GradientSample s = SampleGradientRampAt(ramp, 0.9, 0.5, 1);
  EXPECT_NEAR(s.red, 1.0 - 0.7, 1e-12);
  const zk::Color c = GradientRampColorAt(ramp, 0.25);
  EXPECT_EQ(c.r, 0.75f);
  EXPECT_EQ(c.a, 1.0f);
}

TEST(GradientRampSampler, SamplesBitForBitAsTheFreeFunction) {
  GradientRamp ramp;
  ramp.colorStops = {{80, 0.1, 0.9, 0.3, 30, GradientStopInterpolation::Smooth},
                     {0, 1, 0, 0, 50, GradientStopInterpolation::Linear},
                     {40, 0.2, 0.2, 1, 70, GradientStopInterpolation::Hold},
                     {40, 0.9, 0.9, 0.1, 50, GradientStopInterpolation::Linear}};
  ramp.opacityStops = {{100, 10, 50, GradientStopInterpolation::Linear},
                       {20, 90, 40, GradientStopInterpolation::Smooth}};
  for (GradientSpace space : {GradientSpace::SRgb, GradientSpace::Linear, GradientSpace::Oklab}) {
    ramp.space = space;
    const GradientRampSampler sampler(ramp);
    for (double p : {-0.5, 0.0, 0.1, 0.3999, 0.4, 0.41, 0.79, 0.8, 0.95, 1.0, 2.0, kNaN}) {
      const GradientSample a = SampleGradientRamp(ramp, p);
      const GradientSample b = sampler.Sample(p);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << static_cast<int>(space) << " at " << p;
    }
  }
  const GradientRamp empty;
  EXPECT_EQ(GradientRampSampler(empty).Sample(0.5).alpha, 1.0);
}

}  // namespace
}  // namespace zk::look
