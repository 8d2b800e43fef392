#include "framework/core/Curve.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using zk::ConstantCurve;
using zk::Curve;
using zk::Interpolation;
using zk::Keyframe;
using zk::kTicksPerSecond;

Curve TwoKeys(Interpolation first, int64_t endTime = 100, double endValue = 10.0) {
  Curve c;
  c.SetKey(0, 0.0, first);
  c.SetKey(endTime, endValue, Interpolation::Linear);
  return c;
}

Keyframe Key(int64_t time, double value, Interpolation interpolation, double ox = zk::kDefaultHandleX, double oy = 0.0,
             double ix = zk::kDefaultHandleX, double iy = 0.0) {
  return Keyframe{time, value, interpolation, ox, oy, ix, iy};
}

TEST(Curve, EvaluatesEachInterpolation) {
  struct EvalCase {
    const char* name;
    Interpolation first;
    int64_t time;
    double value;
    double tolerance;
  };
  const EvalCase cases[] = {
      {"linear middle", Interpolation::Linear, 50, 5.0, 0.0},
      {"linear quarter", Interpolation::Linear, 25, 2.5, 0.0},
      {"before the first key", Interpolation::Linear, -5, 0.0, 0.0},
      {"after the last key", Interpolation::Linear, 500, 10.0, 0.0},
      {"at the last key", Interpolation::Linear, 100, 10.0, 0.0},
      {"hold keeps the first value", Interpolation::Hold, 99, 0.0, 0.0},
      {"hold ends at the next key", Interpolation::Hold, 100, 10.0, 0.0},
      {"bezier quarter", Interpolation::Bezier, 25, 1.5730, 1e-4},
      {"bezier middle", Interpolation::Bezier, 50, 5.0, 1e-6},
      {"bezier three quarters", Interpolation::Bezier, 75, 8.4270, 1e-4},
      {"unknown interpolation holds", static_cast<Interpolation>(7), 60, 0.0, 0.0},
  };
  for (const EvalCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_NEAR(TwoKeys(k.first).Evaluate(k.time), k.value, k.tolerance);
  }
  // The fixed bisection ends just below the middle of the symmetric ease.
  EXPECT_LT(TwoKeys(Interpolation::Bezier).Evaluate(50), 5.0);
}

TEST(Curve, ConstantWithoutKeys) {
  Curve c = ConstantCurve(3.5);
  EXPECT_EQ(c.Evaluate(INT64_MIN), 3.5);
  EXPECT_EQ(c.Evaluate(0), 3.5);
  EXPECT_EQ(c.EvaluateVelocity(0), 0.0);
  c.SetKey(10, 1.0, Interpolation::Linear);
  EXPECT_EQ(c.Evaluate(0), 1.0);           // the constant is ignored once animated
  EXPECT_EQ(c.EvaluateVelocity(10), 0.0);  // one key: no change
}

TEST(Curve, BezierHandles) {
  // X handles are clamped to the segment, Y handles are not: they overshoot.
  Curve overshoot;
  overshoot.SetKey(Key(0, 0.0, Interpolation::Bezier, 0.33, 1.5));
  overshoot.SetKey(Key(100, 10.0, Interpolation::Linear));
  double highest = 0.0;
  for (int64_t t = 0; t <= 100; ++t) highest = std::max(highest, overshoot.Evaluate(t));
  EXPECT_GT(highest, 10.0);

  Curve wide = overshoot;
  wide.keys[0].outHandleX = 5.0;
  wide.keys[1].inHandleX = -2.0;
  Curve clamped = overshoot;
  clamped.keys[0].outHandleX = 1.0;
  clamped.keys[1].inHandleX = 0.0;
  for (int64_t t = 0; t <= 100; t += 5) EXPECT_EQ(wide.Evaluate(t), clamped.Evaluate(t)) << t;
}

