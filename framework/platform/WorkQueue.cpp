#include "framework/platform/WorkQueue.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

// How the queue stays cheap with many workers and small jobs.
//
// Waiting requests live in a chain of fixed-size segments that only the owner
// appends to. A worker claims the oldest waiting request without a lock: it
// moves the segment's cursor past the slot, then the slot from waiting to
// claimed. The owner discards a waiting request (cancellation, a newer
// latest-only request, shutdown) by moving a slot at or after the cursor from
// waiting to discarded. Exactly one of the two wins, so a request runs once or
// not at all; and as the cursor only moves forward, requests are claimed
// strictly in acceptance order, whatever the number of workers.
//
// Finished work goes onto a lock-free stack, linked through the results
// themselves, that the owner empties into its own lists when it takes
// results; entries that became stale meanwhile are dropped there.
//
// A worker that finds nothing to do polls for a short while before it sleeps,
// but only one at a time: one poller spares the owner a wake-up per request,
// more would only take processor time from the threads doing the work. The
// owner wakes a sleeping worker only when nobody polls, and a worker that
// claims a request while more wait wakes a helper under the same rule, so a
// burst of requests spreads over the workers without a system call per
// request.
//
// Small jobs are the exception. Handing a request from core to core costs
// about as much as a job of a few hundred nanoseconds, so such jobs run no
// faster side by side than one after another, and often slower. Workers time
// their jobs now and then; while jobs are small, one worker, the runner,
// claims them all and the others sleep, one of them as the standby. The
// standby wakes every kStandbyCheck, and when requests wait but none was
// claimed since it last looked (the runner met a long job, or lost its
// processor), it becomes the runner itself. So no request waits on a busy
// worker much longer than that while another sleeps, even when jobs wait for
// each other.

namespace zk::platform::detail {
namespace {

// Slots per segment: enough that workers rarely step to the next segment
// (which takes the mutex), few enough that an idle queue holds little memory.
constexpr std::size_t kSegmentSlots = 256;

// How long the polling worker looks for work before it sleeps: longer than the
// gap between the requests of a burst, and than an owner's turn between two
// bursts (taking the results, then handing out the next requests), short
// against anything a person notices. Shorter, the worker that ran a burst of
// small jobs often falls asleep just before the next one, and the wake-up
// costs the owner more than the jobs did; with several workers it also tends
// to wake on a colder core.
constexpr auto kPollBeforeSleeping = std::chrono::microseconds(200);

// Jobs count as small after this many timed jobs in a row took less than
// WorkQueueOptions::smallJob, and as large again after as many took more than
// twice that: a job that lost its processor for a moment changes nothing.
constexpr unsigned kVerdictJobs = 4;
// A worker times one job in this many: a clock read costs about a tenth of a
// small job.
constexpr unsigned kTimeEveryNthJob = 8;

// How often the standby looks for a stalled runner: about the longest a
// request waits on a busy runner while another worker sleeps. After this many
// checks without a runner it stops looking, so that an idle queue makes no
// wake-ups.
constexpr auto kStandbyCheck = std::chrono::milliseconds(2);
constexpr unsigned kStandbyChecksWithoutRunner = 10;

// Keeps counters that different threads write on cache lines of their own.
constexpr std::size_t kCacheLine = 64;

constexpr std::size_t kNoRunner = std::numeric_limits<std::size_t>::max();

void RelaxCpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

enum SlotState : std::uint8_t {
  kWaiting,    // accepted, not yet claimed
  kClaimed,    // a worker took the request
  kDiscarded,  // the owner dropped the request before any worker took it
};

}  // namespace

struct WorkQueueCore::State {
  struct Slot {
    std::atomic<std::uint8_t> state{kWaiting};
    // Written by the owner before the slot is published, then only read.
    std::uint64_t serial = 0;
    std::uint64_t acceptance = 0;
    // Belongs to whoever moved the slot out of kWaiting.
    std::unique_ptr<ErasedValue> request;
  };

