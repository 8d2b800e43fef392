#include "framework/platform/WorkerPool.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// When pool threads join a range.
//
// Waking a sleeping thread costs its waker a system call and takes the thread
// tens of microseconds to arrive; a range shorter than that runs fastest on
// its caller alone. So the caller starts alone and looks at the clock now and
// then (after its 1st, 2nd, 4th, 8th... chunk). After kRecruitPollersAfter it
// opens the range to the few pool threads still polling for work after their
// last range; after kRecruitSleepersAfter it also wakes a sleeping one, and
// every pool thread that joins such a range wakes up to two more, so help
// spreads in a few steps and costs the caller one system call at most. A
// caller held up inside one long chunk cannot look at the clock: a pool
// thread, the watcher, wakes every kWatchEvery while ranges are being started
// and opens any that has run longer than kRecruitSleepersAfter.
//
// Only kMaxPollers threads poll: more would take processor time from the
// threads doing the work and contend for the mutex when a range opens.

namespace zk::platform {
namespace {

// This thread is a pool worker, or is taking chunks of its own range.
thread_local bool insidePool_ = false;
// Ranges started on this thread run serially.
thread_local bool serialExecution_ = false;

// Past this many active ranges new ones run inline, which bounds nesting.
constexpr std::size_t kMaxActiveBatches = 15;
constexpr std::size_t kChunksPerThread = 4;

constexpr auto kRecruitPollersAfter = std::chrono::microseconds(2);
constexpr auto kRecruitSleepersAfter = std::chrono::microseconds(50);
constexpr std::size_t kMaxPollers = 2;
// How long a pool thread polls for a range to join before it sleeps: longer
// than the gap between the ranges of a loop that runs them one after another.
constexpr auto kPollBeforeSleeping = std::chrono::microseconds(50);
constexpr auto kWatchEvery = std::chrono::milliseconds(1);
// The watcher goes to sleep for good after this many looks without a range.
constexpr unsigned kQuietWatches = 10;

void RelaxCpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

struct Batch {
  const WorkerPool::RangeCallback* callback = nullptr;
  std::size_t count = 0;
  std::size_t chunk = 1;
  std::chrono::steady_clock::time_point start;  // set before the batch is published
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> working{0};  // pool threads inside this batch
  std::atomic<bool> failed{false};
  std::atomic<bool> open{false};  // pool threads may join
  std::atomic<bool> sleepersWoken{false};

  bool HasChunks() const { return next.load(std::memory_order_relaxed) < count; }
  std::size_t ChunksLeft() const {
    const std::size_t taken = next.load(std::memory_order_relaxed);
    return taken < count ? (count - taken + chunk - 1) / chunk : 0;
  }

  // Runs one chunk; false when none was left or the callback threw (which
  // ends the batch).
  bool TakeChunk() {
    const std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
    if (begin >= count) return false;
    const std::size_t end = std::min(begin + chunk, count);
    try {
      (*callback)(begin, end);
      return true;
    } catch (...) {
      failed.store(true, std::memory_order_relaxed);
      next.store(count, std::memory_order_relaxed);  // skip the rest
      ReportCurrentException("worker pool");
      return false;
    }
  }

  void TakeChunks() {
    while (TakeChunk()) {}
  }
};

// Runs the whole range as one call on the calling thread.
bool RunInline(std::size_t count, const WorkerPool::RangeCallback& callback) {
  try {
    callback(0, count);
    return true;
  } catch (...) {
    ReportCurrentException("worker pool");
    return false;
  }
}

}  // namespace

std::size_t RecommendedInteractiveThreadCount(std::size_t cores) {
  if (cores < 3) return 1;
  if (cores <= 5) return 2;
  return std::min<std::size_t>(cores / 2, 6);
}

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;  // sleeping pool threads, the watcher among them
  bool stop = false;
  std::vector<std::shared_ptr<Batch>> active;
  std::vector<std::thread> threads;
  std::size_t sleeping = 0;         // pool threads waiting on `wake` but the watcher
  std::size_t polling = 0;          // pool threads polling for an opening
  std::uint64_t rangesStarted = 0;  // tells the watcher that ranges are still being started
  bool watcherAwake = false;        // a pool thread watches (or was woken to)
  bool watcherWanted = false;       // ... and it has not taken the part yet

