#pragma once

// Small synchronisation aids for tests of threaded code and of child processes:
// they let a test wait for an event instead of sleeping, so no test depends on
// the machine's speed, and every wait has a limit, so a fault fails the test
// with a message naming what it waited for instead of hanging it.
//
// The limit is far beyond what any awaited event needs on a loaded machine; a
// wait that reaches it means the code under test is stuck.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zk::platform::testing {

inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

// A gate that threads wait at until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // True once open; false (and the test fails) when it stayed shut for `limit`.
  bool Wait(std::chrono::milliseconds limit = kWaitLimit) {
    std::unique_lock lock(mutex_);
    if (cv_.wait_for(lock, limit, [this] { return open_; })) return true;
    ADD_FAILURE() << "A gate stayed shut for " << limit.count() << " ms; the test never opened it.";
    return false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// A count that a test can wait to reach.
class Counter {
 public:
  void Add(std::size_t n = 1) {
    {
      std::lock_guard lock(mutex_);
      count_ += n;
    }
    cv_.notify_all();
  }
  // True once the count reaches `atLeast`; false (and the test fails) when it did
  // not within `limit`.
  bool WaitFor(std::size_t atLeast, std::chrono::milliseconds limit = kWaitLimit) {
    std::unique_lock lock(mutex_);
    if (cv_.wait_for(lock, limit, [&] { return count_ >= atLeast; })) return true;
    ADD_FAILURE() << "A count stayed at " << count_ << " for " << limit.count() << " ms instead of reaching " << atLeast
                  << ".";
    return false;
  }
  std::size_t Value() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t count_ = 0;
};

// Polls `done` until it answers true: true then, or false (and the test fails,
// naming `what`) when `limit` passed first. For flags set by another thread.
inline bool WaitUntil(const std::function<bool()>& done, const char* what,
                      std::chrono::milliseconds limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "Gave up after " << limit.count() << " ms waiting for " << what << ".";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Reads one byte from a pipe (a child process reporting), waiting at most
// `limit`. Nothing (and the test fails, naming `what`) when no byte came in
// time, or the pipe ended or failed first.
inline std::optional<char> ReadByteWithin(int fd, const char* what, std::chrono::milliseconds limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ADD_FAILURE() << "Gave up after " << limit.count() << " ms waiting for " << what << ".";
      return std::nullopt;
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) continue;  // the loop reports the time-out
    char byte = 0;
    const ssize_t got = polled < 0 ? -1 : ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) return byte;
    ADD_FAILURE() << "The pipe ended while waiting for " << what << ".";
    return std::nullopt;
  }
}

// Reaps `child` into *status (may be null). When it has not ended within
// `limit` it is killed and reaped, the test fails naming `what`, and the
// answer is false.
inline bool ReapChild(pid_t child, int* status, const char* what, std::chrono::milliseconds limit = kWaitLimit) {
  int local = 0;
  int* into = status != nullptr ? status : &local;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t done = ::waitpid(child, into, WNOHANG);
    if (done == child) return true;
    if (done < 0 && errno != EINTR) {
      ADD_FAILURE() << "The child process could not be reaped while waiting for " << what << ".";
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, into, 0) < 0 && errno == EINTR) {}
      ADD_FAILURE() << "Killed the child process after " << limit.count() << " ms waiting for " << what << ".";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Guards a blocking call that has no limit of its own (joining a thread, a
// queue's flush): when the guarded scope has not ended within `limit`, the test
// program stops with a message naming `what`, since the blocked thread cannot be
// freed and the test would otherwise hang.
class Deadline {
 public:
  explicit Deadline(std::string what, std::chrono::milliseconds limit = kWaitLimit)
      : what_(std::move(what)), watcher_([this, limit] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
          std::fprintf(stderr, "A test waited more than %lld ms for %s; stopping the test program.\n",
                       static_cast<long long>(limit.count()), what_.c_str());
          std::fflush(stderr);
          std::abort();
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    watcher_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;  // last: starts once the members it reads exist
};

// A Deadline over the whole running test, for tests whose threads and queues
// wait in many places (joins, flushes, destructors): a member of the fixture or
// the first line of the test.
class TestDeadline : public Deadline {
 public:
  explicit TestDeadline(std::chrono::milliseconds limit = 2 * kWaitLimit) : Deadline(RunningTest(), limit) {}

 private:
  static std::string RunningTest() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return "a test to finish";
    return std::string("test ") + test->test_suite_name() + "." + test->name() + " to finish";
  }
};

// Joins every thread of `threads` under one Deadline naming `what`.
inline void JoinAll(std::vector<std::thread>& threads, const char* what, std::chrono::milliseconds limit = kWaitLimit) {
  const Deadline deadline(what, limit);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace zk::platform::testing
