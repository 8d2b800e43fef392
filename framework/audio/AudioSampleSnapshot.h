#pragma once

// Hands the latest short window of audio from a producing thread to a reading
// thread without locks and without ever blocking the producer. Three slots:
// the publisher never writes the latest one, so a reader copying the latest
// window always copies a complete one; when both other slots are busy the
// window is dropped. Any thread may call the three operations.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zk::audio {

struct AudioSampleWindow {
  static constexpr std::size_t kMaxFrames = 512;
  std::uint64_t sequence = 0;         // publication number from 1; 0 = empty
  std::uint64_t channels = 0;         // 1 or 2
  std::uint64_t frames = 0;           // 1 to 512
  std::array<float, 1024> samples{};  // frames x channels interleaved
};

class AudioSampleSnapshot {
 public:
  // Keeps the last 512 frames and their first two channels. False for no
  // data, or when no slot is free.
  bool PublishInterleaved(const float* samples, std::size_t frames, int channels) noexcept;
  // True when a valid window was copied.
  bool ReadLatest(AudioSampleWindow& window) noexcept;
  void Clear() noexcept { latest_.store(-1); }

 private:
  struct Slot {
    std::atomic<std::uint8_t> state{0};  // 0 free, 1 being written, 2 being read
    AudioSampleWindow window;
  };
  std::array<Slot, 3> slots_;
  std::atomic<std::int32_t> latest_{-1};
  std::atomic<std::uint64_t> nextSequence_{1};
};

struct StereoPhaseResult {
  bool valid = false;
  float correlation = 0.0f;  // -1..1
  float midRms = 0.0f;       // RMS of (L + R) / 2
  float sideRms = 0.0f;      // RMS of (L - R) / 2
};

// Mono counts as L = R; frames with a non-finite L or R are skipped in the
// sums but counted. Invalid (all zero) for silence.
StereoPhaseResult AnalyzeStereoPhase(const float* samples, std::size_t frames, int channels) noexcept;
StereoPhaseResult AnalyzeStereoPhase(const AudioSampleWindow& window) noexcept;

}  // namespace zk::audio
