#pragma once

// Runs a task once, a fixed delay after the last of a burst of requests
// (trailing edge), on a worker thread of its own at the utility class.
//
// A request made while the task runs causes one more run after a further
// delay. A request still pending at shutdown runs once before the thread ends.
// The task never runs concurrently with itself.
//
// Threads: Request and Flush may be called from any thread; Flush must not be
// called from inside the task. Shutdown and the destructor belong to the owner.
//
// Failures: a task that throws does not end the program; the exception is
// reported through ReportWorkerFailure (Diagnostics.h) and the run counts as
// done.

#include <chrono>
#include <functional>
#include <memory>

namespace zk::platform {

class DebouncedTask {
 public:
  // Negative delays count as 0. Starts the worker thread.
  DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task);
  // Same as Shutdown.
  ~DebouncedTask();
  DebouncedTask(const DebouncedTask&) = delete;
  DebouncedTask& operator=(const DebouncedTask&) = delete;

  // Marks a run pending and restarts the delay from now. Ignored after Shutdown.
  void Request();

  // Runs a pending request now instead of after the delay, then waits until
  // nothing is pending or running. Returns at once when nothing is pending
  // or running, or after Shutdown.
  void Flush();

  // Idempotent: runs a pending request once, then ends and joins the thread.
  void Shutdown();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zk::platform
