#include "framework/ui/render/FrameScheduler.h"

#include <gtest/gtest.h>

namespace zk::ui::render {
namespace {

TEST(FrameScheduler, SlotCountIsClamped) {
  const struct {
    std::size_t asked;
    std::size_t made;
  } cases[] = {{0, 2}, {1, 2}, {3, 3}, {8, 8}, {20, 8}};
  for (const auto& c : cases) EXPECT_EQ(FrameScheduler(c.asked).SlotCount(), c.made) << c.asked;
}

TEST(FrameScheduler, DropsFramesWhenNoSlotIsFree) {
  FrameScheduler scheduler(3);
  EXPECT_TRUE(scheduler.IsIdle());
  for (int i = 0; i < 3; ++i) EXPECT_NE(scheduler.BeginFrame(), nullptr);
  EXPECT_EQ(scheduler.BeginFrame(), nullptr);
  EXPECT_EQ(scheduler.FramesDropped(), 1u);
  EXPECT_EQ(scheduler.FramesRecorded(), 3u);
  EXPECT_FALSE(scheduler.IsIdle());
}

TEST(FrameScheduler, SlotCycleSubmitsOldestFirst) {
  FrameScheduler scheduler(3);
  DisplayList* a = scheduler.BeginFrame();
  DisplayList* b = scheduler.BeginFrame();
  a->AddRect({0, 0, 1, 1}, 0xFF000000u);
  scheduler.EndFrame(b);  // B ends first but was begun later
  scheduler.EndFrame(a);
  EXPECT_TRUE(a->sealed);
  EXPECT_EQ(scheduler.AcquireForSubmit(), a);
  EXPECT_EQ(scheduler.BuffersInFlight(), 1u);
  EXPECT_EQ(scheduler.AcquireForSubmit(), b);
  EXPECT_EQ(scheduler.AcquireForSubmit(), nullptr);
  EXPECT_EQ(scheduler.FramesSubmitted(), 2u);
  scheduler.ReleaseSubmitted(a);
  scheduler.ReleaseSubmitted(b);
  EXPECT_TRUE(scheduler.IsIdle());
  // The freed slot is handed out again, cleared.
  DisplayList* again = scheduler.BeginFrame();
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->commands.empty());
}

TEST(FrameScheduler, CallsOutOfStateChangeNothing) {
  FrameScheduler scheduler(2);
  DisplayList foreign;
  scheduler.EndFrame(&foreign);
  scheduler.EndFrame(nullptr);
  scheduler.ReleaseSubmitted(&foreign);
  EXPECT_EQ(scheduler.Find(&foreign), nullptr);
  DisplayList* a = scheduler.BeginFrame();
  scheduler.EndFrame(a);
  a->AddRect({0, 0, 1, 1}, 0xFF000000u);  // unseals
  scheduler.EndFrame(a);                  // already ready: not sealed again
  EXPECT_FALSE(a->sealed);
  scheduler.ReleaseSubmitted(a);  // only ready: stays ready
  EXPECT_EQ(scheduler.Find(a)->state, FrameScheduler::Ready);
  EXPECT_EQ(scheduler.BuffersInFlight(), 0u);
  EXPECT_EQ(scheduler.AcquireForSubmit(), a);
}

}  // namespace
}  // namespace zk::ui::render
