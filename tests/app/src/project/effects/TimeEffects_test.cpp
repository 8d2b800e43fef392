#include "project/effects/TimeEffects.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(SlowShutter, FrameCount) {
  struct Case {
    std::int32_t choice;
    double fps;
    std::int32_t frames;
  };
  for (const Case& c : {Case{0, 29.97, 1}, Case{3, 30, 8}, Case{5, 60, 16}, Case{2, 0, 4}, Case{-4, 30, 1},
                        Case{9, 30, 16}, Case{4, 24, 12}}) {
    EXPECT_EQ(SlowShutterFrameCount(c.choice, c.fps), c.frames) << c.choice << " " << c.fps;
  }
}

TEST(SlowShutter, SampleTimes) {
  std::int64_t out[16] = {};
  ASSERT_EQ(CollectSlowShutterSampleTimes(10, 1, 0, 100, 4, false, out, 16), 4);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[3], 10);
  ASSERT_EQ(CollectSlowShutterSampleTimes(10, 1, 0, 100, 4, true, out, 16), 4);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[3], 11);
  // Near the clip start the clamped samples collapse into one.
  ASSERT_EQ(CollectSlowShutterSampleTimes(1, 1, 0, 100, 4, false, out, 16), 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  // A single sample without a frame length; the upper bound is at least the lower.
  ASSERT_EQ(CollectSlowShutterSampleTimes(50, 0, 10, 5, 4, false, out, 16), 1);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(CollectSlowShutterSampleTimes(50, 1, 0, 100, 4, false, nullptr, 16), 0);
  EXPECT_EQ(CollectSlowShutterSampleTimes(50, 1, 0, 100, 4, false, out, 0), 0);
  EXPECT_EQ(CollectSlowShutterSampleTimes(50, 1, 0, 100, 40, false, out, 3), 3);
}

TEST(StepRate, HoldFramesAndHeldTime) {
  EXPECT_EQ(StepRateHoldFrames(24, 12), 2);
  EXPECT_EQ(StepRateHoldFrames(30, 24), 1);
  EXPECT_EQ(StepRateHoldFrames(24, 0.5), 24);
  EXPECT_EQ(StepRateHoldFrames(25, 25), 1);
  EXPECT_EQ(StepRateHoldFrames(0, 12), 2);   // frame rate below 1 counts as 24
  EXPECT_EQ(StepRateHoldFrames(30, 12), 3);  // 2.5 rounds away from zero

  EXPECT_EQ(StepRateHeldTime(-50, 10, 2), 0);
  EXPECT_EQ(StepRateHeldTime(-50, 10, 1), -50);
  EXPECT_EQ(StepRateHeldTime(55, 0, 3), 55);
  EXPECT_EQ(StepRateHeldTime(55, 10, 3), 30);
  EXPECT_EQ(StepRateHeldTime(29, 10, 3), 0);
}

zk::Curve Holds(std::initializer_list<std::int64_t> times) {
  zk::Curve c;
  for (std::int64_t t : times) c.SetKey(t, 0, zk::Interpolation::Hold);
  return c;
}

TEST(FrameHold, HeldTimes) {
  const zk::Curve keys = Holds({0, 100});
  EXPECT_EQ(FrameHoldHeldTime(50, 1000, false, keys), 0);
  EXPECT_EQ(FrameHoldHeldTime(50, 1000, true, keys), 100);
  EXPECT_EQ(FrameHoldHeldTime(150, 1000, true, keys), 999);
  EXPECT_EQ(FrameHoldHeldTime(50, 1000, false, Holds({100, 200})), 0);
  EXPECT_EQ(FrameHoldHeldTime(-30, 1000, true, keys), 0);
  EXPECT_EQ(FrameHoldHeldTime(50, 1000, true, zk::Curve{}), 999);
  EXPECT_EQ(FrameHoldHeldTime(50, 1000, false, zk::Curve{}), 0);
  EXPECT_EQ(FrameHoldHeldTime(50, 0, true, zk::Curve{}), 0);
  EXPECT_EQ(FrameHoldHeldTime(5000, 1000, false, Holds({2000})), 999);       // clamped to the clip
  EXPECT_EQ(FrameHoldHeldTime(5000, 1000, false, Holds({900, 1500})), 999);  // clamped
}

TEST(Timecode, TextAndLayout) {
  EXPECT_EQ(TimecodeOverlayText(123456789, zk::Rational{0, 0}, 0), L"00:00:00:00");
  EXPECT_EQ(TimecodeOverlayText(123456789, zk::Rational{0, 1}, 1), L"00:00:00:00");
  EXPECT_EQ(TimecodeOverlayText(zk::kTicksPerSecond * 2, zk::Rational{25, 1}, 1), L"50");

  float x = 0, y = 0, w = 0, h = 0;
  std::int32_t column = -1, row = -1;
  TimecodeOverlayLayout(1920, 1080, 5, 5, &x, &y, &w, &h, &column, &row);
  EXPECT_FLOAT_EQ(w, 437.4f);
  EXPECT_FLOAT_EQ(h, 102.6f);
  EXPECT_FLOAT_EQ(x, 1455.6f);
  EXPECT_FLOAT_EQ(y, 950.4f);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 2);
  TimecodeOverlayLayout(10, 10, 1, 50, &x, nullptr, nullptr, nullptr, &column, nullptr);
  EXPECT_EQ(x, 0.0f);  // a box wider than the frame starts at 0
  EXPECT_EQ(column, 1);
}

}  // namespace
}  // namespace mt::project
