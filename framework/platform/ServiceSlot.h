#pragma once
// Internal to zk_platform: the holder of one process-wide replaceable service (a
// clipboard backend, a secret store, a presenter, a launcher...). Start-up or a test
// installs it; any thread reads it. A read hands out a copy, so a caller goes on
// using the service it got while another thread installs the next one.

#include <mutex>
#include <utility>

namespace zk::platform::detail {

template <typename T>
class ServiceSlot {
 public:
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  // Puts `value` in and answers the one it replaces.
  T Exchange(T value) {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::move(value));
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace zk::platform::detail
