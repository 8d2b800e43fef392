#include "framework/core/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using zk::CubicEase;
using zk::KineticEase;
using zk::Spring;

constexpr KineticEase kAllEases[] = {KineticEase::Linear, KineticEase::Smooth,     KineticEase::EaseOut,
                                     KineticEase::EaseIn, KineticEase::Anticipate, KineticEase::Overshoot};
const KineticEase kUnknownEase = static_cast<KineticEase>(7);

TEST(Easing, KineticEaseValues) {
  struct EaseCase {
    const char* name;
    KineticEase ease;
    double progress;
    double value;
  };
  const EaseCase cases[] = {
      {"linear", KineticEase::Linear, 0.3, 0.3},
      {"smooth middle", KineticEase::Smooth, 0.5, 0.5},
      {"smooth quarter", KineticEase::Smooth, 0.25, 0.15625},
      {"ease out", KineticEase::EaseOut, 0.5, 0.875},
      {"ease in", KineticEase::EaseIn, 0.5, 0.125},
      {"anticipate dips below zero", KineticEase::Anticipate, 0.3, 0.09 * (2.70158 * 0.3 - 1.70158)},
      {"overshoot passes one", KineticEase::Overshoot, 0.7, 1.0 + 0.09 * (2.70158 * -0.3 + 1.70158)},
      {"anticipate before the start is clamped", KineticEase::Anticipate, -1.0, 0.0},
      {"unknown behaves as smooth", kUnknownEase, 0.25, 0.15625},
      {"negative unknown behaves as smooth", static_cast<KineticEase>(-1), 0.25, 0.15625},
  };
  for (const EaseCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_NEAR(zk::ApplyKineticEase(k.progress, k.ease), k.value, 1e-12);
  }
  EXPECT_NEAR(zk::ApplyKineticEase(0.3, KineticEase::Anticipate), -0.080, 5e-4);
  EXPECT_NEAR(zk::ApplyKineticEase(0.7, KineticEase::Overshoot), 1.080, 5e-4);
  for (KineticEase ease : kAllEases) {
    SCOPED_TRACE(zk::KineticEaseToken(ease));
    EXPECT_NEAR(zk::ApplyKineticEase(0.0, ease), 0.0, 1e-15);
    EXPECT_NEAR(zk::ApplyKineticEase(1.0, ease), 1.0, 1e-15);
    EXPECT_EQ(zk::ApplyKineticEase(1.5, ease), zk::ApplyKineticEase(1.0, ease));
  }
}

// Each velocity is the derivative of its ease: compare with a central difference.
TEST(Easing, KineticVelocityIsTheEasesDerivative) {
  const double h = 1e-6;
  for (KineticEase ease :
       {kAllEases[0], kAllEases[1], kAllEases[2], kAllEases[3], kAllEases[4], kAllEases[5], kUnknownEase}) {
    SCOPED_TRACE(static_cast<int>(ease));
    for (double x = 0.05; x < 0.96; x += 0.05) {
      const double numeric = (zk::ApplyKineticEase(x + h, ease) - zk::ApplyKineticEase(x - h, ease)) / (2 * h);
      EXPECT_NEAR(zk::ApplyKineticEaseVelocity(x, ease), numeric, 1e-6) << x;
    }
    for (double x : {-0.5, 0.0, 1.0, 1.5}) EXPECT_EQ(zk::ApplyKineticEaseVelocity(x, ease), 0.0) << x;
  }
}

