#include "framework/ui/motion/Motion.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "framework/ui/motion/SurfaceLight.h"

namespace zk::ui {
namespace {

struct MotionOn {
  MotionOn() { SetInterfaceMotion(InterfaceMotion::On); }
  ~MotionOn() { SetInterfaceMotion(InterfaceMotion::System); }
};

TEST(MotionValue, MovesTowardTheTargetAndStops) {
  MotionOn on;
  MotionValue v(0.0f);
  v.SetDuration(0.1f);
  v.SetTarget(1.0f);
  EXPECT_TRUE(v.Moving());
  EXPECT_TRUE(v.Advance(0.05));
  EXPECT_GT(v.Value(), 0.5f);  // ease-out: past halfway at half time
  EXPECT_LT(v.Value(), 1.0f);
  EXPECT_FALSE(v.Advance(0.06));
  EXPECT_EQ(v.Value(), 1.0f);
  v.Snap(0.25f);
  EXPECT_FALSE(v.Moving());
  EXPECT_EQ(v.Value(), 0.25f);
  v.SetDuration(0.0f);
  v.SetTarget(0.75f);  // no duration: jumps
  EXPECT_EQ(v.Value(), 0.75f);
}

TEST(MotionValue, JumpsWhenInterfaceMotionIsOff) {
  SetInterfaceMotion(InterfaceMotion::Off);
  MotionValue v(0.0f);
  v.SetDuration(1.0f);
  v.SetTarget(1.0f);
  EXPECT_FALSE(v.Moving());
  EXPECT_EQ(v.Value(), 1.0f);
  SetInterfaceMotion(InterfaceMotion::System);
}

struct Counter : MotionTarget {
  int steps = 0;
  int until = 0;
  MotionTarget* endOther = nullptr;
  bool AdvanceMotion(double) override {
    ++steps;
    if (endOther) endOther->EndMotion();
    return steps < until;
  }
};

TEST(MotionTarget, ClockAdvancesUntilTheTargetAnswersFalse) {
  Counter a;
  a.until = 2;
  a.BeginMotion();
  a.BeginMotion();  // registering twice is once
  EXPECT_EQ(ThreadMotionCount(), 1u);
  AdvanceThreadMotion(0.016);
  AdvanceThreadMotion(0.016);
  AdvanceThreadMotion(0.016);
  EXPECT_EQ(a.steps, 2);
  EXPECT_EQ(ThreadMotionCount(), 0u);
}

TEST(MotionTarget, EndingAnotherTargetDuringAStepIsSafe) {
  Counter a;
  Counter b;
  a.until = b.until = 10;
  a.endOther = &b;
  a.BeginMotion();
  b.BeginMotion();
  AdvanceThreadMotion(0.016);
  EXPECT_EQ(b.steps, 0);
  EXPECT_EQ(ThreadMotionCount(), 1u);
  {
    Counter c;
    c.until = 10;
    c.BeginMotion();
    EXPECT_EQ(ThreadMotionCount(), 2u);
  }  // destroyed while registered
  EXPECT_EQ(ThreadMotionCount(), 1u);
  a.EndMotion();
  EXPECT_EQ(ThreadMotionCount(), 0u);
}

// A thread whose first motion is a focus arrival must end cleanly: the
// arrival leaves the thread's clock when it is destroyed, so the clock has to
// outlive it (AddressSanitizer reports the use after free otherwise).
TEST(FocusArrivalTest, AThreadWhoseFirstMotionIsAnArrivalEndsCleanly) {
  bool active = false;
  std::thread worker([&active] {
    auto element = std::make_shared<int>(0);
    StartFocusArrival(element, nullptr);
    active = CurrentFocusArrival().active;
  });
  worker.join();
  EXPECT_TRUE(active);
}

}  // namespace
}  // namespace zk::ui
