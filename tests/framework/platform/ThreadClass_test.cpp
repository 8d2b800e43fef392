#include "framework/platform/ThreadClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace zk::platform {
namespace {

// Each case runs on a fresh thread, so the test thread keeps its class.
template <class Body>
void OnFreshThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(ThreadClass, LowerClassesLowerTheCallingThreadOnlyAndNeverRaiseIt) {
  const int testThreadNice = CurrentThreadNiceValue();
  OnFreshThread([] {
    const int base = CurrentThreadNiceValue();
    EXPECT_TRUE(SetCurrentThreadUtilityPriority());
    EXPECT_EQ(CurrentThreadNiceValue(), std::max(base, 10));
    EXPECT_TRUE(SetCurrentThreadBackgroundPriority());
    EXPECT_EQ(CurrentThreadNiceValue(), 19);
    EXPECT_TRUE(SetCurrentThreadUtilityPriority()) << "already lower than utility";
    EXPECT_EQ(CurrentThreadNiceValue(), 19);
  });
  EXPECT_EQ(CurrentThreadNiceValue(), testThreadNice) << "another thread's class is its own";
}

TEST(ThreadClass, RaisingBackNeedsPrivilegeAndReportsWhetherItWorked) {
  OnFreshThread([] {
    SetCurrentThreadUtilityPriority();
    const int lowered = CurrentThreadNiceValue();
    const bool raised = SetCurrentThreadNormalPriority();
    EXPECT_EQ(CurrentThreadNiceValue(), raised ? 0 : lowered);
  });
}

}  // namespace
}  // namespace zk::platform
