#include "project/effects/KineticMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr std::int64_t kSecond = zk::kTicksPerSecond;
using E = zk::KineticEase;

const EffectParam& Param(const std::vector<EffectParam>& params, std::wstring_view name) {
  for (const EffectParam& p : params) {
    if (p.Name() == name) return p;
  }
  ADD_FAILURE() << "no parameter";
  static const EffectParam none;
  return none;
}

using Keys = std::vector<std::pair<std::int64_t, double>>;
Keys KeysOf(const EffectParam& p) {
  Keys keys;
  for (const zk::Keyframe& k : p.value.keys) keys.emplace_back(k.time, k.value);
  return keys;
}

void ExpectKeys(const EffectParam& p, const Keys& expected) {
  const Keys keys = KeysOf(p);
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].first, expected[i].first) << i;
    EXPECT_NEAR(keys[i].second, expected[i].second, 1e-4) << i;
  }
}

KineticAnimationParams Settings() {
  KineticAnimationParams s;
  s.amount = 20;
  s.directionDegrees = 30;
  s.coveragePercent = 25;
  s.easing = E::Linear;
  return s;
}

TEST(KineticMove, SlidesAndDriftOfTheWorkedSettings) {
  const auto in = BuildKineticTransform(KineticMove::slide_in, Settings(), 4 * kSecond, 1920, 1080);
  ExpectKeys(Param(in, L"Position X"), {{0, 332.5537}, {kSecond, 0}});
  ExpectKeys(Param(in, L"Position Y"), {{0, -108}, {kSecond, 0}});
  EXPECT_TRUE(Param(in, L"Scale").value.keys.empty());

  const auto out = BuildKineticTransform(KineticMove::slide_out, Settings(), 4 * kSecond, 1920, 1080);
  ExpectKeys(Param(out, L"Position X"), {{3 * kSecond, 0}, {4 * kSecond, 332.5537}});
  ExpectKeys(Param(out, L"Position Y"), {{3 * kSecond, 0}, {4 * kSecond, -108}});

  const auto drift = BuildKineticTransform(KineticMove::drift, Settings(), 4 * kSecond, 1920, 1080);
  EXPECT_TRUE(Param(drift, L"Scale").value.keys.empty());
  EXPECT_EQ(Param(drift, L"Scale").value.constant, 120);
  ExpectKeys(Param(drift, L"Position X"), {{0, -166.2768}, {4 * kSecond, 166.2768}});
}

TEST(KineticMove, SlideInWithItsDefaultsOvershootsIntoPlace) {
  const std::int64_t d = 10 * kSecond;
  const auto params =
      BuildKineticTransform(KineticMove::slide_in, DefaultKineticParams(KineticMove::slide_in), d, 1920, 1080);
  const Keys x = KeysOf(Param(params, L"Position X"));
  ASSERT_EQ(x.size(), 7u);
  EXPECT_NEAR(x.front().second, -1920, 1e-6);
  EXPECT_NEAR(KeysOf(Param(params, L"Position Y")).front().second, 0, 1e-5);
  EXPECT_EQ(x.back().first, 28 * kSecond / 10);
  EXPECT_EQ(x.back().second, 0);
  bool passed = false;  // the overshoot carries it past its mark before settling
  for (const auto& key : x) passed = passed || key.second > 0;
  EXPECT_TRUE(passed);
}

