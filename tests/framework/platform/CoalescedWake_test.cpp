#include "framework/platform/CoalescedWake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zk::platform {
namespace {

TEST(CoalescedWakeTest, ManyRaisesPostOnceUntilTaken) {
  CoalescedWake wake;
  int posts = 0;
  wake.Connect([&] {
    ++posts;
    return true;
  });
  EXPECT_TRUE(wake.Raise());
  EXPECT_TRUE(wake.Raise());
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(wake.TakePending());
  EXPECT_FALSE(wake.TakePending());
  EXPECT_TRUE(wake.Raise());
  EXPECT_EQ(posts, 2);
}

TEST(CoalescedWakeTest, APendingWakeIsPostedWhenAPosterConnects) {
  CoalescedWake wake;
  EXPECT_TRUE(wake.Raise());
  int posts = 0;
  wake.Connect([&] {
    ++posts;
    return false;  // the queue refused it
  });
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(wake.Pending()) << "a refused post drops the pending flag";
  EXPECT_FALSE(wake.Raise());
  EXPECT_FALSE(wake.Pending());
}

TEST(CoalescedWakeTest, AClosedWakeRunsNoCallbackAndPostsNothing) {
  CoalescedWake wake;
  int posts = 0;
  wake.Connect([&] {
    ++posts;
    return true;
  });
  int runs = 0;
  std::function<void()> guarded = wake.GuardUiCallback([&] { ++runs; });
  guarded();
  EXPECT_EQ(runs, 1);
  CoalescedWake copy = wake;
  copy.Close();
  guarded();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(wake.Raise());
  EXPECT_FALSE(wake.TakePending());
  EXPECT_EQ(posts, 0);
  wake.Connect([&] { return ++posts > 0; });
  EXPECT_FALSE(wake.Raise()) << "connecting again does not reopen it";
}

TEST(CoalescedWakeTest, RaisesFromManyThreadsPostOnce) {
  CoalescedWake wake;
  std::atomic<int> posts{0};
  wake.Connect([&] {
    ++posts;
    return true;
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < 8; ++i)
    workers.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) wake.Raise();
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(posts.load(), 1);
  EXPECT_TRUE(wake.TakePending());
}

}  // namespace
}  // namespace zk::platform
