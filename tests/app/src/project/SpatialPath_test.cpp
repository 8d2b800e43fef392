#include <gtest/gtest.h>

#include <cmath>

#include "project/Motion.h"

namespace mt::project {
namespace {

// Position keys at 0, 100 and 200 on both curves: (0, 0), (300, 0), (300, 300).
Motion ThreeKeys() {
  Motion m;
  const std::pair<double, double> points[] = {{0, 0}, {300, 0}, {300, 300}};
  for (int i = 0; i < 3; ++i) {
    m.positionX.SetKey(i * 100, points[i].first, zk::Interpolation::Linear);
    m.positionY.SetKey(i * 100, points[i].second, zk::Interpolation::Linear);
  }
  return m;
}

TEST(SpatialPath, StraightWithoutCurvedKeys) {
  Motion m = ThreeKeys();
  EXPECT_EQ(m.EvaluatePosition(50), (std::pair<double, double>{150, 0}));
  m.positionSpatial.push_back({50});  // inert: not at a position key time
  m.positionSpatial.push_back({100});
  EXPECT_EQ(m.EvaluatePosition(50), (std::pair<double, double>{150, 0}));
  EXPECT_EQ(m.EvaluatePosition(300), (std::pair<double, double>{300, 300}));  // no key after
  EXPECT_FALSE(m.SetPositionSpatialInterpolation(50, SpatialInterpolation::Bezier));
  EXPECT_FALSE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));
}

TEST(SpatialPath, LinearToBezierMakesThirdHandlesAndMirrorsThem) {
  Motion m = ThreeKeys();
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Bezier));
  const SpatialPositionKey* key = m.SpatialKeyAt(100);
  ASSERT_NE(key, nullptr);
  EXPECT_DOUBLE_EQ(key->inTangentX, -100.0);
  EXPECT_DOUBLE_EQ(key->inTangentY, 0.0);
  EXPECT_DOUBLE_EQ(key->outTangentX, 0.0);
  EXPECT_DOUBLE_EQ(key->outTangentY, 100.0);
  ASSERT_NE(m.SpatialKeyAt(0), nullptr);
  EXPECT_DOUBLE_EQ(m.SpatialKeyAt(0)->outTangentX, 100.0);
  EXPECT_DOUBLE_EQ(m.SpatialKeyAt(200)->inTangentY, -100.0);
  // The first segment is now a Bezier path travelled by the x curve's timing.
  const auto [x, y] = m.EvaluatePosition(50);
  const double s = 0.5;  // x at 150 of 300
  const double bx = 3 * (1 - s) * (1 - s) * s * 100 + 3 * (1 - s) * s * s * 200 + s * s * s * 300;
  EXPECT_NEAR(x, bx, 1e-9);
  EXPECT_NEAR(y, 0.0, 1e-9);
  // Back to linear: the flat keys go away.
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::Linear));
  EXPECT_TRUE(m.positionSpatial.empty());
}

TEST(SpatialPath, ContinuousHandlesStayOpposite) {
  Motion m = ThreeKeys();
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::ContinuousBezier));
  const double outLength = std::hypot(m.SpatialKeyAt(100)->outTangentX, m.SpatialKeyAt(100)->outTangentY);
  ASSERT_TRUE(m.SetPositionSpatialTangent(100, true, 30.0, 40.0, false));
  const SpatialPositionKey* key = m.SpatialKeyAt(100);
  EXPECT_EQ(key->interpolation, SpatialInterpolation::ContinuousBezier);
  EXPECT_NEAR(key->outTangentX, -0.6 * outLength, 1e-9);
  EXPECT_NEAR(key->outTangentY, -0.8 * outLength, 1e-9);
  const double keptX = key->outTangentX;
  ASSERT_TRUE(m.SetPositionSpatialTangent(100, true, 10.0, 0.0, true));
  EXPECT_EQ(m.SpatialKeyAt(100)->interpolation, SpatialInterpolation::Bezier);
  EXPECT_EQ(m.SpatialKeyAt(100)->outTangentX, keptX);
  EXPECT_FALSE(m.SetPositionSpatialTangent(100, true, NAN, 0.0, true));
  Motion flat = ThreeKeys();
  flat.positionSpatial.push_back({100});
  EXPECT_FALSE(flat.SetPositionSpatialTangent(100, true, 1.0, 1.0, false));
}

TEST(SpatialPath, AutoTangentsFollowTheNeighbours) {
  Motion m = ThreeKeys();
  ASSERT_TRUE(m.SetPositionSpatialInterpolation(100, SpatialInterpolation::AutoBezier));
  const SpatialTangents t = m.SpatialTangentsAt(100);
  ASSERT_TRUE(t.hasIn && t.hasOut);
  const double d = 1.0 / std::sqrt(2.0);  // from (0, 0) toward (300, 300)
  EXPECT_NEAR(t.outX, d * 100, 1e-9);
  EXPECT_NEAR(t.outY, d * 100, 1e-9);
  EXPECT_NEAR(t.inX, -d * 100, 1e-9);
  EXPECT_EQ(m.SpatialKeyAt(100)->outTangentX, 0.0);  // stored tangents stay zero
}

}  // namespace
}  // namespace mt::project