  struct Segment {
    std::array<Slot, kSegmentSlots> slots;
    // Slots the owner has published; readable below this.
    alignas(kCacheLine) std::atomic<std::size_t> filled{0};
    // The next slot to claim. A slot below it belongs to the worker that
    // moved the cursor past it, unless the owner had discarded it first.
    alignas(kCacheLine) std::atomic<std::size_t> cursor{0};
    // Set once `next` is set: workers take the mutex to step on only then.
    std::atomic<bool> superseded{false};
    // Guarded by the mutex. Cleared when the owner lets go of the segment,
    // so that a worker holding an old segment keeps no later one alive.
    std::shared_ptr<Segment> next;
    bool dropped = false;  // guarded by the mutex
    // The owner's own mark: no slot below it waits (guarded by the mutex).
    // Scans start here rather than at the cursor, which workers keep busy.
    std::size_t firstMaybeWaiting = 0;
  };

  // Stands for a worker function that threw.
  struct Failure final : ErasedValue {
    Failure() { failure = true; }
  };

  struct Completed {
    std::uint64_t serial = 0;
    std::unique_ptr<ErasedValue> result;
  };

  struct Claim {
    std::uint64_t serial = 0;
    std::uint64_t acceptance = 0;
    std::unique_ptr<ErasedValue> request;
  };

  // What belongs to one worker thread.
  struct alignas(kCacheLine) Worker {
    std::size_t index = 0;
    std::condition_variable wake;  // this worker asleep
    bool woken = false;            // guarded by the mutex
    // The completion callback as this worker sees it: a reference of its
    // own to the owner's one callback, so that workers publishing at once
    // do not contend for one reference count.
    std::atomic<std::shared_ptr<const std::function<void()>>> callback;
    // Requests this worker claimed; written by it alone, summed by others.
    std::atomic<std::uint64_t> claimed{0};
  };

  WorkQueueOptions options;
  std::chrono::nanoseconds largeJob{0};  // twice options.smallJob, saturated
  Job job;
  std::vector<Worker> workers;  // sized before the threads start

  // Guards what follows up to the atomics. Workers take it only to step to
  // the next segment and to sleep; the owner takes it in every call.
  std::mutex mutex;
  // Sleeping workers but the standby, the latest to fall asleep last: it is
  // woken first, as its caches are the warmest and its core the likeliest
  // to be free.
  std::vector<Worker*> idle;
  std::condition_variable standbyWake;            // the standby
  std::deque<std::shared_ptr<Segment>> segments;  // oldest that may hold a waiting slot first
  std::vector<Completed> completed;
  std::vector<std::uint64_t> failed;
  std::uint64_t acceptanceCounter = 0;
  std::uint64_t discardedCount = 0;  // requests the owner discarded before a worker claimed them
  std::uint64_t claimedSeen = 0;     // the workers' claims as last summed; never more than now
  bool shutdown = false;
  std::vector<std::thread> threads;

  // Written by the owner under the mutex, read by workers without it.
  alignas(kCacheLine) std::atomic<std::uint64_t> threshold{0};
  std::atomic<bool> stopping{false};
  alignas(kCacheLine) std::atomic<std::uint64_t> latestAccepted{0};  // changes with every request

  // Changed under the mutex; read without it where a stale answer only
  // costs taking the mutex to look again.
  alignas(kCacheLine) std::atomic<std::size_t> idleCount{0};  // the size of `idle`
  std::atomic<bool> wakeSent{false};                          // a woken worker has not looked around yet
  std::atomic<bool> standbyPresent{false};

  // Whether jobs are small, as the last worker to time one found; and, while
  // they are, the one worker that claims them.
  alignas(kCacheLine) std::atomic<bool> smallJobs{false};
  std::atomic<std::size_t> runner{kNoRunner};

  alignas(kCacheLine) std::atomic<std::size_t> polling{0};           // workers looking for work without sleeping
  alignas(kCacheLine) std::atomic<ErasedValue*> published{nullptr};  // newest first

  ~State() {
    for (ErasedValue* list = published.exchange(nullptr); list;) delete std::exchange(list, list->nextPublished);
  }

  // Whether a finished job may still be shown to the owner. Read without the
  // mutex (a latest-only result is checked again under it), so the owner
  // checks serials again when it collects (Collect).
  bool StillWanted(const Claim& claim) const {
    if (stopping.load() || claim.serial < threshold.load()) return false;
    return !options.latestOnly || claim.acceptance == latestAccepted.load();
  }

  std::uint64_t SumClaims() const {
    std::uint64_t claimed = 0;
    for (const Worker& worker : workers) claimed += worker.claimed.load();
    return claimed;
  }