  // Changes whenever a batch opens to pool threads: what polling threads watch.
  std::atomic<std::uint64_t> openings{0};

  void WorkerLoop();
  // The newest open batch with chunks left (called locked), or null.
  std::shared_ptr<Batch> OpenBatch() const;
  // Polls until `openings` moves on from `seen`; false when it did not for a while.
  bool PollForOpening(std::uint64_t seen);
  // Opens `batch` to pool threads, and wakes a sleeping one when `wakeSleeper`.
  void Open(Batch& batch, bool wakeSleeper);
  // The caller's part: takes chunks and opens its batch as time goes by.
  void TakeChunksAsCaller(Batch& batch);
};

std::shared_ptr<Batch> WorkerPool::State::OpenBatch() const {
  for (auto it = active.rbegin(); it != active.rend(); ++it) {
    if ((*it)->open.load() && (*it)->HasChunks()) return *it;
  }
  return nullptr;
}

bool WorkerPool::State::PollForOpening(std::uint64_t seen) {
  const auto deadline = std::chrono::steady_clock::now() + kPollBeforeSleeping;
  for (unsigned round = 1;; ++round) {
    if (openings.load(std::memory_order_relaxed) != seen) return true;
    if (round % 32 != 0) {
      RelaxCpu();
    } else if (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();  // on a busy machine other threads need the core
    } else {
      return false;
    }
  }
}

void WorkerPool::State::Open(Batch& batch, bool wakeSleeper) {
  bool wakeOne = false;
  {
    std::lock_guard lock(mutex);
    if (!batch.open.exchange(true)) openings.fetch_add(1);
    if (wakeSleeper && !batch.sleepersWoken.exchange(true)) wakeOne = sleeping > 0;
  }
  if (wakeOne) wake.notify_one();
}

void WorkerPool::State::TakeChunksAsCaller(Batch& batch) {
  std::size_t taken = 0;
  while (batch.TakeChunk()) {
    ++taken;
    if ((taken & (taken - 1)) != 0 || batch.sleepersWoken.load(std::memory_order_relaxed)) continue;
    const auto elapsed = std::chrono::steady_clock::now() - batch.start;
    if (elapsed >= kRecruitSleepersAfter) {
      Open(batch, true);
    } else if (elapsed >= kRecruitPollersAfter && !batch.open.load(std::memory_order_relaxed)) {
      Open(batch, false);
    }
  }
}

void WorkerPool::State::WorkerLoop() {
  SetCurrentThreadUtilityPriority();
  insidePool_ = true;
  bool watching = false;
  unsigned quietWatches = 0;
  std::unique_lock lock(mutex);
  for (;;) {
    if (stop) return;
    const std::uint64_t openingsSeen = openings.load();  // before looking, so no opening slips by
    if (std::shared_ptr<Batch> batch = OpenBatch()) {
      // Counted under the mutex: its caller may return once this drops.
      batch->working.fetch_add(1, std::memory_order_acq_rel);
      // Help spreads through a long range: each joining thread wakes up
      // to two sleeping ones, while enough chunks are left for them.
      const bool spread = batch->sleepersWoken.load() && batch->ChunksLeft() >= kChunksPerThread * 4;
      const std::size_t wakeCount = spread ? std::min<std::size_t>(sleeping, 2) : 0;
      lock.unlock();
      for (std::size_t i = 0; i < wakeCount; ++i) wake.notify_one();
      batch->TakeChunks();
      batch->working.fetch_sub(1, std::memory_order_acq_rel);
      batch.reset();
      lock.lock();
      continue;
    }
    if (polling < kMaxPollers) {
      ++polling;
      lock.unlock();
      const bool opened = PollForOpening(openingsSeen);
      lock.lock();
      --polling;
      if (opened || stop) continue;
    }

    if (watcherWanted && !watching) {
      watcherWanted = false;
      watching = true;
      quietWatches = 0;
    }
    if (!watching) {
      ++sleeping;
      wake.wait(lock);
      --sleeping;
      continue;
    }
    const std::uint64_t startedBefore = rangesStarted;
    wake.wait_for(lock, kWatchEvery);
    if (stop) return;
    // Ranges whose callers have run long without opening them (held up
    // inside one long chunk) are opened here.
    const auto now = std::chrono::steady_clock::now();
    bool openedAny = false;
    for (const std::shared_ptr<Batch>& batch : active) {
      if (!batch->open.load() && batch->HasChunks() && now - batch->start >= kRecruitSleepersAfter) {
        batch->open.store(true);
        batch->sleepersWoken.store(true);
        openings.fetch_add(1);
        openedAny = true;
      }
    }
    if (openedAny && sleeping > 0) {
      lock.unlock();
      wake.notify_one();
      lock.lock();
    }
    quietWatches = startedBefore == rangesStarted && active.empty() ? quietWatches + 1 : 0;
    if (quietWatches == kQuietWatches) {
      watching = false;
      watcherAwake = false;
    }
  }
}