TEST(Curve, VelocityInValueUnitsPerSecond) {
  const Curve linear = TwoKeys(Interpolation::Linear, kTicksPerSecond, 10.0);
  EXPECT_DOUBLE_EQ(linear.EvaluateVelocity(kTicksPerSecond / 2), 10.0);
  EXPECT_DOUBLE_EQ(linear.EvaluateVelocity(0), 10.0);
  EXPECT_DOUBLE_EQ(linear.EvaluateVelocity(kTicksPerSecond), 10.0);  // at the last key
  EXPECT_EQ(linear.EvaluateVelocity(-1), 0.0);
  EXPECT_EQ(linear.EvaluateVelocity(kTicksPerSecond + 1), 0.0);
  EXPECT_EQ(TwoKeys(Interpolation::Hold).EvaluateVelocity(50), 0.0);
  EXPECT_EQ(TwoKeys(static_cast<Interpolation>(9)).EvaluateVelocity(50), 0.0);

  const Curve bezier = TwoKeys(Interpolation::Bezier, kTicksPerSecond, 10.0);
  EXPECT_NEAR(bezier.EvaluateVelocity(0), 0.0, 1e-5);  // the ease starts flat
  EXPECT_NEAR(bezier.EvaluateVelocity(kTicksPerSecond / 2), 10.0 * 1.5 / 1.005, 1e-4);
}

// The velocity is the derivative of the value: compare with a central difference.
TEST(Curve, VelocityMatchesTheValuesSlope) {
  Curve c;
  c.SetKey(Key(0, 2.0, Interpolation::Bezier, 0.2, 0.4, 0.33, 0.0));
  c.SetKey(Key(2 * kTicksPerSecond, -6.0, Interpolation::Linear, 0.33, 0.0, 0.5, -0.3));
  c.SetKey(Key(3 * kTicksPerSecond, 4.0, Interpolation::Bezier));
  c.SetKey(Key(5 * kTicksPerSecond, 4.5, Interpolation::Linear));
  const int64_t h = kTicksPerSecond / 1000;
  for (int64_t t = h; t < 5 * kTicksPerSecond; t += kTicksPerSecond / 7) {
    const double numeric = (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2.0 * h / kTicksPerSecond);
    EXPECT_NEAR(c.EvaluateVelocity(t), numeric, 0.02 * std::max(1.0, std::abs(numeric))) << t;
  }
}

