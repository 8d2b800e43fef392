#include "framework/platform/WorkQueue.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"
#include "support/SyncHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk::platform {
namespace {

using testing::Counter;
using ::testing::ElementsAre;
using testing::Gate;
using ::testing::IsEmpty;

// What the worker function saw and did; tests choose serials that block at
// the gate or throw.
struct Probe {
  Gate release;
  Counter started;      // worker function entered
  Counter completions;  // completion callback called
  std::set<std::uint64_t> blocking;
  std::set<std::uint64_t> throwing;

  std::mutex mutex;
  std::vector<std::uint64_t> ran;
  std::vector<int> niceValues;

  std::vector<std::uint64_t> Ran() {
    std::lock_guard lock(mutex);
    return ran;
  }
};

using IntQueue = WorkQueue<int, int>;

// Results are request * 10; a negative request publishes nothing.
std::unique_ptr<IntQueue> MakeQueue(WorkQueueOptions options, Probe& probe) {
  auto queue = std::make_unique<IntQueue>(options, [&probe](int request, std::uint64_t serial) -> std::optional<int> {
    {
      std::lock_guard lock(probe.mutex);
      probe.ran.push_back(serial);
      probe.niceValues.push_back(CurrentThreadNiceValue());
    }
    probe.started.Add();
    if (probe.blocking.count(serial)) probe.release.Wait();
    if (probe.throwing.count(serial)) throw std::runtime_error("boom " + std::to_string(serial));
    if (request < 0) return std::nullopt;
    return request * 10;
  });
  queue->SetCompletionCallback([&probe] { probe.completions.Add(); });
  return queue;
}

class WorkQueueTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkerFailureHook(nullptr); }
  // First, so it outlives every queue the test makes: a shutdown or a destructor that
  // never returns stops the test program instead of hanging it.
  const testing::TestDeadline deadline_;
  Probe probe;
};

TEST_F(WorkQueueTest, CancelBeforeDropsWaitingRunningAndPublishedWork) {
  probe.blocking = {2};
  auto queue = MakeQueue({.threads = 1, .maxPending = 8}, probe);

  ASSERT_TRUE(queue->Enqueue(1, 1));
  probe.completions.WaitFor(1);  // serial 1 published, not yet taken
  ASSERT_TRUE(queue->Enqueue(2, 2));
  probe.started.WaitFor(2);  // serial 2 is being computed
  ASSERT_TRUE(queue->Enqueue(3, 3));
  ASSERT_TRUE(queue->Enqueue(4, 4));

  queue->CancelBefore(4);
  EXPECT_FALSE(queue->Enqueue(9, 3)) << "a serial below the threshold is refused";
  queue->CancelBefore(2);
  EXPECT_FALSE(queue->Enqueue(9, 3)) << "the threshold never goes down";
  ASSERT_TRUE(queue->Enqueue(5, 5));

  probe.release.Open();
  probe.completions.WaitFor(3);  // 1 earlier, then 4 and 5

  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(40, 50));
  EXPECT_THAT(probe.Ran(), ElementsAre(1, 2, 4, 5)) << "waiting serial 3 must never run";
  EXPECT_THAT(queue->TakeCompleted(), IsEmpty());
}

TEST_F(WorkQueueTest, OneThreadRunsAndPublishesInAcceptanceOrder) {
  auto queue = MakeQueue({.threads = 1, .maxPending = 64}, probe);
  std::vector<int> expected;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(queue->Enqueue(i, 100 + i));
    expected.push_back(i * 10);
  }
  probe.completions.WaitFor(50);
  EXPECT_EQ(queue->TakeCompleted(), expected);
}

TEST_F(WorkQueueTest, SeveralThreadsCompleteEveryRequestOnce) {
  auto queue = MakeQueue({.threads = 4, .maxPending = 1000}, probe);
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(queue->Enqueue(i, i + 1));
  probe.completions.WaitFor(400);
  std::vector<int> results = queue->TakeCompleted();
  std::sort(results.begin(), results.end());
  std::vector<int> expected(400);
  for (int i = 0; i < 400; ++i) expected[i] = i * 10;
  EXPECT_EQ(results, expected);
}

TEST_F(WorkQueueTest, MaxPendingBoundsWaitingRequests) {
  struct Case {
    const char* name;
    std::uint64_t maxPending;
    std::size_t accepted;  // of three attempts while the worker is busy
  };
  const Case cases[] = {
      {"zero counts as one", 0, 1},
      {"two waiting, third refused", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe local;
    local.blocking = {1};
    auto queue = MakeQueue({.threads = 1, .maxPending = c.maxPending}, local);
    ASSERT_TRUE(queue->Enqueue(1, 1));
    local.started.WaitFor(1);
    std::size_t accepted = 0;
    for (int i = 2; i <= 4; ++i) accepted += queue->Enqueue(i, i) ? 1 : 0;
    EXPECT_EQ(accepted, c.accepted);
    local.release.Open();
    local.completions.WaitFor(1 + c.accepted);
    EXPECT_EQ(queue->TakeCompleted().size(), 1 + c.accepted);
  }
}

TEST_F(WorkQueueTest, LatestOnlyKeepsTheNewestRequestAndDropsOlderResults) {
  probe.blocking = {1};
  auto queue = MakeQueue({.threads = 1, .maxPending = 1, .latestOnly = true}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  probe.started.WaitFor(1);
  EXPECT_TRUE(queue->Enqueue(2, 2));
  EXPECT_TRUE(queue->Enqueue(3, 3));
  EXPECT_TRUE(queue->Enqueue(4, 4));
  probe.release.Open();
  probe.completions.WaitFor(1);
  // Serial 1 finished after newer requests were accepted: its result is stale.
  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(40));
  EXPECT_THAT(probe.Ran(), ElementsAre(1, 4));
}

TEST_F(WorkQueueTest, ZeroThreadsStillStartsOneWorker) {
  auto queue = MakeQueue({.threads = 0}, probe);
  ASSERT_TRUE(queue->Enqueue(7, 1));
  probe.completions.WaitFor(1);
  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(70));
}