WorkerPool::WorkerPool(std::size_t threads) : state_(std::make_unique<State>()) {
  const std::size_t workers = threads > 1 ? threads - 1 : 0;
  try {
    for (std::size_t i = 0; i < workers; ++i) {
      state_->threads.emplace_back([state = state_.get()] { state->WorkerLoop(); });
    }
  } catch (...) {
    {
      std::lock_guard lock(state_->mutex);
      state_->stop = true;
    }
    state_->wake.notify_all();
    for (std::thread& thread : state_->threads) thread.join();
    throw;
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_all();
  for (std::thread& thread : state_->threads) thread.join();
}

WorkerPool& WorkerPool::Interactive() {
  // Never destroyed: its threads serve callers until the process ends.
  static WorkerPool* pool = new WorkerPool(RecommendedInteractiveThreadCount(std::thread::hardware_concurrency()));
  return *pool;
}

std::size_t WorkerPool::WorkerCount() const {
  return state_->threads.size();
}

bool WorkerPool::ForRange(std::size_t count, std::size_t grain, const RangeCallback& callback) {
  if (count == 0) return true;
  grain = std::max<std::size_t>(grain, 1);
  const std::size_t workers = state_->threads.size();
  if (count <= grain || workers == 0 || insidePool_ || serialExecution_) {
    return RunInline(count, callback);
  }

  const std::size_t participants = workers + 1;
  const std::size_t spread = kChunksPerThread * participants;
  auto batch = std::make_shared<Batch>();
  batch->callback = &callback;
  batch->count = count;
  batch->chunk = std::max(grain, (count + spread - 1) / spread);
  batch->start = std::chrono::steady_clock::now();

  State& s = *state_;
  bool callWatcher = false;
  {
    std::unique_lock lock(s.mutex);
    if (s.active.size() > kMaxActiveBatches) {
      lock.unlock();
      ScopedSerialExecution serial(true);
      return RunInline(count, callback);
    }
    s.active.push_back(batch);
    ++s.rangesStarted;
    if (!s.watcherAwake) {
      // The first range after a quiet while: a pool thread takes the
      // watcher's part, a sleeping one woken for it or an awake one when
      // it would otherwise sleep.
      s.watcherAwake = true;
      s.watcherWanted = true;
      callWatcher = s.sleeping > 0;
    }
  }
  if (callWatcher) s.wake.notify_one();

  insidePool_ = true;
  s.TakeChunksAsCaller(*batch);

  // Retract: no pool thread may start on the batch after this, then wait for
  // those inside it to leave (their chunks are short).
  {
    std::lock_guard lock(s.mutex);
    std::erase(s.active, batch);
  }
  while (batch->working.load(std::memory_order_acquire) != 0) {
    std::this_thread::yield();
  }
  insidePool_ = false;
  return !batch->failed.load(std::memory_order_relaxed);
}

ScopedSerialExecution::ScopedSerialExecution(bool enable) : enabled_(enable), previous_(serialExecution_) {
  if (enabled_) serialExecution_ = true;
}

ScopedSerialExecution::~ScopedSerialExecution() {
  if (enabled_) serialExecution_ = previous_;
}

}  // namespace zk::platform