TEST(Easing, KineticEaseNamesAndTokens) {
  const struct {
    KineticEase ease;
    const wchar_t* name;
    const char* token;
  } cases[] = {
      {KineticEase::Linear, L"Linear", "linear"},
      {KineticEase::Smooth, L"Smooth", "smooth"},
      {KineticEase::EaseOut, L"Ease Out", "ease-out"},
      {KineticEase::EaseIn, L"Ease In", "ease-in"},
      {KineticEase::Anticipate, L"Anticipate", "anticipate"},
      {KineticEase::Overshoot, L"Overshoot", "overshoot"},
      {kUnknownEase, L"Smooth", "smooth"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(std::wstring(zk::KineticEaseName(k.ease)), k.name);
    EXPECT_EQ(std::string(zk::KineticEaseToken(k.ease)), k.token);
  }
  for (KineticEase ease : kAllEases) {
    bool recognised = false;
    EXPECT_EQ(zk::KineticEaseFromToken(zk::KineticEaseToken(ease), &recognised), ease);
    EXPECT_TRUE(recognised);
  }
}

TEST(Easing, KineticEaseFromToken) {
  const struct {
    const char* token;
    KineticEase ease;
    bool recognised;
  } cases[] = {
      {"ease_in", KineticEase::EaseIn, true},     {"ease_out", KineticEase::EaseOut, true},
      {"EASE-IN", KineticEase::Smooth, false},    {"Linear", KineticEase::Smooth, false},
      {"linear", KineticEase::Linear, true},      {"ease-in-out", KineticEase::Smooth, false},
      {"ease", KineticEase::Smooth, false},       {"", KineticEase::Smooth, false},
      {"overshoot ", KineticEase::Smooth, false}, {nullptr, KineticEase::Smooth, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.token ? k.token : "(null)");
    bool recognised = !k.recognised;
    EXPECT_EQ(zk::KineticEaseFromToken(k.token, &recognised), k.ease);
    EXPECT_EQ(recognised, k.recognised);
    EXPECT_EQ(zk::KineticEaseFromToken(k.token, nullptr), k.ease);
  }
}

TEST(Easing, CubicEaseValues) {
  EXPECT_NEAR((CubicEase{0.25f, 0.1f, 0.25f, 1.0f}.Apply(0.5)), 0.8024, 1e-4);
  const CubicEase identity{0.0f, 0.0f, 1.0f, 1.0f};
  for (double x = 0.0; x <= 1.0; x += 0.01) EXPECT_NEAR(identity.Apply(x), x, 1e-6) << x;

  const CubicEase eases[] = {
      {0.25f, 0.1f, 0.25f, 1.0f},  {0.42f, 0.0f, 0.58f, 1.0f},
      {0.68f, -0.6f, 0.32f, 1.6f}, {-3.0f, 2.0f, 4.0f, -1.0f},  // X control points beyond the unit square are clamped
      {1.0f, 0.0f, 0.0f, 1.0f},                                 // vertical in the middle
  };
  for (const CubicEase& e : eases) {
    SCOPED_TRACE(testing::Message() << e.x1 << "," << e.y1 << "," << e.x2 << "," << e.y2);
    EXPECT_EQ(e.Apply(0.0), 0.0);
    EXPECT_EQ(e.Apply(1.0), 1.0);
    EXPECT_EQ(e.Apply(-2.0), 0.0);
    EXPECT_EQ(e.Apply(3.0), 1.0);
    EXPECT_EQ(e.Velocity(0.0), 0.0);
    EXPECT_EQ(e.Velocity(1.0), 0.0);
  }
  // Y is not clamped: the ease overshoots.
  EXPECT_LT((CubicEase{0.68f, -0.6f, 0.32f, 1.6f}.Apply(0.1)), 0.0);
  EXPECT_GT((CubicEase{0.68f, -0.6f, 0.32f, 1.6f}.Apply(0.9)), 1.0);
  // Clamping X: (-3, 4) acts as (0, 1).
  EXPECT_EQ((CubicEase{-3.0f, 0.2f, 4.0f, 0.7f}.Apply(0.3)), (CubicEase{0.0f, 0.2f, 1.0f, 0.7f}.Apply(0.3)));
}

TEST(Easing, CubicEaseVelocity) {
  const CubicEase eases[] = {{0.25f, 0.1f, 0.25f, 1.0f}, {0.42f, 0.0f, 0.58f, 1.0f}, {0.68f, -0.6f, 0.32f, 1.6f}};
  const double h = 1e-5;
  for (const CubicEase& e : eases) {
    for (double x = 0.05; x < 0.96; x += 0.05) {
      const double numeric = (e.Apply(x + h) - e.Apply(x - h)) / (2 * h);
      EXPECT_NEAR(e.Velocity(x), numeric, 1e-2 * std::max(1.0, std::abs(numeric))) << x;
    }
  }
  // Where X stands still the slope is reported as +-1e6 by the sign of Y's change.
  EXPECT_EQ((CubicEase{1.0f, 0.0f, 0.0f, 1.0f}.Velocity(0.5)), 1e6);
  EXPECT_EQ((CubicEase{1.0f, 1.0f, 0.0f, -1.0f}.Velocity(0.5)), -1e6);
}

TEST(Easing, SpringValues) {
  // Reference values from the closed forms of the three damping regimes.
  EXPECT_NEAR((Spring{1.0f, 0.5f}.At(0.25, 0.0, 1.0, 0.0)), 0.6473275506818872, 1e-12);
  EXPECT_NEAR((Spring{1.0f, 1.0f}.At(0.25, 0.0, 1.0, 2.0)), 0.569523736877163, 1e-12);
  EXPECT_NEAR((Spring{0.5f, 2.0f}.At(0.1, 3.0, -1.0, -4.0)), 2.009779783747279, 1e-12);

  const Spring critical{1.0f, 1.0f};
  EXPECT_EQ(critical.At(0.0, 0.0, 1.0, 0.0), 0.0);
  EXPECT_EQ(critical.At(-1.0, 0.5, 1.0, 3.0), 0.5);
  EXPECT_EQ(critical.VelocityAt(0.0, 0.5, 1.0, 3.0), 3.0);
  for (double t : {0.0, 0.1, 1.0, 100.0}) {
    EXPECT_EQ(critical.At(t, 1.0, 1.0, 0.0), 1.0);
    EXPECT_EQ(critical.VelocityAt(t, 1.0, 1.0, 0.0), 0.0);
  }
  EXPECT_NEAR(critical.At(10.0, 0.0, 1.0, 0.0), 1.0, 1e-9);

  // Out-of-range parameters behave as their bounds.
  const struct {
    Spring given;
    Spring bound;
  } clamps[] = {
      {{0.0f, 0.5f}, {0.02f, 0.5f}}, {{50.0f, 0.5f}, {10.0f, 0.5f}}, {{1.0f, 0.0f}, {1.0f, 0.1f}},
      {{1.0f, 9.0f}, {1.0f, 5.0f}},  {{NAN, NAN}, {0.02f, 0.1f}},
  };
  for (const auto& k : clamps) {
    for (double t : {0.005, 0.3, 2.0}) {
      EXPECT_EQ(k.given.At(t, 0.0, 1.0, 0.5), k.bound.At(t, 0.0, 1.0, 0.5));
      EXPECT_EQ(k.given.SettleTime(0.0, 1.0, 0.5, 0.01), k.bound.SettleTime(0.0, 1.0, 0.5, 0.01));
    }
  }
}

// The velocity is the time derivative of the value in all three regimes, and starts at
// the given start velocity.
TEST(Easing, SpringVelocityIsTheValuesDerivative) {
  const double h = 1e-6;
  for (Spring s : {Spring{0.8f, 0.3f}, Spring{0.8f, 1.0f}, Spring{0.8f, 2.5f}}) {
    SCOPED_TRACE(s.damping);
    for (double t = 0.01; t < 2.0; t += 0.07) {
      const double numeric = (s.At(t + h, 2.0, -1.0, 5.0) - s.At(t - h, 2.0, -1.0, 5.0)) / (2 * h);
      EXPECT_NEAR(s.VelocityAt(t, 2.0, -1.0, 5.0), numeric, 1e-4 * std::max(1.0, std::abs(numeric))) << t;
    }
    EXPECT_NEAR(s.VelocityAt(1e-9, 2.0, -1.0, 5.0), 5.0, 1e-4);
    EXPECT_NEAR(s.At(1e-9, 2.0, -1.0, 5.0), 2.0, 1e-6);
  }
}

TEST(Easing, SpringSettleTime) {
  EXPECT_EQ((Spring{1.0f, 1.0f}.SettleTime(1.0, 1.0, 0.0, 0.01)), 0.0);
  // Already inside the tolerance.
  EXPECT_EQ((Spring{1.0f, 0.5f}.SettleTime(1.0005, 1.0, 0.0, 0.01)), 0.0);
  // A slow, barely damped spring is reported as 10 seconds at most.
  EXPECT_EQ((Spring{10.0f, 0.1f}.SettleTime(0.0, 1.0, 0.0, 1e-3)), 10.0);
  EXPECT_EQ((Spring{50.0f, 0.0f}.SettleTime(0.0, 100.0, 0.0, 0.0)), 10.0);

  // After the settle time the motion stays within the tolerance.
  const struct {
    Spring spring;
    double start, target, velocity, tolerance;
  } cases[] = {
      {{0.5f, 0.3f}, 0.0, 1.0, 0.0, 1e-3},  {{0.5f, 1.0f}, 0.0, 1.0, 0.0, 1e-3},
      {{0.5f, 1.0f}, 0.0, 1.0, 20.0, 1e-3},                                       // critical with a strong push
      {{0.4f, 3.0f}, 5.0, -2.0, 1.0, 1e-2}, {{0.3f, 0.7f}, 0.0, 1.0, -3.0, 0.0},  // default tolerance 1e-6
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.spring.damping);
    const double settle = k.spring.SettleTime(k.start, k.target, k.velocity, k.tolerance);
    EXPECT_GT(settle, 0.0);
    EXPECT_LE(settle, 10.0);
    const double tolerance = k.tolerance > 0.0 ? k.tolerance : 1e-6;
    for (double t = settle; t <= 10.0; t += 0.01) {
      ASSERT_LE(std::abs(k.spring.At(t, k.start, k.target, k.velocity) - k.target), tolerance) << t;
    }
  }
}

}  // namespace
