#pragma once

// A fixed set of threads that splits an index range into chunks.
//
// ForRange(count, grain, callback) calls callback(begin, end) over half-open
// chunks that together cover [0, count) once, on the pool's threads and on
// the calling thread, which takes chunks too, and returns when all are done.
// Small ranges, ranges started inside a pool callback and ranges started under
// ScopedSerialExecution run as one call on the calling thread.
//
// Threads: several threads may call ForRange on one pool at once; their
// ranges share the workers. A callback must be safe to run concurrently on
// disjoint chunks. Pool threads run at the utility class.
//
// Failures: a callback that throws does not end the program. The exception is
// caught where it was thrown (a pool thread or the caller), reported through
// ReportWorkerFailure (Diagnostics.h), the chunks not yet started are skipped
// and ForRange returns false.

#include <cstddef>
#include <functional>
#include <memory>

namespace zk::platform {

// Threads of the interactive pool for a machine with `cores` cores: 1 below 3
// cores, 2 for 3 to 5, otherwise half the cores (rounded down), at most 6.
std::size_t RecommendedInteractiveThreadCount(std::size_t cores);

class WorkerPool {
 public:
  using RangeCallback = std::function<void(std::size_t begin, std::size_t end)>;

  // `threads` participants: starts threads - 1 workers (the caller of
  // ForRange is the remaining one); none for 0 or 1.
  explicit WorkerPool(std::size_t threads);
  // Stops and joins the workers. No ForRange may be running.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process-wide pool, created on first use with
  // RecommendedInteractiveThreadCount(hardware concurrency) threads; it
  // lives until the process ends.
  static WorkerPool& Interactive();

  // Chunks are at least `grain` long (below 1 counts as 1) and about four
  // fall to each participating thread. True when every chunk ran without
  // throwing; `count` 0 returns true at once.
  bool ForRange(std::size_t count, std::size_t grain, const RangeCallback& callback);

  // Number of worker threads (the constructor's count minus one).
  std::size_t WorkerCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// While it lives and `enable` is true, ranges started on this thread run as
// one call on it (nested ranges too); the previous setting returns when it
// ends. With `enable` false it does nothing.
class ScopedSerialExecution {
 public:
  explicit ScopedSerialExecution(bool enable);
  ~ScopedSerialExecution();
  ScopedSerialExecution(const ScopedSerialExecution&) = delete;
  ScopedSerialExecution& operator=(const ScopedSerialExecution&) = delete;

 private:
  bool enabled_;
  bool previous_;
};

}  // namespace zk::platform