  // Whether TryClaim could find a request from `segment` on. True may be
  // wrong (the slot was discarded, another worker was quicker); false means
  // nothing waited when the cursor was read, and under the mutex, where the
  // owner cannot add any, that nothing waits.
  static bool MayHaveWork(const Segment& segment) {
    const std::size_t cursor = segment.cursor.load();
    return cursor < segment.filled.load() || (cursor == kSegmentSlots && segment.superseded.load());
  }

  // Worker side.
  // Whether this worker may claim: always for large jobs; for small ones
  // only as the runner, which it becomes when nobody else is.
  bool MayClaim(const Worker& self) {
    if (!smallJobs.load(std::memory_order_relaxed)) return true;
    std::size_t current = runner.load(std::memory_order_relaxed);
    return current == self.index || (current == kNoRunner && runner.compare_exchange_strong(current, self.index));
  }
  // Takes the oldest waiting request, stepping over used-up segments; false
  // when none is waiting.
  bool TryClaim(std::shared_ptr<Segment>& segment, Claim& claim);
  // Steps `segment` past segments whose every slot was claimed or discarded,
  // as far as the owner has started later ones. CatchUp wants the mutex held.
  void StepPastUsedSegments(std::shared_ptr<Segment>& segment);
  void CatchUp(std::shared_ptr<Segment>& segment) {
    while (segment->cursor.load() == kSegmentSlots && segment->superseded.load()) {
      segment = segment->dropped ? segments.front() : segment->next;
    }
  }
  // Looks for work (or shutdown) for a short while; true when some showed up.
  bool PollForWork(const Segment& segment);
  // Called locked, with nothing to claim or no right to; returns when the
  // worker should look again.
  void Sleep(std::unique_lock<std::mutex>& lock, Worker& self, std::shared_ptr<Segment>& segment);
  // The standby's watch, locked: true when it should go to work, false when
  // there is nothing to watch (it sleeps on).
  bool StandBy(std::unique_lock<std::mutex>& lock, Worker& self, std::shared_ptr<Segment>& segment);
  void WakeHelperIfNeeded(const Segment& segment);
  void Publish(std::uint64_t serial, std::unique_ptr<ErasedValue> outcome);
  void WorkerLoop(Worker& self);

  // Owner side, called locked.
  // Requests waiting: exact at some moment during the call.
  std::uint64_t CountWaiting() {
    claimedSeen = SumClaims();
    return acceptanceCounter - discardedCount - claimedSeen;
  }
  // Makes sure the tail segment has a free slot; may throw, before anything changed.
  void MakeRoom();
  void Append(std::uint64_t serial, std::uint64_t acceptance, std::unique_ptr<ErasedValue> request) noexcept;
  // Discards every waiting request whose serial `discard` accepts.
  template <class Predicate>
  void DiscardWaiting(Predicate discard, std::vector<std::unique_ptr<ErasedValue>>& released);
  // Moves published results and failures into `completed` and `failed`,
  // dropping stale ones.
  void Collect(std::vector<std::unique_ptr<ErasedValue>>& released);

