#pragma once

// One PulseAudio client connection: a threaded main loop and a context, with
// bounded waits so that a server that stops answering never hangs a caller.
// Callbacks run on the main loop's thread; everything else locks the loop.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>

#include "framework/audio/devices/AudioDevice.h"

namespace zk::audio::detail {

inline constexpr std::chrono::milliseconds kPulseWaitLimit{3000};

class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Connects without spawning a server; false with the server's error text.
  bool Connect(const char* clientName, std::chrono::milliseconds limit, std::string* error);

  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }
  void Lock() { pa_threaded_mainloop_lock(loop_); }
  void Unlock() { pa_threaded_mainloop_unlock(loop_); }
  // With the lock held: waits until `done` holds or the limit passes.
  template <class Done>
  bool WaitLocked(Done done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Unlock();
      struct timespec pause {
        0, 2'000'000
      };
      nanosleep(&pause, nullptr);
      Lock();
    }
    return true;
  }
  // With the lock held: waits for an operation and releases it.
  bool WaitOperation(pa_operation* operation, std::chrono::milliseconds limit);
  std::string ErrorText() const;

  // Describes the sink or source `name` (empty: the server's default); an
  // empty record when there is none. With the lock held.
  AudioDeviceInfo DescribeLocked(AudioDeviceKind kind, const std::string& name);

 private:
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool started_ = false;
};

}  // namespace zk::audio::detail
