#include "framework/platform/WorkQueue.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zk::platform::detail {

struct WorkQueueCore::State {
  struct Pending {
    std::uint64_t serial = 0;
    std::uint64_t acceptance = 0;
    std::unique_ptr<ErasedValue> request;
  };
  struct Completed {
    std::uint64_t serial = 0;
    std::unique_ptr<ErasedValue> result;
  };

  WorkQueueOptions options;
  Job job;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Pending> pending;
  std::vector<Completed> completed;
  std::vector<std::uint64_t> failed;
  std::uint64_t threshold = 0;
  std::uint64_t acceptanceCounter = 0;
  std::uint64_t latestAccepted = 0;
  std::function<void()> completionCallback;
  bool shutdown = false;
  std::vector<std::thread> threads;

  // Whether a finished job may still be shown to the owner (called locked).
  bool StillWanted(const Pending& job) const {
    if (shutdown || job.serial < threshold) return false;
    return !options.latestOnly || job.acceptance == latestAccepted;
  }

  void WorkerLoop();
};

void WorkQueueCore::State::WorkerLoop() {
  SetCurrentThreadUtilityPriority();
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return !pending.empty() || shutdown; });
    if (pending.empty()) {
      return;  // shut down and nothing left to run
    }
    Pending current = std::move(pending.front());
    pending.pop_front();
    if (current.serial < threshold) {
      continue;
    }

    lock.unlock();
    std::unique_ptr<ErasedValue> result;
    bool threw = false;
    try {
      result = job(*current.request, current.serial);
    } catch (...) {
      threw = true;
      ReportCurrentException("work queue");
    }
    // The request may own resources whose release should not hold the lock.
    current.request.reset();
    lock.lock();

    if (!threw && !result) {
      continue;
    }
    if (!StillWanted(current)) {
      // Destroy a stale result outside the lock as well.
      lock.unlock();
      result.reset();
      lock.lock();
      continue;
    }
    if (threw) {
      failed.push_back(current.serial);
    } else {
      completed.push_back({current.serial, std::move(result)});
    }
    std::function<void()> callback = completionCallback;
    lock.unlock();
    if (callback) {
      try {
        callback();
      } catch (...) {
        ReportCurrentException("work queue completion callback");
      }
    }
    callback = nullptr;
    lock.lock();
  }
}

WorkQueueCore::WorkQueueCore(WorkQueueOptions options, Job job) : state_(std::make_unique<State>()) {
  options.threads = std::max<std::uint64_t>(options.threads, 1);
  options.maxPending = std::max<std::uint64_t>(options.maxPending, 1);
  state_->options = options;
  state_->job = std::move(job);
  EndForkedCopiesWithoutTeardown();
  try {
    for (std::uint64_t i = 0; i < options.threads; ++i) {
      state_->threads.emplace_back([state = state_.get()] { state->WorkerLoop(); });
    }
  } catch (...) {
    // Threads already started must be joined before the error leaves.
    Shutdown();
    throw;
  }
}

WorkQueueCore::~WorkQueueCore() {
  Shutdown();
}

bool WorkQueueCore::Enqueue(std::uint64_t serial, MakeRequest make, void* source) {
  State& s = *state_;
  std::vector<State::Pending> discarded;  // released after unlocking
  {
    std::lock_guard lock(s.mutex);
    if (s.shutdown || serial < s.threshold) {
      return false;
    }
    if (s.options.latestOnly) {
      discarded.assign(std::make_move_iterator(s.pending.begin()), std::make_move_iterator(s.pending.end()));
      s.pending.clear();
    } else if (s.pending.size() >= s.options.maxPending) {
      return false;
    }
    const std::uint64_t acceptance = ++s.acceptanceCounter;
    s.pending.push_back({serial, acceptance, make(source)});
    s.latestAccepted = acceptance;
  }
  s.wake.notify_one();
  return true;
}

void WorkQueueCore::CancelBefore(std::uint64_t serial) {
  State& s = *state_;
  std::vector<State::Pending> discardedRequests;
  std::vector<State::Completed> discardedResults;
  {
    std::lock_guard lock(s.mutex);
    s.threshold = std::max(s.threshold, serial);
    const std::uint64_t threshold = s.threshold;
    auto stale = [threshold](const auto& entry) { return entry.serial < threshold; };

    auto keptRequests =
        std::stable_partition(s.pending.begin(), s.pending.end(), [&](const State::Pending& p) { return !stale(p); });
    std::move(keptRequests, s.pending.end(), std::back_inserter(discardedRequests));
    s.pending.erase(keptRequests, s.pending.end());

    auto keptResults = std::stable_partition(s.completed.begin(), s.completed.end(),
                                             [&](const State::Completed& c) { return !stale(c); });
    std::move(keptResults, s.completed.end(), std::back_inserter(discardedResults));
    s.completed.erase(keptResults, s.completed.end());

    std::erase_if(s.failed, [threshold](std::uint64_t failedSerial) { return failedSerial < threshold; });
  }
}

std::vector<std::unique_ptr<ErasedValue>> WorkQueueCore::TakeCompleted() {
  State& s = *state_;
  std::vector<State::Completed> taken;
  {
    std::lock_guard lock(s.mutex);
    taken.swap(s.completed);
  }
  std::vector<std::unique_ptr<ErasedValue>> results;
  results.reserve(taken.size());
  for (State::Completed& entry : taken) {
    results.push_back(std::move(entry.result));
  }
  return results;
}

std::vector<std::uint64_t> WorkQueueCore::TakeFailed() {
  State& s = *state_;
  std::vector<std::uint64_t> taken;
  std::lock_guard lock(s.mutex);
  taken.swap(s.failed);
  return taken;
}

void WorkQueueCore::SetCompletionCallback(std::function<void()> callback) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.shutdown) return;
  std::swap(s.completionCallback, callback);  // the old callback dies outside the lock
}

void WorkQueueCore::Shutdown() {
  State& s = *state_;
  std::deque<State::Pending> discardedRequests;
  std::vector<State::Completed> discardedResults;
  std::function<void()> discardedCallback;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(s.mutex);
    s.shutdown = true;
    if (!s.options.runPendingOnShutdown) {
      discardedRequests.swap(s.pending);
    }
    discardedResults.swap(s.completed);
    s.failed.clear();
    discardedCallback.swap(s.completionCallback);
    threads.swap(s.threads);
  }
  s.wake.notify_all();
  // Released before waiting for the workers, so that what they hold (a
  // callback's captures, large results) goes as soon as the queue stops.
  discardedRequests.clear();
  discardedResults.clear();
  discardedCallback = nullptr;
  for (std::thread& thread : threads) {
    thread.join();
  }
}

}  // namespace zk::platform::detail
