#pragma once

// The rules every playback backend shares, kept apart from the backend so that
// PulseAudio and the null device behave the same: validation and its message,
// the per-run reset, the render callback's ring read with silence padding and
// underrun counting, played frames less the output latency, the clock sample
// and its extrapolation, and the stop reason.
//
// Threads: BeginRun, SetLatencyFrames and the stop-reason reset on the owner's
// thread; Render* on the backend's real-time thread (lock-free, allocation-
// free); everything else on any thread.
//
// The clock sample is published under a sequence counter that is odd while a
// write is in progress. Every field of the sample is itself atomic, so a
// reader racing the writer reads stale or mixed values (and retries), never
// performs a data race.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "framework/audio/AudioRingBuffer.h"
#include "framework/audio/devices/AudioDevice.h"
#include "framework/audio/devices/AudioLevelMeter.h"

namespace zk::audio {

struct PlaybackClockSample {
  std::uint64_t frames = 0;   // played at the end of the last buffer, less the latency
  std::int64_t hostTime = 0;  // steady-clock ns of that buffer
  std::int32_t sampleRate = 0;
  std::uint32_t callbackFrames = 0;  // frames of that callback
  friend bool operator==(const PlaybackClockSample&, const PlaybackClockSample&) = default;
};

inline constexpr const char* kPlaybackFormatInvalidText = "The audio output format is invalid.";
inline constexpr const char* kPlaybackOnlyText = "This audio device provides playback only.";
inline constexpr const char* kOutputChangedText = "The system audio output changed.";
inline constexpr const char* kSelectedOutputMissingText = "The selected audio output is not connected.";
inline constexpr const char* kNoOutputText = "No system audio output is available.";

std::int64_t SteadyNanoseconds(AudioClock::time_point time);

class PlaybackCore {
 public:
  // Channels 1..32, rate at least 1, a ring with the same channel count.
  static bool ValidFormat(int sampleRate, int channels, const AudioRingBuffer* ring) noexcept;

  // Resets counters, clock, meter and stop reason for a new run on `ring`.
  void BeginRun(int sampleRate, int channels, AudioRingBuffer* ring);
  // Forgets the ring (after the backend's callback can no longer run).
  void EndRun();
  void SetLatencyFrames(std::int64_t frames) noexcept;
  void SetRunning(bool running) noexcept { running_.store(running, std::memory_order_release); }

  // One render callback of `frames` frames into an interleaved buffer at the
  // buffer's steady-clock time: reads what the ring has, pads with silence,
  // counts an underrun unless the source has finished, meters, publishes.
  void RenderInterleaved(float* out, std::uint32_t frames, std::int64_t bufferTimeNs) noexcept;
  // The same into up to 32 planes (a null plane stays untouched).
  void RenderPlanar(float* const* planes, std::uint32_t planeCount, std::uint32_t frames,
                    std::int64_t bufferTimeNs) noexcept;

  bool Running() const noexcept { return running_.load(std::memory_order_acquire); }
  std::uint64_t PlayedFrames() const noexcept;
  std::uint64_t PlayedFramesAt(AudioClock::time_point time) const noexcept;
  std::uint64_t Underruns() const noexcept { return underruns_.load(std::memory_order_acquire); }
  PlaybackClockSample ReadClock() const noexcept;
  LevelSnapshot TakeLevels() noexcept { return meter_.Take(); }

  // The device stopped on its own: Running() turns false and the first reason
  // of the run is kept.
  void StopOnItsOwn(const std::string& reason);
  std::string StopReason() const;

 private:
  void Publish(std::uint64_t oldPlayed, std::uint32_t frames, std::int64_t bufferTimeNs) noexcept;
  void WriteClock(const PlaybackClockSample& sample) noexcept;

  std::atomic<AudioRingBuffer*> ring_{nullptr};
  std::atomic<std::int32_t> channels_{0};
  std::atomic<std::int32_t> sampleRate_{0};
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> playedFrames_{0};
  std::atomic<std::int64_t> latencyFrames_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> clockSequence_{0};
  std::atomic<std::uint64_t> clockFrames_{0};
  std::atomic<std::int64_t> clockHostTime_{0};
  std::atomic<std::int32_t> clockSampleRate_{0};
  std::atomic<std::uint32_t> clockCallbackFrames_{0};
  AudioLevelMeter meter_;
  mutable std::mutex stopReasonMutex_;
  std::string stopReason_;
};

}  // namespace zk::audio
