#pragma once
// The last guard before samples reach an output device: each sample is multiplied by its
// frame's gain, a finite result is clamped to [-1, 1] and a non-finite one becomes 0.
//
// It also watches output channels 0 to 7 for clipping: a channel whose samples reach full
// scale three times in a row (or that produces a non-finite value) sets its bit in the
// clip mask. The meters stage takes the mask with TakeClipMask, so each clip is reported
// once. Channels above 7 are clamped but not watched.
//
// Threads: ProcessBlock on the render thread only; TakeClipMask on any thread.

#include <array>
#include <atomic>
#include <cstdint>

namespace mt::engine {

class AudioOutputLimiter {
 public:
  static constexpr int32_t kWatchedChannels = 8;

  // `gains` holds one gain per frame, or is null for a gain of 1 everywhere.
  void ProcessBlock(float* samples, uint64_t frames, int32_t channels, const float* gains = nullptr) noexcept;
  // The channels that clipped since the last take (bit n = channel n); resets the mask.
  uint32_t TakeClipMask() noexcept { return clipMask_.exchange(0, std::memory_order_acq_rel); }
  // Forgets the run counts (a new session starts from silence).
  void ResetRuns() noexcept { runs_.fill(0); }

 private:
  std::array<int32_t, kWatchedChannels> runs_{};
  std::atomic<uint32_t> clipMask_{0};
};

}  // namespace mt::engine
