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

TEST(TitleUnitFrames, OrderSlotsPlaceEachUnitInItsStartOrder) {
  using O = TitleUnitOrder;
  struct Case {
    const char* name;
    O order;
    uint64_t count;
    uint32_t seed;
    std::vector<uint64_t> slots;
  };
  const Case cases[] = {
      {"no units", O::CenterOut, 0, 0, {}},
      {"forward", O::Forward, 3, 0, {0, 1, 2}},
      {"unknown order is forward", static_cast<O>(99), 3, 0, {0, 1, 2}},
      {"reverse", O::Reverse, 3, 0, {2, 1, 0}},
      {"centre out, odd", O::CenterOut, 5, 0, {4, 2, 0, 1, 3}},
      {"centre out, even", O::CenterOut, 4, 0, {2, 0, 1, 3}},
      {"edges in", O::EdgesIn, 5, 0, {0, 2, 4, 3, 1}},
      {"shuffled, seed 0 acts as 1", O::Shuffled, 5, 0, {2, 3, 0, 1, 4}},
      {"shuffled, seed 1", O::Shuffled, 5, 1, {2, 3, 0, 1, 4}},
      {"shuffled, seed 7", O::Shuffled, 5, 7, {0, 2, 1, 4, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleUnitOrderSlots(c.order, c.count, c.seed), c.slots) << c.name;
  }
}

TEST(TitleUnitFrames, StaggerScheduleSpreadsStartsOverTheOverlap) {
  struct Case {
    const char* name;
    uint64_t count;
    double overlap;
    int64_t sync;
    TitleUnitOrder order;
    TitleUnitInterval window;
    TitleUnitSchedule expected;
  };
  const Case cases[] = {
      {"no units", 0, 0.5, 0, TitleUnitOrder::Forward, {0, 100}, {}},
      {"one unit starts at once", 1, 0.5, 0, TitleUnitOrder::Forward, {0, 100}, {{0, 50}}},
      {"forward", 3, 0.5, 0, TitleUnitOrder::Forward, {0, 100}, {{0, 50}, {25, 75}, {50, 100}}},
      {"reverse", 3, 0.5, 0, TitleUnitOrder::Reverse, {0, 100}, {{50, 100}, {25, 75}, {0, 50}}},
      {"sync offset stays in the window",
       3,
       0.5,
       10,
       TitleUnitOrder::Forward,
       {0, 100},
       {{10, 60}, {35, 85}, {60, 100}}},
      {"halves round away from zero", 3, 0.5, 0, TitleUnitOrder::Forward, {0, 3}, {{0, 2}, {1, 2}, {2, 3}}},
      {"overlap above 1 is 1", 2, 3.0, 0, TitleUnitOrder::Forward, {0, 10}, {{0, 0}, {10, 10}}},
      {"empty window", 2, 0.0, 0, TitleUnitOrder::Forward, {5, 5}, {{5, 5}, {5, 5}}},
  };
  for (const Case& c : cases) {
    UnitMotion motion;
    motion.overlap = c.overlap;
    motion.syncOffset = c.sync;
    motion.order = c.order;
    EXPECT_EQ(MakeStaggerSchedule(c.count, motion, c.window), c.expected) << c.name;
  }
}

TEST(TitleUnitFrames, MarksScheduleStartsUnitsAtSortedMarks) {
  struct Case {
    const char* name;
    uint64_t count;
    std::vector<int64_t> marks;
    int64_t sync;
    int64_t unitDuration;
    TitleUnitSchedule expected;
  };
  const Case cases[] = {
      {"no marks", 3, {}, 0, 0, {}},
      {"no units", 0, {10}, 0, 0, {}},
      {"unsorted marks", 3, {50, 10, 30}, 0, 0, {{10, 30}, {30, 50}, {50, 100}}},
      {"extra units share the last mark", 4, {10, 30}, 0, 0, {{10, 30}, {30, 100}, {30, 100}, {30, 100}}},
      {"extra marks play no part", 1, {10, 30, 60}, 0, 0, {{10, 30}}},
      {"unit duration", 2, {10, 30}, 0, 5, {{10, 15}, {30, 35}}},
      {"sync offset clamped to the window", 2, {10, 30}, -20, 0, {{0, 10}, {10, 100}}},
  };
  for (const Case& c : cases) {
    UnitMotion motion;
    motion.syncOffset = c.sync;
    motion.unitDuration = c.unitDuration;
    EXPECT_EQ(MakeMarksSchedule(c.count, motion, c.marks, {0, 100}), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
