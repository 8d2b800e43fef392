#include "framework/platform/WorkQueue.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"
#include "support/SyncHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Job sizes that make every job count as large (workers side by side) or as
// small (one worker at a time, another standing by), whatever the build's speed.
struct JobSizing {
  const char* name;
  std::chrono::nanoseconds smallJob;
};
constexpr JobSizing kJobSizings[] = {
    {"jobs never small", std::chrono::nanoseconds(0)},
    {"jobs always small", std::chrono::hours(1)},
};

using testing::Counter;
using testing::Gate;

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
  ASSERT_TRUE(probe.completions.WaitFor(1));  // serial 1 published, not yet taken
  ASSERT_TRUE(queue->Enqueue(2, 2));
  ASSERT_TRUE(probe.started.WaitFor(2));  // serial 2 is being computed
  ASSERT_TRUE(queue->Enqueue(3, 3));
  ASSERT_TRUE(queue->Enqueue(4, 4));

  queue->CancelBefore(4);
  EXPECT_FALSE(queue->Enqueue(9, 3)) << "a serial below the threshold is refused";
  queue->CancelBefore(2);
  EXPECT_FALSE(queue->Enqueue(9, 3)) << "the threshold never goes down";
  ASSERT_TRUE(queue->Enqueue(5, 5));

  probe.release.Open();
  ASSERT_TRUE(probe.completions.WaitFor(3));  // 1 earlier, then 4 and 5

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
  ASSERT_TRUE(probe.completions.WaitFor(50));
  EXPECT_EQ(queue->TakeCompleted(), expected);
}

TEST_F(WorkQueueTest, SeveralThreadsCompleteEveryRequestOnce) {
  auto queue = MakeQueue({.threads = 4, .maxPending = 1000}, probe);
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(queue->Enqueue(i, i + 1));
  ASSERT_TRUE(probe.completions.WaitFor(400));
  std::vector<int> results = queue->TakeCompleted();
  std::sort(results.begin(), results.end());
  std::vector<int> expected(400);
  for (int i = 0; i < 400; ++i) expected[i] = i * 10;
  EXPECT_EQ(results, expected);
}

TEST_F(WorkQueueTest, MaxPendingBoundsWaitingRequests) {
  struct Case {
    const char* name;
    std::uint64_t threads;
    std::uint64_t maxPending;
    std::size_t accepted;  // of three attempts while every worker is busy
  };
  const Case cases[] = {
      {"zero counts as one", 1, 0, 1},
      {"two waiting, third refused", 1, 2, 2},
      {"requests running on several workers wait no more", 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe local;
    const auto busy = static_cast<int>(c.threads);
    for (int i = 1; i <= busy; ++i) local.blocking.insert(i);
    auto queue = MakeQueue({.threads = c.threads, .maxPending = c.maxPending}, local);
    for (int i = 1; i <= busy; ++i) {
      ASSERT_TRUE(queue->Enqueue(i, i));
      ASSERT_TRUE(local.started.WaitFor(i));
    }
    std::size_t accepted = 0;
    for (int i = busy + 1; i <= busy + 3; ++i) accepted += queue->Enqueue(i, i) ? 1 : 0;
    EXPECT_EQ(accepted, c.accepted);
    local.release.Open();
    ASSERT_TRUE(local.completions.WaitFor(busy + c.accepted));
    EXPECT_EQ(queue->TakeCompleted().size(), busy + c.accepted);
  }
}

TEST_F(WorkQueueTest, LatestOnlyKeepsTheNewestRequestAndDropsOlderResults) {
  probe.blocking = {1};
  auto queue = MakeQueue({.threads = 1, .maxPending = 1, .latestOnly = true}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  ASSERT_TRUE(probe.started.WaitFor(1));
  EXPECT_TRUE(queue->Enqueue(2, 2));
  EXPECT_TRUE(queue->Enqueue(3, 3));
  EXPECT_TRUE(queue->Enqueue(4, 4));
  probe.release.Open();
  ASSERT_TRUE(probe.completions.WaitFor(1));
  // Serial 1 finished after newer requests were accepted: its result is stale.
  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(40));
  EXPECT_THAT(probe.Ran(), ElementsAre(1, 4));
}

TEST_F(WorkQueueTest, ZeroThreadsStillStartsOneWorker) {
  auto queue = MakeQueue({.threads = 0}, probe);
  ASSERT_TRUE(queue->Enqueue(7, 1));
  ASSERT_TRUE(probe.completions.WaitFor(1));
  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(70));
}

