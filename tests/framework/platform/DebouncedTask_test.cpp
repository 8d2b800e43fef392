#include "framework/platform/DebouncedTask.h"
#include <algorithm>

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"
#include "support/SyncHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zk::platform {
namespace {

using namespace std::chrono_literals;
using testing::Counter;
using testing::Gate;

// Long enough that the task never fires on its own while a test runs.
constexpr auto kNever = std::chrono::minutes(10);

class DebouncedTaskTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkerFailureHook(nullptr); }
  // A flush, a shutdown or a join that never returns stops the test program instead
  // of hanging it.
  const testing::TestDeadline deadline_;
};

TEST_F(DebouncedTaskTest, ABurstOfRequestsRunsTheTaskOnce) {
  Counter runs;
  DebouncedTask task(kNever, [&] { runs.Add(); });
  std::vector<std::thread> requesters;
  for (int t = 0; t < 4; ++t) {
    requesters.emplace_back([&] {
      for (int i = 0; i < 50; ++i) task.Request();
    });
  }
  for (auto& t : requesters) t.join();
  EXPECT_EQ(runs.Value(), 0u) << "the delay has not passed";
  task.Flush();
  EXPECT_EQ(runs.Value(), 1u);
  task.Flush();  // nothing pending: returns at once
  EXPECT_EQ(runs.Value(), 1u);
  task.Request();
  task.Flush();
  EXPECT_EQ(runs.Value(), 2u);
}

TEST_F(DebouncedTaskTest, FiresByItselfAfterTheDelay) {
  for (const auto delay : {1ms, -5ms}) {
    SCOPED_TRACE(delay.count());
    Counter runs;
    std::atomic<int> nice{-100};
    DebouncedTask task(delay, [&] {
      nice = CurrentThreadNiceValue();
      runs.Add();
    });
    task.Request();
    runs.WaitFor(1);
    task.Shutdown();
    EXPECT_EQ(runs.Value(), 1u);
    EXPECT_GE(nice.load(), 10) << "the task runs at the utility class";
  }
}

// The delay counts from the newest request, not the first: requests spaced
// well below the delay keep postponing the run until the burst is over.
TEST_F(DebouncedTaskTest, EachRequestRestartsTheDelay) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kDelay = 400ms;
  Counter runs;
  std::atomic<Clock::rep> ranAt{0};
  DebouncedTask task(kDelay, [&] {
    ranAt = Clock::now().time_since_epoch().count();
    runs.Add();
  });
  const Clock::time_point burstEnd = Clock::now() + 3 * kDelay;
  Clock::time_point lastAsked = Clock::now();
  Clock::duration longestGap{};
  while (Clock::now() < burstEnd) {
    const Clock::time_point now = Clock::now();  // taken before the request: the task's own clock reads later
    longestGap = std::max(longestGap, now - lastAsked);
    lastAsked = now;
    task.Request();
    std::this_thread::sleep_for(10ms);
  }
  runs.WaitFor(1);
  // A machine that stalled this thread for most of the delay between two
  // requests gave the task a legitimate quiet period: the run proves nothing.
  if (longestGap >= kDelay / 2) GTEST_SKIP() << "the requesting thread stalled for a long gap between requests";
  EXPECT_GE(Clock::duration(ranAt.load()), lastAsked.time_since_epoch() + kDelay)
      << "the task ran before the delay after the last request had passed";
  task.Flush();
  EXPECT_EQ(runs.Value(), 1u) << "the whole burst runs the task once";
}

TEST_F(DebouncedTaskTest, ARequestDuringARunCausesExactlyOneMoreRun) {
  Gate release;
  Counter started;
  Counter runs;
  DebouncedTask task(0ms, [&] {
    started.Add();
    if (started.Value() == 1) release.Wait();
    runs.Add();
  });
  task.Request();
  started.WaitFor(1);
  task.Request();
  task.Request();
  task.Request();
  release.Open();
  runs.WaitFor(2);
  task.Flush();
  EXPECT_EQ(runs.Value(), 2u);
}

TEST_F(DebouncedTaskTest, ShutdownRunsAPendingRequestOnceThenIgnoresRequests) {
  Counter runs;
  DebouncedTask task(kNever, [&] { runs.Add(); });
  task.Request();
  task.Request();
  task.Shutdown();
  EXPECT_EQ(runs.Value(), 1u);
  task.Request();
  task.Flush();
  task.Shutdown();
  EXPECT_EQ(runs.Value(), 1u);
}

TEST_F(DebouncedTaskTest, DestructionRunsAPendingRequest) {
  Counter runs;
  {
    DebouncedTask task(kNever, [&] { runs.Add(); });
    task.Request();
  }
  EXPECT_EQ(runs.Value(), 1u);
}

TEST_F(DebouncedTaskTest, AThrowingTaskIsReportedAndTheTaskKeepsServing) {
  std::vector<std::string> reports;  // the hook runs on the task's thread, before Flush returns
  SetWorkerFailureHook([&](std::string_view where, std::string_view what) {
    reports.push_back(std::string(where) + ": " + std::string(what));
  });
  int calls = 0;
  DebouncedTask task(kNever, [&] {
    if (++calls == 1) throw std::runtime_error("task broke");
  });
  task.Request();
  task.Flush();
  task.Request();
  task.Flush();
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "debounced task: task broke");
}

}  // namespace
}  // namespace zk::platform