TEST(Curve, SettingKeys) {
  Curve c;
  EXPECT_EQ(c.SetKey(50, 5.0, Interpolation::Linear), 0u);
  EXPECT_EQ(c.SetKey(10, 1.0, Interpolation::Hold), 0u);
  EXPECT_EQ(c.SetKey(90, 9.0, Interpolation::Linear), 2u);
  EXPECT_EQ(c.SetKey(Key(30, 3.0, Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4)), 1u);
  ASSERT_EQ(c.keys.size(), 4u);
  for (size_t i = 1; i < c.keys.size(); ++i) EXPECT_LT(c.keys[i - 1].time, c.keys[i].time);

  // SetKeyValue keeps what the key was; SetKey replaces it whole.
  EXPECT_EQ(c.SetKeyValue(30, 7.0), 1u);
  EXPECT_EQ(*c.KeyAt(30), Key(30, 7.0, Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(c.SetKey(30, 8.0, Interpolation::Bezier), 1u);
  EXPECT_EQ(*c.KeyAt(30), Key(30, 8.0, Interpolation::Bezier));
  EXPECT_EQ(c.keys.size(), 4u);

  // Without a key, SetKeyValue adds a Linear key with default handles.
  EXPECT_EQ(c.SetKeyValue(70, 6.0), 3u);
  EXPECT_EQ(*c.KeyAt(70), Key(70, 6.0, Interpolation::Linear));
  EXPECT_EQ(c.KeyAt(71), nullptr);
}

TEST(Curve, RemovingKeys) {
  Curve c = TwoKeys(Interpolation::Linear);
  EXPECT_FALSE(c.RemoveKeyAt(50));
  EXPECT_FALSE(c.RemoveKeyIndex(2));
  EXPECT_EQ(c.keys.size(), 2u);
  EXPECT_TRUE(c.RemoveKeyIndex(1));
  EXPECT_TRUE(c.RemoveKeyAt(0));
  EXPECT_TRUE(c.keys.empty());

  Curve only;
  only.SetKey(20, 4.0, Interpolation::Linear);
  EXPECT_FALSE(only.RemoveKeyHolding(21));
  EXPECT_TRUE(only.RemoveKeyHolding(20));
  EXPECT_TRUE(only.keys.empty());
  EXPECT_EQ(only.constant, 4.0);

  Curve two = TwoKeys(Interpolation::Linear);
  two.constant = -1.0;
  EXPECT_TRUE(two.RemoveKeyHolding(100));
  EXPECT_EQ(two.constant, -1.0);  // a key is left: the constant stays
}

TEST(Curve, EnablingAndDisablingAnimation) {
  Curve c = ConstantCurve(4.0);
  EXPECT_EQ(c.DisableAnimation(10), 0.0);
  EXPECT_EQ(c, ConstantCurve(4.0));
  c.EnableAnimation(10);
  ASSERT_EQ(c.keys.size(), 1u);
  EXPECT_EQ(c.keys[0], Key(10, 4.0, Interpolation::Linear));

  Curve keyed = TwoKeys(Interpolation::Linear);
  const Curve before = keyed;
  keyed.EnableAnimation(50);
  EXPECT_EQ(keyed.keys, before.keys);
  EXPECT_EQ(keyed.DisableAnimation(30), 3.0);
  EXPECT_TRUE(keyed.keys.empty());
  EXPECT_EQ(keyed.constant, 3.0);
}

TEST(Curve, CanMoveKeys) {
  const Curve c = TwoKeys(Interpolation::Linear, 10);
  struct MoveCase {
    const char* name;
    std::vector<int64_t> times;
    int64_t delta;
    bool duplicate;
    bool allowed;
  };
  const MoveCase cases[] = {
      {"copy onto a key", {0}, 10, true, false},
      {"move onto a key that stays", {0}, 10, false, false},
      {"move onto a key that moves too", {0, 10}, 10, false, true},
      {"copy both onto the second", {0, 10}, 10, true, false},
      {"copy to a free time", {0}, 5, true, true},
      {"copy by nothing", {0}, 0, true, false},
      {"move by nothing", {0, 10}, 0, false, true},
      {"no times", {}, 5, false, false},
      {"a time without a key", {3}, 5, false, false},
      {"move back onto a key that moves", {10, 0}, -10, false, true},
  };
  for (const MoveCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c.CanMoveKeys(k.times, k.delta, k.duplicate), k.allowed);
  }
  EXPECT_FALSE(Curve{}.CanMoveKeys(std::vector<int64_t>{0}, 1, false));

  Curve edge;
  edge.SetKey(INT64_MAX - 1, 1.0, Interpolation::Linear);
  edge.SetKey(INT64_MIN + 1, 1.0, Interpolation::Linear);
  const int64_t high[] = {INT64_MAX - 1};
  const int64_t low[] = {INT64_MIN + 1};
  EXPECT_TRUE(edge.CanMoveKeys(high, 1, false));
  EXPECT_FALSE(edge.CanMoveKeys(high, 2, false));
  EXPECT_TRUE(edge.CanMoveKeys(low, -1, false));
  EXPECT_FALSE(edge.CanMoveKeys(low, -2, false));
}

TEST(Curve, ShiftingAndScalingValues) {
  Curve c = TwoKeys(Interpolation::Bezier);
  c.keys[0].outHandleY = 0.25;
  c.constant = 2.0;
  c.ShiftKeys(-40);
  EXPECT_EQ(c.keys[0].time, -40);
  EXPECT_EQ(c.keys[1].time, 60);
  c.ScaleValues(-2.0);
  EXPECT_EQ(c.constant, -4.0);
  EXPECT_EQ(c.keys[1].value, -20.0);
  EXPECT_EQ(c.keys[0].outHandleY, 0.25);
}

TEST(Curve, ScaleKeysTimes) {
  Curve c;
  c.SetKey(1, 1.0, Interpolation::Linear);
  c.SetKey(2, 2.0, Interpolation::Linear);
  Curve third = c;
  third.ScaleKeys({1, 3});  // a third rounds down, two thirds up
  ASSERT_EQ(third.keys.size(), 2u);
  EXPECT_EQ(third.keys[0].time, 0);
  EXPECT_EQ(third.keys[1].time, 1);

  Curve tenth = c;
  tenth.ScaleKeys({1, 10});  // both land on 0: the first stays
  ASSERT_EQ(tenth.keys.size(), 1u);
  EXPECT_EQ(tenth.keys[0].value, 1.0);

  for (zk::Rational none : {zk::Rational{0, 1}, zk::Rational{2, 0}}) {
    Curve same = c;
    same.ScaleKeys(none);
    EXPECT_EQ(same, c);
  }

  Curve huge = c;
  huge.ScaleKeys({INT64_MAX, 1});  // saturates instead of wrapping
  EXPECT_EQ(huge.keys.size(), 1u);
  EXPECT_EQ(huge.keys[0].time, INT64_MAX);
}

TEST(Curve, MirroringHoldKeys) {
  Curve c;
  c.SetKey(0, 1.0, Interpolation::Hold);
  c.SetKey(10, 2.0, Interpolation::Linear);
  for (zk::Rational minusOne : {zk::Rational{-1, 1}, zk::Rational{1, -1}}) {
    Curve m = c;
    m.ScaleKeys(minusOne);
    ASSERT_EQ(m.keys.size(), 3u);
    EXPECT_EQ(m.keys[0].time, -10);
    EXPECT_EQ(m.keys[0].value, 2.0);
    EXPECT_EQ(m.keys[0].interpolation, Interpolation::Hold);
    EXPECT_EQ(m.keys[1].time, -9);
    EXPECT_EQ(m.keys[1].value, 1.0);
    EXPECT_EQ(m.keys[1].interpolation, Interpolation::Hold);
    EXPECT_EQ(m.keys[2].time, 0);
    EXPECT_EQ(m.keys[2].value, 1.0);
    EXPECT_EQ(m.keys[2].interpolation, Interpolation::Linear);
  }
}

// A mirrored curve read backwards is the original: for every interpolation and any
// handles, mirrored(-t) equals original(t).
TEST(Curve, MirroredCurveReadsBackwards) {
  Curve c;
  c.SetKey(Key(0, 1.0, Interpolation::Bezier, 0.1, 0.6, 0.33, 0.0));
  c.SetKey(Key(1000, 5.0, Interpolation::Hold, 0.5, 0.5, 0.8, -0.4));
  c.SetKey(Key(1500, -2.0, Interpolation::Linear));
  c.SetKey(Key(2500, 3.0, Interpolation::Bezier, 0.7, 1.3, 0.2, 0.1));
  c.SetKey(Key(4000, 0.0, Interpolation::Hold, 0.33, 0.0, 0.6, 0.2));
  Curve m = c;
  m.ScaleKeys({-1, 1});
  for (size_t i = 1; i < m.keys.size(); ++i) ASSERT_LT(m.keys[i - 1].time, m.keys[i].time);
  for (int64_t t = -100; t <= 4100; t += 7) {
    EXPECT_NEAR(m.Evaluate(-t), c.Evaluate(t), 1e-5) << t;
  }
  Curve back = m;
  back.ScaleKeys({-1, 1});
  for (int64_t t = -100; t <= 4100; t += 7) EXPECT_NEAR(back.Evaluate(t), c.Evaluate(t), 1e-5) << t;
}

TEST(Curve, Equality) {
  const Curve keyed = TwoKeys(Interpolation::Linear);
  Curve otherConstant = keyed;
  otherConstant.constant = 99.0;
  Curve otherHandle = keyed;
  otherHandle.keys[1].inHandleY = 0.5;
  Curve otherInterpolation = keyed;
  otherInterpolation.keys[0].interpolation = Interpolation::Hold;
  Curve fewer = keyed;
  fewer.keys.pop_back();

  EXPECT_EQ(ConstantCurve(1.0), ConstantCurve(1.0));
  EXPECT_NE(ConstantCurve(1.0), ConstantCurve(2.0));
  EXPECT_EQ(keyed, otherConstant);  // the constant is ignored with keys
  EXPECT_NE(keyed, otherHandle);
  EXPECT_NE(keyed, otherInterpolation);
  EXPECT_NE(keyed, fewer);
  const Curve keyless = ConstantCurve(keyed.constant);
  EXPECT_NE(keyed, keyless);
  EXPECT_NE(keyless, keyed);
}

}  // namespace
