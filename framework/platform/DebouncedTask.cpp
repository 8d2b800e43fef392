#include "framework/platform/DebouncedTask.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zk::platform {

struct DebouncedTask::State {
  using Clock = std::chrono::steady_clock;

  std::chrono::milliseconds delay{0};
  std::function<void()> task;
  std::mutex mutex;
  std::condition_variable wake;      // wakes the worker
  std::condition_variable finished;  // wakes Flush callers
  Clock::time_point lastRequest{};
  std::uint64_t requests = 0;
  bool pending = false;
  bool running = false;
  bool stopping = false;
  bool stopped = false;  // the worker has ended
  std::thread thread;

  void WorkerLoop();
  void RunOnce(std::unique_lock<std::mutex>& lock);
};

void DebouncedTask::State::RunOnce(std::unique_lock<std::mutex>& lock) {
  pending = false;
  running = true;
  lock.unlock();
  try {
    task();
  } catch (...) {
    ReportCurrentException("debounced task");
  }
  lock.lock();
  running = false;
  finished.notify_all();
}

void DebouncedTask::State::WorkerLoop() {
  SetCurrentThreadUtilityPriority();
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return pending || stopping; });
    if (!pending) break;  // stopping with nothing to run

    // Wait out the delay from the newest request. Request and Flush both
    // move lastRequest, so the deadline is read again after every wake.
    while (!stopping && Clock::now() < lastRequest + delay) {
      wake.wait_until(lock, lastRequest + delay);
    }
    RunOnce(lock);
    if (stopping) {
      while (pending) RunOnce(lock);
      break;
    }
  }
  stopped = true;
  finished.notify_all();
}

DebouncedTask::DebouncedTask(std::chrono::milliseconds delay, std::function<void()> task)
    : state_(std::make_unique<State>()) {
  state_->delay = delay < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : delay;
  state_->task = std::move(task);
  state_->thread = std::thread([state = state_.get()] { state->WorkerLoop(); });
}

DebouncedTask::~DebouncedTask() {
  Shutdown();
}

void DebouncedTask::Request() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (s.stopping) return;
    s.pending = true;
    s.lastRequest = State::Clock::now();
    ++s.requests;
  }
  s.wake.notify_all();
}

void DebouncedTask::Flush() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.stopping && s.stopped) return;
  if (s.pending) {
    s.lastRequest = State::Clock::now() - s.delay;
    s.wake.notify_all();
  }
  s.finished.wait(lock, [&s] { return (!s.pending && !s.running) || s.stopped; });
}

void DebouncedTask::Shutdown() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  if (s.thread.joinable()) s.thread.join();
}

}  // namespace zk::platform