TEST(KineticMove, SegmentsCoverageAndDegenerateClips) {
  KineticAnimationParams smooth = DefaultKineticParams(KineticMove::slow_zoom_in);
  smooth.easing = E::Smooth;
  const auto zoom = BuildKineticTransform(KineticMove::slow_zoom_in, smooth, 6 * kSecond, 1920, 1080);
  const Keys keys = KeysOf(Param(zoom, L"Scale"));
  ASSERT_EQ(keys.size(), 7u);
  for (size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(keys[k].first, static_cast<std::int64_t>(k) * kSecond);
  EXPECT_EQ(
      KeysOf(Param(BuildKineticTransform(KineticMove::slow_zoom_in, Settings(), kSecond, 10, 10), L"Scale")).size(),
      2u);

  KineticAnimationParams linear = DefaultKineticParams(KineticMove::pop);
  linear.easing = E::Linear;
  const Keys pop = KeysOf(Param(BuildKineticTransform(KineticMove::pop, linear, 10 * kSecond, 10, 10), L"Scale"));
  ASSERT_EQ(pop.size(), 7u);
  EXPECT_GT(pop[4].second, 110) << "the overshoot passes the peak";
  EXPECT_EQ(pop.back().second, 110);

  KineticAnimationParams punch = DefaultKineticParams(KineticMove::punch_in);
  punch.coveragePercent = 0;
  EXPECT_EQ(
      KeysOf(Param(BuildKineticTransform(KineticMove::punch_in, punch, 100 * kSecond, 10, 10), L"Scale")).back().first,
      kSecond);
  punch.coveragePercent = 500;
  EXPECT_EQ(
      KeysOf(Param(BuildKineticTransform(KineticMove::punch_in, punch, 100 * kSecond, 10, 10), L"Scale")).back().first,
      100 * kSecond);

  const auto still = [](KineticMove move) { return BuildKineticTransform(move, Settings(), 0, 1920, 1080); };
  EXPECT_EQ(Param(still(KineticMove::slow_zoom_out), L"Scale").value.constant, 100);
  EXPECT_EQ(Param(still(KineticMove::slow_zoom_in), L"Scale").value.constant, 120);
  EXPECT_NEAR(Param(still(KineticMove::drift), L"Position X").value.constant, 166.2768, 1e-4);
  EXPECT_TRUE(Param(still(KineticMove::drift), L"Position X").value.keys.empty());

  KineticAnimationParams negative = Settings();
  negative.amount = -5;
  for (const auto& key :
       KeysOf(Param(BuildKineticTransform(KineticMove::slow_zoom_in, negative, kSecond, 9, 9), L"Scale"))) {
    EXPECT_EQ(key.second, 100);
  }
}

TEST(KineticMove, KeysNamesAndAccents) {
  KineticMove move = KineticMove::pop;
  EXPECT_FALSE(KineticMoveFromKey("Drift", &move));
  EXPECT_FALSE(KineticMoveFromKey("", &move));
  EXPECT_EQ(move, KineticMove::pop);
  EXPECT_TRUE(KineticMoveFromKey("drift", &move));
  EXPECT_EQ(move, KineticMove::drift);
  EXPECT_TRUE(KineticMoveFromKey("float", nullptr));
  EXPECT_EQ(KineticMoveName(static_cast<KineticMove>(8)), L"Kinetic Move");
  EXPECT_EQ(KineticMoveKey(static_cast<KineticMove>(8)), "");
  EXPECT_EQ(KineticMoveCatalog().size(), 8u);
  EXPECT_EQ(&KineticMoveCatalog(), &KineticMoveCatalog());
  EXPECT_TRUE(KineticMoveAccent(KineticMove::slide_out));
  EXPECT_TRUE(KineticMoveAccent(KineticMove::slow_zoom_out));
  EXPECT_FALSE(KineticMoveAccent(KineticMove::slide_in));
  EXPECT_EQ(DefaultKineticParams(static_cast<KineticMove>(9)).easing, E::Smooth);
  EXPECT_EQ(DefaultKineticParams(KineticMove::float_).directionDegrees, 20);
  // Every other Transform parameter keeps its default.
  const auto params = BuildKineticTransform(KineticMove::pop, {}, kSecond, 10, 10);
  EXPECT_EQ(Param(params, L"Rotation").value.constant, Param(params, L"Rotation").Descriptor().defaultValue);
}

}  // namespace
}  // namespace mt::project