TEST_F(WorkQueueTest, AWorkerWithoutResultPublishesNothing) {
  auto queue = MakeQueue({.threads = 1, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(-1, 1));
  ASSERT_TRUE(queue->Enqueue(2, 2));
  probe.completions.WaitFor(1);
  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(20));
  EXPECT_THAT(probe.Ran(), ElementsAre(1, 2));
}

TEST_F(WorkQueueTest, WorkersRunAtTheUtilityClass) {
  auto queue = MakeQueue({.threads = 2, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  ASSERT_TRUE(queue->Enqueue(2, 2));
  probe.completions.WaitFor(2);
  std::lock_guard lock(probe.mutex);
  for (int nice : probe.niceValues) EXPECT_GE(nice, 10);
}

TEST_F(WorkQueueTest, ShutdownRefusesNewWorkAndIsIdempotent) {
  auto queue = MakeQueue({.threads = 1, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  probe.completions.WaitFor(1);
  queue->Shutdown();
  EXPECT_THAT(queue->TakeCompleted(), IsEmpty()) << "published results are discarded";
  EXPECT_FALSE(queue->Enqueue(2, 2));
  queue->Shutdown();
  EXPECT_FALSE(queue->Enqueue(3, 3));
}

TEST_F(WorkQueueTest, ARefusedRequestIsLeftWithTheCaller) {
  WorkQueue<std::string, std::string> queue({.threads = 1},
                                            [](std::string s, std::uint64_t) { return std::optional(s); });
  queue.Shutdown();
  std::string request = "a request long enough to be allocated on the heap";
  EXPECT_FALSE(queue.Enqueue(std::move(request), 1));
  EXPECT_EQ(request, "a request long enough to be allocated on the heap");
}

// Opens a gate when destroyed: shows the moment Shutdown releases the
// completion callback, after it has set the shutdown flag.
struct OpensOnDestruction {
  explicit OpensOnDestruction(Gate* g) : gate(g) {}
  OpensOnDestruction(const OpensOnDestruction&) = delete;
  ~OpensOnDestruction() { gate->Open(); }
  Gate* gate;
};

TEST_F(WorkQueueTest, ShutdownDiscardsOrRunsWaitingRequests) {
  struct Case {
    bool runPendingOnShutdown;
    std::vector<std::uint64_t> ran;
  };
  const Case cases[] = {{false, {1}}, {true, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runPendingOnShutdown ? "run pending" : "discard pending");
    Probe local;
    local.blocking = {1};
    auto queue = MakeQueue({.threads = 1, .maxPending = 4, .runPendingOnShutdown = c.runPendingOnShutdown}, local);
    auto opener = std::make_shared<OpensOnDestruction>(&local.release);
    queue->SetCompletionCallback([opener] {});
    opener.reset();
    ASSERT_TRUE(queue->Enqueue(1, 1));
    local.started.WaitFor(1);
    ASSERT_TRUE(queue->Enqueue(2, 2));
    ASSERT_TRUE(queue->Enqueue(3, 3));
    queue->Shutdown();  // releases serial 1 by dropping the callback, then joins
    EXPECT_EQ(local.Ran(), c.ran);
    EXPECT_THAT(queue->TakeCompleted(), IsEmpty());
  }
}

TEST_F(WorkQueueTest, AThrowingWorkerIsReportedAndItsJobFailed) {
  std::mutex reportMutex;
  std::vector<std::string> reports;
  SetWorkerFailureHook([&](std::string_view where, std::string_view what) {
    std::lock_guard lock(reportMutex);
    reports.push_back(std::string(where) + ": " + std::string(what));
  });
  probe.throwing = {2};
  auto queue = MakeQueue({.threads = 1, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  ASSERT_TRUE(queue->Enqueue(2, 2));
  ASSERT_TRUE(queue->Enqueue(3, 3));
  probe.completions.WaitFor(3);  // a failure also calls the completion callback

  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(10, 30)) << "the worker keeps serving after a throw";
  EXPECT_THAT(queue->TakeFailed(), ElementsAre(2));
  EXPECT_THAT(queue->TakeFailed(), IsEmpty());
  std::lock_guard lock(reportMutex);
  EXPECT_THAT(reports, ElementsAre("work queue: boom 2"));
}

TEST_F(WorkQueueTest, FailuresOfSupersededSerialsAreDropped) {
  SetWorkerFailureHook([](std::string_view, std::string_view) {});
  probe.throwing = {1};
  auto queue = MakeQueue({.threads = 1, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  probe.completions.WaitFor(1);
  queue->CancelBefore(2);
  EXPECT_THAT(queue->TakeFailed(), IsEmpty());
}

}  // namespace
}  // namespace zk::platform
