#include "project/UvMapping.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

constexpr int64_t kSecond = 254016000000;

TEST(UvMapping, DisabledTransformIsTheIdentityWithItsWrap) {
  UvTransform uv;
  uv.offsetU = zk::ConstantCurve(40.0);
  uv.tileV = zk::ConstantCurve(3.0);
  uv.wrap = UvWrap::Mirror;
  const UvSample s = EvaluateUvTransform(uv, kSecond);
  EXPECT_EQ(s, (UvSample{0, 0, 1, 1, 0, UvWrap::Mirror}));
  EXPECT_FALSE(uv.IsDefault());
  EXPECT_TRUE(UvTransform{}.IsDefault());
  UvTransform keyed;
  keyed.rotation.SetKey(0, 0.0, zk::Interpolation::Linear);
  EXPECT_FALSE(keyed.IsDefault());
}

TEST(UvMapping, VelocitiesIntegrateFromTheClipStart) {
  UvTransform uv;
  uv.enabled = true;
  uv.velocityU = zk::ConstantCurve(10.0);
  EXPECT_DOUBLE_EQ(EvaluateUvTransform(uv, 5 * kSecond).offsetU, 0.5);
  EXPECT_EQ(EvaluateUvTransform(uv, -kSecond).offsetU, 0.0);
  zk::Curve ramp;
  ramp.SetKey(0, 0.0, zk::Interpolation::Linear);
  ramp.SetKey(2 * kSecond, 20.0, zk::Interpolation::Linear);
  EXPECT_NEAR(IntegrateCurve(ramp, 0, 2 * kSecond), 20.0, 1e-9);
  EXPECT_NEAR(IntegrateCurve(ramp, 0, 3 * kSecond), 40.0, 1e-9);  // held at 20 after the last key
  EXPECT_EQ(IntegrateCurve(ramp, 5, 5), 0.0);
  EXPECT_EQ(IntegrateCurve(ramp, 9, 5), 0.0);
}

TEST(UvMapping, WrapsAndTurns) {
  UvSample s;
  UvLookup r = ApplyUvTransform(s, 1.0, 0.25, 0.75);
  EXPECT_DOUBLE_EQ(r.u, 0.25);
  EXPECT_DOUBLE_EQ(r.v, 0.75);
  s.tileU = 2.0;
  EXPECT_DOUBLE_EQ(ApplyUvTransform(s, 1.0, 0.75, 0.5).u, 0.0);
  s.wrap = UvWrap::Mirror;
  EXPECT_DOUBLE_EQ(ApplyUvTransform(s, 1.0, 0.75, 0.5).u, 1.0);
  s.wrap = UvWrap::Edge;
  EXPECT_DOUBLE_EQ(ApplyUvTransform(s, 1.0, 0.75, 0.5).u, 1.0);
  UvSample transparent;
  transparent.wrap = UvWrap::Transparent;
  transparent.offsetU = 0.6;
  r = ApplyUvTransform(transparent, 1.0, 0.0, 0.5);
  EXPECT_DOUBLE_EQ(r.u, -0.6);
  EXPECT_TRUE(r.outside);
  UvSample turned;
  turned.rotation = 90.0;
  turned.wrap = UvWrap::Transparent;
  r = ApplyUvTransform(turned, 2.0, 1.0, 0.5);
  EXPECT_NEAR(r.u, 0.5, 1e-12);
  EXPECT_NEAR(r.v, -0.5, 1e-12);
  EXPECT_TRUE(r.outside);
}

TEST(UvMapping, WrapNames) {
  EXPECT_EQ(UvWrapFromName(L"Edge"), UvWrap::Edge);
  EXPECT_EQ(UvWrapFromName(L"edge"), UvWrap::Repeat);
  EXPECT_EQ(UvWrapFromName(L"Transparent"), UvWrap::Transparent);
  EXPECT_STREQ(UvWrapDisplayName(static_cast<UvWrap>(9)), L"Repeat");
}

}  // namespace
}  // namespace mt::project
