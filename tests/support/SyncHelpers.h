#pragma once

// Small synchronisation aids for tests of threaded code: they let a test wait
// for an event instead of sleeping, so no test depends on the machine's speed.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zk::platform::testing {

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
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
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
    void WaitFor(std::size_t atLeast) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return count_ >= atLeast; });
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

} // namespace zk::platform::testing
