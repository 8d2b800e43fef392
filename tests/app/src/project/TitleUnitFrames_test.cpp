#include "project/TitleUnitFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mt::project {
namespace {

using P = TitleAnimationPreset;

const TitleUnitFrame kIdentity{};

TEST(TitleUnitFrames, EasesMeetTheirEndsAndShape) {
  for (const TitleUnitEase ease :
       {TitleUnitEase::Linear, TitleUnitEase::OutCubic, TitleUnitEase::OutBack, TitleUnitEase::InOutCubic}) {
    EXPECT_NEAR(EaseTitleUnitProgress(ease, 0.0), 0.0, 1e-12);
    EXPECT_NEAR(EaseTitleUnitProgress(ease, 1.0), 1.0, 1e-12);
  }
  EXPECT_DOUBLE_EQ(EaseTitleUnitProgress(TitleUnitEase::OutCubic, 0.5), 0.875);
  EXPECT_DOUBLE_EQ(EaseTitleUnitProgress(TitleUnitEase::InOutCubic, 0.25), 0.0625);
  EXPECT_DOUBLE_EQ(EaseTitleUnitProgress(TitleUnitEase::InOutCubic, 0.75), 0.9375);
  EXPECT_GT(EaseTitleUnitProgress(TitleUnitEase::OutBack, 0.8), 1.0) << "out-back overshoots";
}

TEST(TitleUnitFrames, PresetCurves) {
  EXPECT_EQ(PresetUnitFrame(P::FadeUnits, 0.25, 0), (TitleUnitFrame{0, 0, 1, 1, 0, 0, 0, 0.25, 0, {1, 1, 1, 1}}));
  EXPECT_DOUBLE_EQ(PresetUnitFrame(P::WordPop, 0.25, 0).opacity, 0.875);
  EXPECT_DOUBLE_EQ(PresetUnitFrame(P::Typewriter, 0.25, 0).opacity, 0.875);
  EXPECT_EQ(PresetUnitFrame(P::Marquee, 0.25, 0).scaleX, 1.0);

  const TitleUnitFrame even = PresetUnitFrame(P::WordTumble, 0.0, 0);
  const TitleUnitFrame odd = PresetUnitFrame(P::WordTumble, 0.0, 1);
  EXPECT_DOUBLE_EQ(even.rotation, 150);
  EXPECT_DOUBLE_EQ(odd.rotation, -150);
  EXPECT_DOUBLE_EQ(even.scaleX, 0.45);
  EXPECT_DOUBLE_EQ(even.offsetY, -0.09);
  EXPECT_DOUBLE_EQ(even.opacity, 0.0);

  const struct { double x, k; } snaps[] = {{0.2, 1.0}, {0.3, 0.75}, {0.99, 0.25}, {1.0, 0.0}};
  for (const auto& snap : snaps) {
    EXPECT_DOUBLE_EQ(PresetUnitFrame(P::ShearSnap, snap.x, 0).skewX, 30 * snap.k) << snap.x;
    EXPECT_DOUBLE_EQ(PresetUnitFrame(P::ShearSnap, snap.x, 1).skewY, 8 * snap.k) << snap.x;
  }

  const TitleUnitFrame candy = PresetUnitFrame(P::CandyPop, 0.0, 7);
  EXPECT_EQ(candy.color.r, 1.0f);
  EXPECT_NEAR(candy.color.g, 0xC2 / 255.0, 1e-6);
  EXPECT_NEAR(candy.color.b, 0x4B / 255.0, 1e-6);
  EXPECT_EQ(candy.color.a, 1.0f);
  EXPECT_DOUBLE_EQ(candy.colorWeight, 1.0);
  EXPECT_EQ(PresetUnitFrame(P::ConfettiToss, 0.0, 1).color, candy.color);

  const TitleUnitFrame rainbow = PresetUnitFrame(P::RainbowMorph, 0.0, 0);
  EXPECT_EQ(rainbow.color.r, 1.0f);
  EXPECT_NEAR(rainbow.color.g, 0.38, 1e-6);
  EXPECT_NEAR(rainbow.color.b, 0.38, 1e-6);

  for (int preset = 0; preset <= 20; ++preset) {
    for (const uint64_t unit : {0u, 1u, 5u}) {
      const TitleUnitFrame rest = PresetUnitFrame(static_cast<P>(preset), 1.0, unit);
      EXPECT_NEAR(rest.offsetX, 0, 1e-12) << preset;
      EXPECT_NEAR(rest.offsetY, 0, 1e-12) << preset;
      EXPECT_NEAR(rest.scaleX, 1, 1e-12) << preset;
      EXPECT_NEAR(rest.scaleY, 1, 1e-12) << preset;
      EXPECT_NEAR(rest.rotation, 0, 1e-12) << preset;
      EXPECT_NEAR(rest.skewX, 0, 1e-12) << preset;
      EXPECT_NEAR(rest.opacity, 1, 1e-12) << preset;
      EXPECT_NEAR(rest.colorWeight, 0, 1e-12) << preset;
    }
  }
}

TEST(TitleUnitFrames, CustomMotionComesToRestOverEachUnitsInterval) {
  UnitMotion motion;
  motion.offsetY = 0.2;
  const TitleUnitSchedule schedule = {{0, 100}, {100, 200}};
  const std::vector<TitleUnitFrame> half =
      EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, motion, 50);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_DOUBLE_EQ(half[0].offsetY, 0.1);
  EXPECT_DOUBLE_EQ(half[0].opacity, 1.0);
  EXPECT_DOUBLE_EQ(half[1].offsetY, 0.2) << "entrance state before its start";
  // After every unit rested nothing needs a transform.
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, motion, 200).empty());

  motion.preState = TitleUnitPreState::Neutral;
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, {{10, 20}, {30, 40}}, motion, 5).empty());
  const auto neutral = EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, motion, 50);
  ASSERT_EQ(neutral.size(), 2u);
  EXPECT_EQ(neutral[1], kIdentity) << "a neutral unit waits at rest";

  motion.preState = TitleUnitPreState::Entrance;
  motion.colorMix = 0.5;
  motion.color = {1, 0, 0, 1};
  const auto tinted = EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, motion, 0);
  EXPECT_DOUBLE_EQ(tinted[0].colorWeight, 0.5);
  EXPECT_EQ(tinted[0].color, (zk::Color{1, 0, 0, 1}));

  // Nothing to evaluate: no motion, mismatched counts, empty text.
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, UnitMotion{}, 50).empty());
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"ab cd ef", TitleAnimationUnit::Word, schedule, motion, 50).empty());
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"", TitleAnimationUnit::Word, schedule, motion, 50).empty());

  UnitMotion pop;
  pop.preset = P::WordPop;
  const auto popped = EvaluateTitleUnitFrames(L"ab cd", TitleAnimationUnit::Word, schedule, pop, 150);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], PresetUnitFrame(P::WordPop, 1.0, 0));
  EXPECT_EQ(popped[1], PresetUnitFrame(P::WordPop, 0.5, 1));
}

}  // namespace
}  // namespace mt::project
