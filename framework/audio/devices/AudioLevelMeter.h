#pragma once

// Per-channel peak meter filled by a device's audio callback and read by any
// thread. Every field is atomic: peaks are raised by compare-and-swap (so a
// concurrent take is never lost) and taken by exchange with 0.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zk::audio {

inline constexpr int kMaxMeteredChannels = 32;

struct LevelSnapshot {
  std::int32_t channels = 0;
  std::array<float, kMaxMeteredChannels> peaks{};  // linear; 0 at and beyond `channels`
};

class AudioLevelMeter {
 public:
  // Sets the metered channel count (clamped to 0..32) and zeroes every peak.
  void Reset(int channels) noexcept;
  // Writer side, from the audio callback; nothing happens for null data, no
  // frames or no metered channels.
  void PublishInterleaved(const float* frames, std::size_t count) noexcept;
  void PublishPlanar(const float* const* planes, std::size_t count) noexcept;
  // Reader side: the peaks since the last take, which are reset to 0.
  LevelSnapshot Take() noexcept;
  int Channels() const noexcept { return channels_.load(std::memory_order_acquire); }

 private:
  void Raise(int channel, float value) noexcept;

  std::atomic<std::int32_t> channels_{0};
  std::array<std::atomic<float>, kMaxMeteredChannels> peaks_{};
};

}  // namespace zk::audio
