#include "framework/platform/WorkerPool.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zk::platform {
namespace {

// This thread is a pool worker, or is taking chunks of its own range.
thread_local bool insidePool_ = false;
// Ranges started on this thread run serially.
thread_local bool serialExecution_ = false;

// Past this many active ranges new ones run inline, which bounds nesting.
constexpr std::size_t kMaxActiveBatches = 15;
constexpr std::size_t kChunksPerThread = 4;

struct Batch {
  const WorkerPool::RangeCallback* callback = nullptr;
  std::size_t count = 0;
  std::size_t chunk = 1;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> working{0};  // pool threads inside this batch
  std::atomic<bool> failed{false};

  bool HasChunks() const { return next.load(std::memory_order_relaxed) < count; }

  // Takes chunks until none remain; a throwing callback ends the batch.
  void TakeChunks() {
    for (;;) {
      const std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
      if (begin >= count) return;
      const std::size_t end = std::min(begin + chunk, count);
      try {
        (*callback)(begin, end);
      } catch (...) {
        failed.store(true, std::memory_order_relaxed);
        next.store(count, std::memory_order_relaxed);  // skip the rest
        ReportCurrentException("worker pool");
        return;
      }
    }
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
  std::condition_variable wake;
  bool stop = false;
  std::vector<std::shared_ptr<Batch>> active;
  std::vector<std::thread> threads;

  void WorkerLoop();
};

void WorkerPool::State::WorkerLoop() {
  SetCurrentThreadUtilityPriority();
  insidePool_ = true;
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return stop || !active.empty(); });
    if (stop) return;
    std::shared_ptr<Batch> batch = active.back();
    if (!batch->HasChunks()) {
      // Finished: no reason to look at it again (its owner retracts it too).
      active.pop_back();
      continue;
    }
    batch->working.fetch_add(1, std::memory_order_acq_rel);
    lock.unlock();
    batch->TakeChunks();
    // The last touch of the batch: its owner may return once this drops.
    batch->working.fetch_sub(1, std::memory_order_acq_rel);
    batch.reset();
    lock.lock();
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

  {
    std::unique_lock lock(state_->mutex);
    if (state_->active.size() > kMaxActiveBatches) {
      lock.unlock();
      ScopedSerialExecution serial(true);
      return RunInline(count, callback);
    }
    state_->active.push_back(batch);
  }
  state_->wake.notify_all();

  insidePool_ = true;
  batch->TakeChunks();

  // Retract: no pool thread may start on the batch after this, then wait for
  // those inside it to leave (their chunks are short).
  {
    std::lock_guard lock(state_->mutex);
    std::erase(state_->active, batch);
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