TEST_F(WorkQueueTest, AWorkerWithoutResultPublishesNothing) {
  auto queue = MakeQueue({.threads = 1, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(-1, 1));
  ASSERT_TRUE(queue->Enqueue(2, 2));
  ASSERT_TRUE(probe.completions.WaitFor(1));
  EXPECT_THAT(queue->TakeCompleted(), ElementsAre(20));
  EXPECT_THAT(probe.Ran(), ElementsAre(1, 2));
}

TEST_F(WorkQueueTest, WorkersRunAtTheUtilityClass) {
  auto queue = MakeQueue({.threads = 2, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  ASSERT_TRUE(queue->Enqueue(2, 2));
  ASSERT_TRUE(probe.completions.WaitFor(2));
  std::lock_guard lock(probe.mutex);
  for (int nice : probe.niceValues) EXPECT_GE(nice, 10);
}

TEST_F(WorkQueueTest, ShutdownRefusesNewWorkAndIsIdempotent) {
  auto queue = MakeQueue({.threads = 1, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  ASSERT_TRUE(probe.completions.WaitFor(1));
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
    ASSERT_TRUE(local.started.WaitFor(1));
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
  ASSERT_TRUE(probe.completions.WaitFor(3));  // a failure also calls the completion callback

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
  ASSERT_TRUE(probe.completions.WaitFor(1));
  queue->CancelBefore(2);
  EXPECT_THAT(queue->TakeFailed(), IsEmpty());
}

TEST_F(WorkQueueTest, FailuresOnSeveralWorkersAreEachListedAndReportedOnce) {
  std::atomic<int> reports{0};
  SetWorkerFailureHook([&](std::string_view, std::string_view) { reports.fetch_add(1); });
  for (std::uint64_t serial = 7; serial <= 400; serial += 7) probe.throwing.insert(serial);
  auto queue = MakeQueue({.threads = 4, .maxPending = 400}, probe);
  for (int i = 1; i <= 400; ++i) ASSERT_TRUE(queue->Enqueue(i, i));
  ASSERT_TRUE(probe.completions.WaitFor(400));

  std::vector<std::uint64_t> failed = queue->TakeFailed();
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, std::vector<std::uint64_t>(probe.throwing.begin(), probe.throwing.end()));
  EXPECT_EQ(queue->TakeCompleted().size(), 400 - probe.throwing.size());
  EXPECT_EQ(reports.load(), static_cast<int>(probe.throwing.size()));
}

TEST_F(WorkQueueTest, AWaitingRequestStartsOnAFreeWorkerInAcceptanceOrder) {
  for (const JobSizing& sizing : kJobSizings) {
    SCOPED_TRACE(sizing.name);
    Probe local;
    local.blocking = {1000};
    auto queue = MakeQueue({.threads = 2, .maxPending = 128, .smallJob = sizing.smallJob}, local);
    for (int i = 100; i < 200; ++i) ASSERT_TRUE(queue->Enqueue(-1, i));  // enough for the workers to time a few
    ASSERT_TRUE(local.started.WaitFor(100));
    ASSERT_TRUE(queue->Enqueue(1, 1000));
    ASSERT_TRUE(local.started.WaitFor(101));
    for (int i = 2; i <= 6; ++i) ASSERT_TRUE(queue->Enqueue(i, 1000 + i));
    ASSERT_TRUE(local.completions.WaitFor(5)) << "serial 1000 holds one worker; the other serves the rest";
    const std::vector<std::uint64_t> ran = local.Ran();
    EXPECT_THAT(std::vector<std::uint64_t>(ran.begin() + 100, ran.end()),
                ElementsAre(1000, 1002, 1003, 1004, 1005, 1006));
    local.release.Open();
  }
}

// Sets a flag when destroyed: shows that nothing holds a callback any more.
struct SetsOnDestruction {
  explicit SetsOnDestruction(std::atomic<bool>* f) : flag(f) {}
  SetsOnDestruction(const SetsOnDestruction&) = delete;
  ~SetsOnDestruction() { flag->store(true); }
  std::atomic<bool>* flag;
};

TEST_F(WorkQueueTest, AReplacedCompletionCallbackIsReleasedAndTheNewOneCalled) {
  auto queue = MakeQueue({.threads = 4, .maxPending = 4}, probe);
  ASSERT_TRUE(queue->Enqueue(1, 1));
  ASSERT_TRUE(probe.completions.WaitFor(1));  // every worker has had a chance to use the callback
  std::atomic<bool> released{false};
  auto captured = std::make_shared<SetsOnDestruction>(&released);
  queue->SetCompletionCallback([captured] {});
  captured.reset();
  Counter replacementCalls;
  queue->SetCompletionCallback([&replacementCalls] { replacementCalls.Add(); });
  EXPECT_TRUE(released.load()) << "no worker may keep a replaced callback";
  ASSERT_TRUE(queue->Enqueue(2, 2));
  ASSERT_TRUE(replacementCalls.WaitFor(1));
  EXPECT_EQ(probe.completions.Value(), 1u);
}

// ---- Several workers racing the owner ---------------------------------------

TEST_F(WorkQueueTest, CancellationRacingSeveralWorkersNeitherRepeatsNorLosesARequest) {
  constexpr std::uint64_t kRequests = 3000;
  constexpr std::uint64_t kKept = 2000;  // the last threshold: every request from here on must run
  for (const JobSizing& sizing : kJobSizings) {
    for (const std::uint64_t threads : {2u, 4u, 15u}) {
      SCOPED_TRACE(std::string(sizing.name) + ", " + std::to_string(threads) + " threads");
      std::vector<std::atomic<int>> runs(kRequests + 1);
      Counter published;
      WorkQueue<std::uint64_t, std::uint64_t> queue(
          {.threads = threads, .maxPending = kRequests, .smallJob = sizing.smallJob},
          [&runs](std::uint64_t request, std::uint64_t serial) -> std::optional<std::uint64_t> {
            runs[serial].fetch_add(1);
            return request;
          });
      queue.SetCompletionCallback([&published] { published.Add(); });

      std::uint64_t threshold = 0;
      std::vector<int> taken(kRequests + 1);
      auto take = [&] {
        for (std::uint64_t serial : queue.TakeCompleted()) {
          EXPECT_GE(serial, threshold) << "a result below the threshold reached the owner";
          ++taken[serial];
        }
      };
      for (std::uint64_t serial = 1; serial <= kRequests; ++serial) {
        ASSERT_TRUE(queue.Enqueue(serial, serial));
        if (serial % 100 == 0) {
          threshold = std::min(serial - 50, kKept);
          queue.CancelBefore(threshold);
          take();
        }
      }
      auto allKeptTaken = [&] {
        return std::all_of(taken.begin() + kKept, taken.end(), [](int count) { return count != 0; });
      };
      while (!allKeptTaken()) {
        const std::size_t seen = published.Value();
        take();
        if (allKeptTaken()) break;
        ASSERT_TRUE(published.WaitFor(seen + 1)) << "requests from the last threshold on never finished";
      }
      queue.Shutdown();

      for (std::uint64_t serial = 1; serial <= kRequests; ++serial) {
        ASSERT_LE(runs[serial].load(), 1) << "serial " << serial << " ran twice";
        ASSERT_LE(taken[serial], 1) << "serial " << serial << " was taken twice";
        if (serial >= kKept) {
          ASSERT_EQ(runs[serial].load(), 1) << "serial " << serial << " never ran";
        }
      }
    }
  }
}

TEST_F(WorkQueueTest, ShutdownAmidSeveralWorkersRunsEachRequestAtMostOnce) {
  constexpr std::uint64_t kRequests = 2000;
  struct Case {
    bool runPendingOnShutdown;
    std::uint64_t threads;
  };
  const Case cases[] = {{false, 2}, {false, 8}, {true, 2}, {true, 8}};
  for (const JobSizing& sizing : kJobSizings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(sizing.name) + (c.runPendingOnShutdown ? ", run pending, " : ", discard pending, ") +
                   std::to_string(c.threads) + " threads");
      std::vector<std::atomic<int>> runs(kRequests + 1);
      WorkQueue<int, int> queue({.threads = c.threads,
                                 .maxPending = kRequests,
                                 .runPendingOnShutdown = c.runPendingOnShutdown,
                                 .smallJob = sizing.smallJob},
                                [&runs](int, std::uint64_t serial) -> std::optional<int> {
                                  runs[serial].fetch_add(1);
                                  return 0;
                                });
      for (std::uint64_t serial = 1; serial <= kRequests; ++serial) ASSERT_TRUE(queue.Enqueue(0, serial));
      queue.Shutdown();

      auto total = [&] {
        int sum = 0;
        for (const auto& count : runs) sum += count.load();
        return sum;
      };
      const int ranBeforeReturn = total();
      for (std::uint64_t serial = 1; serial <= kRequests; ++serial) {
        ASSERT_LE(runs[serial].load(), 1) << "serial " << serial << " ran twice";
        if (c.runPendingOnShutdown) {
          ASSERT_EQ(runs[serial].load(), 1) << "serial " << serial << " was lost";
        }
      }
      EXPECT_FALSE(queue.Enqueue(0, kRequests + 1));
      EXPECT_THAT(queue.TakeCompleted(), IsEmpty());
      EXPECT_EQ(total(), ranBeforeReturn) << "a job ran after Shutdown returned";
    }
  }
}

TEST_F(WorkQueueTest, LatestOnlyResultsFromSeveralWorkersNeverGoBackwards) {
  constexpr std::uint64_t kRequests = 5000;
  for (const JobSizing& sizing : kJobSizings) {
    SCOPED_TRACE(sizing.name);
    std::vector<std::atomic<int>> runs(kRequests + 1);
    Counter published;
    WorkQueue<std::uint64_t, std::uint64_t> queue(
        {.threads = 4, .latestOnly = true, .smallJob = sizing.smallJob},
        [&runs](std::uint64_t request, std::uint64_t serial) -> std::optional<std::uint64_t> {
          runs[serial].fetch_add(1);
          return request;
        });
    queue.SetCompletionCallback([&published] { published.Add(); });

    std::uint64_t newest = 0;
    auto take = [&] {
      for (std::uint64_t serial : queue.TakeCompleted()) {
        EXPECT_GT(serial, newest) << "an older request's result came after a newer one's";
        newest = std::max(newest, serial);
      }
    };
    for (std::uint64_t serial = 1; serial <= kRequests; ++serial) {
      ASSERT_TRUE(queue.Enqueue(serial, serial));
      if (serial % 10 == 0) take();
    }
    while (newest != kRequests) {
      const std::size_t seen = published.Value();
      take();
      if (newest == kRequests) break;
      ASSERT_TRUE(published.WaitFor(seen + 1)) << "the newest request's result never came";
    }
    for (const auto& count : runs) ASSERT_LE(count.load(), 1);
  }
}

TEST_F(WorkQueueTest, LatestOnlyBehindABusyWorkerRunsJustTheNewestOfThousands) {
  // Every request but the newest is discarded while the only worker is held
  // by the first; the discarded ones fill and use up many blocks of slots
  // that the worker must step past when it comes back.
  constexpr int kRequests = 3000;
  for (const JobSizing& sizing : kJobSizings) {
    SCOPED_TRACE(sizing.name);
    Probe local;
    local.blocking = {1};
    auto queue = MakeQueue({.threads = 1, .latestOnly = true, .smallJob = sizing.smallJob}, local);
    ASSERT_TRUE(queue->Enqueue(1, 1));
    ASSERT_TRUE(local.started.WaitFor(1));
    for (int serial = 2; serial <= kRequests; ++serial) ASSERT_TRUE(queue->Enqueue(serial, serial));
    local.release.Open();
    ASSERT_TRUE(local.completions.WaitFor(1));
    EXPECT_THAT(queue->TakeCompleted(), ElementsAre(kRequests * 10));
    EXPECT_THAT(local.Ran(), ElementsAre(1, kRequests));
  }
}

// ---- Workers coming back and standing by ------------------------------------

TEST_F(WorkQueueTest, AWorkerBackFromALongJobFindsTheRequestsAddedMeanwhile) {
  // Serial 1 holds one worker while the other serves enough requests to fill
  // and use up several of the queue's blocks of slots; then each worker must
  // take one of two requests that wait at a gate.
  constexpr int kMeanwhile = 1200;
  constexpr std::uint64_t kPairA = kMeanwhile + 2;
  constexpr std::uint64_t kPairB = kMeanwhile + 3;
  for (const JobSizing& sizing : kJobSizings) {
    SCOPED_TRACE(sizing.name);
    Gate firstRelease;
    Gate pairRelease;
    Counter started;
    Counter finished;
    WorkQueue<int, int> queue({.threads = 2, .maxPending = 400, .smallJob = sizing.smallJob},
                              [&](int, std::uint64_t serial) -> std::optional<int> {
                                started.Add();
                                if (serial == 1) firstRelease.Wait();
                                if (serial == kPairA || serial == kPairB) pairRelease.Wait();
                                finished.Add();
                                return std::nullopt;
                              });
    ASSERT_TRUE(queue.Enqueue(0, 1));
    ASSERT_TRUE(started.WaitFor(1));
    for (int serial = 2; serial <= kMeanwhile + 1; ++serial) {
      ASSERT_TRUE(queue.Enqueue(0, serial));
      if (serial % 300 == 0) {
        ASSERT_TRUE(finished.WaitFor(serial - 1));
      }
    }
    ASSERT_TRUE(finished.WaitFor(kMeanwhile));
    firstRelease.Open();
    ASSERT_TRUE(finished.WaitFor(kMeanwhile + 1));

    ASSERT_TRUE(queue.Enqueue(0, kPairA));
    ASSERT_TRUE(queue.Enqueue(0, kPairB));
    EXPECT_TRUE(started.WaitFor(kMeanwhile + 3)) << "both workers must take one of the pair";
    pairRelease.Open();
    ASSERT_TRUE(finished.WaitFor(kMeanwhile + 3));
  }
}

TEST_F(WorkQueueTest, RequestsThatWaitForEachOtherRunSideBySide) {
  // While jobs count as small one worker takes them; a job that waits until
  // a later request has started must still see it start on the other.
  constexpr std::uint64_t kWarmUp = 200;  // enough for the workers to time a few jobs in a row
  constexpr std::uint64_t kWaiter = kWarmUp + 1;
  constexpr std::uint64_t kAwaited = kWarmUp + 2;
  for (const JobSizing& sizing : kJobSizings) {
    SCOPED_TRACE(sizing.name);
    Gate awaitedStarted;
    Counter published;
    WorkQueue<int, int> queue({.threads = 2, .maxPending = kWarmUp + 2, .smallJob = sizing.smallJob},
                              [&](int, std::uint64_t serial) -> std::optional<int> {
                                if (serial == kWaiter) awaitedStarted.Wait();
                                if (serial == kAwaited) awaitedStarted.Open();
                                if (serial < kWarmUp) return std::nullopt;
                                return 0;
                              });
    queue.SetCompletionCallback([&published] { published.Add(); });
    for (std::uint64_t serial = 1; serial <= kWarmUp; ++serial) ASSERT_TRUE(queue.Enqueue(0, serial));
    ASSERT_TRUE(published.WaitFor(1));  // the last of the warm-up

    ASSERT_TRUE(queue.Enqueue(0, kWaiter));
    ASSERT_TRUE(queue.Enqueue(0, kAwaited));
    EXPECT_TRUE(published.WaitFor(3)) << "the waiting job and the one it waits for must both finish";
  }
}

}  // namespace
}  // namespace zk::platform