  // Both sides, locked: the sleeping worker to wake for work that is waiting
  // (it picks its role when it wakes), or null. The caller notifies it
  // after unlocking (Wake).
  Worker* TakeWakeDecision();
  static void Wake(Worker* worker) {
    if (worker) worker->wake.notify_one();
  }
};

void WorkQueueCore::State::StepPastUsedSegments(std::shared_ptr<Segment>& segment) {
  if (!segment->superseded.load()) return;
  std::shared_ptr<Segment> previous = segment;  // may be the last reference: released after unlocking
  std::lock_guard lock(mutex);
  CatchUp(segment);
}

bool WorkQueueCore::State::TryClaim(std::shared_ptr<Segment>& segment, Claim& claim) {
  for (;;) {
    std::size_t index = segment->cursor.load(std::memory_order_acquire);
    if (index == kSegmentSlots) {
      const Segment* before = segment.get();
      StepPastUsedSegments(segment);
      if (segment.get() == before) return false;  // the owner has not started a later one
      continue;
    }
    if (index >= segment->filled.load(std::memory_order_acquire)) return false;
    if (!segment->cursor.compare_exchange_weak(index, index + 1)) continue;  // another worker was quicker
    Slot& slot = segment->slots[index];
    std::uint8_t expected = kWaiting;
    if (!slot.state.compare_exchange_strong(expected, kClaimed)) continue;  // the owner discarded it
    claim.serial = slot.serial;
    claim.acceptance = slot.acceptance;
    claim.request = std::move(slot.request);
    return true;
  }
}

bool WorkQueueCore::State::PollForWork(const Segment& segment) {
  if (polling.fetch_add(1) != 0) {
    polling.fetch_sub(1);  // somebody polls already
    return false;
  }
  auto found = [&] { return MayHaveWork(segment) || stopping.load(std::memory_order_relaxed); };
  const auto deadline = std::chrono::steady_clock::now() + kPollBeforeSleeping;
  bool seen = false;
  for (unsigned round = 1; !(seen = found()); ++round) {
    if (round % 32 != 0) {
      RelaxCpu();
    } else if (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();  // on a busy machine other threads need the core
    } else {
      break;
    }
  }
  // Stopping to poll before looking again under the mutex is what keeps a
  // request from waiting while every worker sleeps (see TakeWakeDecision).
  polling.fetch_sub(1);
  return seen;
}

void WorkQueueCore::State::Sleep(std::unique_lock<std::mutex>& lock, Worker& self, std::shared_ptr<Segment>& segment) {
  bool lastInLine = false;
  for (;;) {
    // A runner with nobody standing by: stand by, whether this worker was
    // woken for it or is falling asleep (then nobody else would).
    if (!shutdown && smallJobs.load() && runner.load() != kNoRunner && !standbyPresent.load()) {
      if (StandBy(lock, self, segment)) return;
      // Nothing to watch any more. Asleep again, but last in line to
      // wake: the runner that stopped should run next, its caches are warm.
      lastInLine = true;
    }
    if (shutdown) return;
    idle.insert(lastInLine ? idle.begin() : idle.end(), &self);
    idleCount.store(idle.size());
    self.wake.wait(lock, [&] { return self.woken || shutdown; });
    if (self.woken) {
      self.woken = false;  // whoever woke it took it off the list
      wakeSent.store(false);
    } else {
      std::erase(idle, &self);
      idleCount.store(idle.size());
    }
    // Woken to stand by, or to work.
    if (shutdown || !smallJobs.load() || runner.load() == kNoRunner || standbyPresent.load()) return;
    lastInLine = false;
  }
}

bool WorkQueueCore::State::StandBy(std::unique_lock<std::mutex>& lock, Worker& self,
                                   std::shared_ptr<Segment>& segment) {
  standbyPresent.store(true);
  bool toWork = false;
  unsigned checksWithoutRunner = 0;
  for (;;) {
    const std::uint64_t claims = SumClaims();
    standbyWake.wait_for(lock, kStandbyCheck);
    if (shutdown || !smallJobs.load()) {
      toWork = true;  // jobs grew: every worker may claim
      break;
    }
    CatchUp(segment);  // so that a used-up segment does not look like work
    if (MayHaveWork(*segment) && SumClaims() == claims) {
      runner.store(self.index);  // requests wait and nobody took one: run them
      toWork = true;
      break;
    }
    checksWithoutRunner = runner.load() == kNoRunner ? checksWithoutRunner + 1 : 0;
    if (checksWithoutRunner == kStandbyChecksWithoutRunner) break;
  }
  standbyPresent.store(false);
  return toWork;
}

void WorkQueueCore::State::WakeHelperIfNeeded(const Segment& segment) {
  // The unlocked reads spare the mutex when the answer is plainly no.
  if (idleCount.load(std::memory_order_relaxed) == 0 || wakeSent.load(std::memory_order_relaxed) ||
      polling.load(std::memory_order_relaxed) != 0 ||
      (smallJobs.load(std::memory_order_relaxed) && standbyPresent.load(std::memory_order_relaxed)) ||
      !MayHaveWork(segment)) {
    return;
  }
  Worker* woken = nullptr;
  {
    std::lock_guard lock(mutex);
    woken = TakeWakeDecision();
  }
  Wake(woken);
}

void WorkQueueCore::State::Publish(std::uint64_t serial, std::unique_ptr<ErasedValue> outcome) {
  ErasedValue* node = outcome.release();
  node->publishedSerial = serial;
  node->nextPublished = published.load(std::memory_order_relaxed);
  while (!published.compare_exchange_weak(node->nextPublished, node, std::memory_order_release,
                                          std::memory_order_relaxed)) {}
}

void WorkQueueCore::State::WorkerLoop(Worker& self) {
  SetCurrentThreadUtilityPriority();
  std::shared_ptr<Segment> segment;
  {
    std::lock_guard lock(mutex);
    segment = segments.front();
  }
  unsigned jobsUntimed = 0;
  unsigned smallInARow = 0;  // timed jobs
  unsigned largeInARow = 0;
  for (;;) {
    Claim claim;
    if (!MayClaim(self) || !TryClaim(segment, claim)) {
      if (stopping.load()) return;  // the owner adds nothing more: nothing waits any longer
      if (MayClaim(self) && PollForWork(*segment)) continue;
      std::unique_lock lock(mutex);
      if (shutdown) continue;
      if (MayClaim(self)) {
        if (MayHaveWork(*segment)) continue;
        // The runner gives up its part under the mutex, so that the
        // owner, adding work after this, sees that nobody runs.
        std::size_t me = self.index;
        runner.compare_exchange_strong(me, kNoRunner);
      }
      Sleep(lock, self, segment);
      continue;
    }

    // Counted before the job starts, so that an owner who saw it start also
    // sees the room it left.
    self.claimed.store(self.claimed.load(std::memory_order_relaxed) + 1);
    // A request claimed after CancelBefore, Shutdown or (with latestOnly) a
    // newer request began to discard it is dropped as if the owner had
    // discarded it: running it could only produce a stale result.
    if (claim.serial < threshold.load() || (stopping.load() && !options.runPendingOnShutdown) ||
        (options.latestOnly && claim.acceptance != latestAccepted.load())) {
      continue;
    }
    WakeHelperIfNeeded(*segment);

    const bool timed = options.smallJob.count() > 0 && jobsUntimed == 0;
    jobsUntimed = (jobsUntimed + 1) % kTimeEveryNthJob;
    const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    std::unique_ptr<ErasedValue> result;
    bool threw = false;
    try {
      result = job(*claim.request, claim.serial);
    } catch (...) {
      threw = true;
      ReportCurrentException("work queue");
    }
    if (timed) {
      const auto took = std::chrono::steady_clock::now() - start;
      smallInARow = took < options.smallJob ? smallInARow + 1 : 0;
      largeInARow = took > largeJob ? largeInARow + 1 : 0;
      const bool small = smallJobs.load(std::memory_order_relaxed);
      if (small && largeInARow >= kVerdictJobs) {
        smallJobs.store(false);
        standbyWake.notify_all();  // all may claim now: the standby need not wait for its check
      }
      if (!small && smallInARow >= kVerdictJobs) smallJobs.store(true);
    }
    claim.request.reset();

    if (!threw && !result) continue;
    if (!StillWanted(claim)) continue;  // a stale result dies here, on the worker
    if (threw) result = std::make_unique<Failure>();
    if (options.latestOnly) {
      // Checked again and published in one step against Enqueue: a
      // result published after a newer request was accepted could reach
      // the owner after that request's result.
      std::unique_lock lock(mutex);
      if (!StillWanted(claim)) {
        lock.unlock();
        continue;  // a stale result dies here, on the worker
      }
      Publish(claim.serial, std::move(result));
    } else {
      Publish(claim.serial, std::move(result));
    }

    if (std::shared_ptr<const std::function<void()>> callback = self.callback.load()) {
      try {
        (*callback)();
      } catch (...) {
        ReportCurrentException("work queue completion callback");
      }
    }
  }
}

WorkQueueCore::State::Worker* WorkQueueCore::State::TakeWakeDecision() {
  // Cheapest questions first: the owner asks with every request, and
  // `polling` is written each time a worker starts or stops polling.
  if (idle.empty() || wakeSent.load()) return nullptr;
  // While jobs are small and somebody runs them, a worker is woken only to
  // stand by, and only one.
  if (smallJobs.load() && runner.load() != kNoRunner && standbyPresent.load()) return nullptr;
  if (polling.load() != 0) return nullptr;
  Worker* worker = idle.back();
  idle.pop_back();
  idleCount.store(idle.size());
  worker->woken = true;
  wakeSent.store(true);
  return worker;
}

void WorkQueueCore::State::MakeRoom() {
  Segment& tail = *segments.back();
  if (tail.filled.load(std::memory_order_relaxed) < kSegmentSlots) return;
  auto fresh = std::make_shared<Segment>();
  tail.next = fresh;
  tail.superseded.store(true);
  segments.push_back(std::move(fresh));
  // A segment whose every slot was claimed or discarded is of no more use to
  // the owner; workers still on it hold their own reference. Discarded slots
  // at the cursor are stepped over here, so that segments go even while
  // every worker is busy.
  for (const std::shared_ptr<Segment>& segment : segments) {
    std::size_t cursor = segment->cursor.load();
    while (cursor < kSegmentSlots && segment->slots[cursor].state.load() == kDiscarded) {
      if (segment->cursor.compare_exchange_strong(cursor, cursor + 1)) ++cursor;  // else a worker moved it
    }
    if (cursor < kSegmentSlots) break;
  }
  while (segments.front()->cursor.load() == kSegmentSlots) {
    segments.front()->dropped = true;
    segments.front()->next = nullptr;
    segments.pop_front();
  }
}

void WorkQueueCore::State::Append(std::uint64_t serial, std::uint64_t acceptance,
                                  std::unique_ptr<ErasedValue> request) noexcept {
  Segment& tail = *segments.back();
  const std::size_t index = tail.filled.load(std::memory_order_relaxed);
  Slot& slot = tail.slots[index];
  slot.serial = serial;
  slot.acceptance = acceptance;
  slot.request = std::move(request);
  tail.filled.store(index + 1, std::memory_order_release);
}

template <class Predicate>
void WorkQueueCore::State::DiscardWaiting(Predicate discard, std::vector<std::unique_ptr<ErasedValue>>& released) {
  for (const std::shared_ptr<Segment>& segment : segments) {
    const std::size_t filled = segment->filled.load(std::memory_order_relaxed);
    std::size_t& first = segment->firstMaybeWaiting;
    first = std::max(first, segment->cursor.load(std::memory_order_relaxed));
    for (std::size_t i = first; i < filled; ++i) {
      Slot& slot = segment->slots[i];
      if (slot.state.load(std::memory_order_relaxed) != kWaiting || !discard(slot.serial)) continue;
      std::uint8_t expected = kWaiting;
      if (slot.state.compare_exchange_strong(expected, kDiscarded)) {
        ++discardedCount;
        released.push_back(std::move(slot.request));
      }
    }
    while (first < filled && segment->slots[first].state.load(std::memory_order_relaxed) != kWaiting) ++first;
  }
}

void WorkQueueCore::State::Collect(std::vector<std::unique_ptr<ErasedValue>>& released) {
  // The stack holds the newest first: reverse it into publication order.
  ErasedValue* ordered = nullptr;
  for (ErasedValue* list = published.exchange(nullptr, std::memory_order_acquire); list;) {
    ErasedValue* next = list->nextPublished;
    list->nextPublished = ordered;
    ordered = list;
    list = next;
  }
  const std::uint64_t limit = threshold.load();
  while (ordered) {
    std::unique_ptr<ErasedValue> outcome(std::exchange(ordered, ordered->nextPublished));
    outcome->nextPublished = nullptr;
    const std::uint64_t serial = outcome->publishedSerial;
    if (shutdown || serial < limit) {
      released.push_back(std::move(outcome));
    } else if (outcome->failure) {
      failed.push_back(serial);
    } else {
      completed.push_back({serial, std::move(outcome)});
    }
  }
}

WorkQueueCore::WorkQueueCore(WorkQueueOptions options, Job job) : state_(std::make_unique<State>()) {
  options.threads = std::max<std::uint64_t>(options.threads, 1);
  options.maxPending = std::max<std::uint64_t>(options.maxPending, 1);
  options.smallJob = std::max(options.smallJob, std::chrono::nanoseconds(0));
  state_->options = options;
  state_->largeJob =
      options.smallJob <= std::chrono::nanoseconds::max() / 2 ? 2 * options.smallJob : std::chrono::nanoseconds::max();
  state_->job = std::move(job);
  state_->workers = std::vector<State::Worker>(options.threads);
  for (std::size_t i = 0; i < state_->workers.size(); ++i) state_->workers[i].index = i;
  state_->segments.push_back(std::make_shared<State::Segment>());
  EndForkedCopiesWithoutTeardown();
  try {
    for (State::Worker& worker : state_->workers) {
      state_->threads.emplace_back([state = state_.get(), &worker] { state->WorkerLoop(worker); });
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
  std::vector<std::unique_ptr<ErasedValue>> discarded;  // released after unlocking
  State::Worker* woken = nullptr;
  {
    std::lock_guard lock(s.mutex);
    if (s.shutdown || serial < s.threshold.load()) {
      return false;
    }
    if (s.options.latestOnly) {
      s.DiscardWaiting([](std::uint64_t) { return true; }, discarded);
    } else if (s.acceptanceCounter - s.discardedCount - s.claimedSeen >= s.options.maxPending &&
               s.CountWaiting() >= s.options.maxPending) {
      // The first test counts claims as last summed, so it can only
      // overstate what waits: the sum is taken again only when it says full.
      return false;
    }
    std::unique_ptr<ErasedValue> request = make(source);
    s.MakeRoom();
    const std::uint64_t acceptance = ++s.acceptanceCounter;
    // The newest before any worker can see the request (Append publishes
    // it with release): its result is checked against it.
    s.latestAccepted.store(acceptance, std::memory_order_release);
    s.Append(serial, acceptance, std::move(request));
    woken = s.TakeWakeDecision();
  }
  State::Wake(woken);
  return true;
}

void WorkQueueCore::CancelBefore(std::uint64_t serial) {
  State& s = *state_;
  std::vector<std::unique_ptr<ErasedValue>> discarded;
  std::vector<State::Completed> discardedResults;
  {
    std::lock_guard lock(s.mutex);
    const std::uint64_t threshold = std::max(s.threshold.load(), serial);
    s.threshold.store(threshold);
    s.DiscardWaiting([threshold](std::uint64_t waitingSerial) { return waitingSerial < threshold; }, discarded);
    s.Collect(discarded);

    auto keptResults = std::stable_partition(s.completed.begin(), s.completed.end(),
                                             [&](const State::Completed& c) { return c.serial >= threshold; });
    std::move(keptResults, s.completed.end(), std::back_inserter(discardedResults));
    s.completed.erase(keptResults, s.completed.end());

    std::erase_if(s.failed, [threshold](std::uint64_t failedSerial) { return failedSerial < threshold; });
  }
}

std::vector<std::unique_ptr<ErasedValue>> WorkQueueCore::TakeCompleted() {
  State& s = *state_;
  std::vector<State::Completed> taken;
  std::vector<std::unique_ptr<ErasedValue>> discarded;
  {
    std::lock_guard lock(s.mutex);
    s.Collect(discarded);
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
  std::vector<std::unique_ptr<ErasedValue>> discarded;
  {
    std::lock_guard lock(s.mutex);
    s.Collect(discarded);
    taken.swap(s.failed);
  }
  return taken;
}

void WorkQueueCore::SetCompletionCallback(std::function<void()> callback) {
  State& s = *state_;
  std::vector<std::shared_ptr<const std::function<void()>>> copies(s.workers.size());
  if (callback) {
    auto shared = std::make_shared<const std::function<void()>>(std::move(callback));
    // A reference count per worker, each keeping the one callback alive.
    for (auto& copy : copies) copy.reset(shared.get(), [shared](const std::function<void()>*) {});
  }
  std::lock_guard lock(s.mutex);
  if (s.shutdown) return;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    copies[i] = s.workers[i].callback.exchange(std::move(copies[i]));  // the old copies die outside the lock
  }
}

void WorkQueueCore::Shutdown() {
  State& s = *state_;
  std::vector<std::unique_ptr<ErasedValue>> discarded;
  std::vector<State::Completed> discardedResults;
  std::vector<std::shared_ptr<const std::function<void()>>> discardedCallbacks;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(s.mutex);
    s.shutdown = true;
    s.stopping.store(true);
    if (!s.options.runPendingOnShutdown) {
      s.DiscardWaiting([](std::uint64_t) { return true; }, discarded);
    }
    s.Collect(discarded);
    discardedResults.swap(s.completed);
    s.failed.clear();
    for (State::Worker& worker : s.workers) {
      discardedCallbacks.push_back(worker.callback.exchange(nullptr));
    }
    threads.swap(s.threads);
  }
  for (State::Worker& worker : s.workers) worker.wake.notify_all();
  s.standbyWake.notify_all();
  // Released before waiting for the workers, so that what they hold (a
  // callback's captures, large results) goes as soon as the queue stops.
  discarded.clear();
  discardedResults.clear();
  discardedCallbacks.clear();
  for (std::thread& thread : threads) {
    thread.join();
  }
  // What a worker published while the queue stopped.
  std::lock_guard lock(s.mutex);
  s.Collect(discarded);
}

}  // namespace zk::platform::detail
