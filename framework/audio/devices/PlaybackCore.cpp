#include "framework/audio/devices/PlaybackCore.h"

#include <algorithm>
#include <cstring>

namespace zk::audio {

std::int64_t SteadyNanoseconds(AudioClock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

bool PlaybackCore::ValidFormat(int sampleRate, int channels, const AudioRingBuffer* ring) noexcept {
  return channels >= 1 && channels <= kMaxMeteredChannels && sampleRate >= 1 && ring != nullptr &&
         ring->Channels() == channels;
}

void PlaybackCore::BeginRun(int sampleRate, int channels, AudioRingBuffer* ring) {
  channels_.store(channels, std::memory_order_relaxed);
  sampleRate_.store(sampleRate, std::memory_order_relaxed);
  latencyFrames_.store(0, std::memory_order_relaxed);
  playedFrames_.store(0, std::memory_order_relaxed);
  WriteClock(PlaybackClockSample{});
  underruns_.store(0, std::memory_order_relaxed);
  meter_.Reset(channels);
  {
    std::lock_guard lock(stopReasonMutex_);
    stopReason_.clear();
  }
  ring_.store(ring, std::memory_order_release);
}

void PlaybackCore::EndRun() {
  running_.store(false, std::memory_order_release);
  ring_.store(nullptr, std::memory_order_release);
}

void PlaybackCore::SetLatencyFrames(std::int64_t frames) noexcept {
  latencyFrames_.store(std::max<std::int64_t>(frames, 0), std::memory_order_release);
}

void PlaybackCore::RenderInterleaved(float* out, std::uint32_t frames, std::int64_t bufferTimeNs) noexcept {
  AudioRingBuffer* ring = ring_.load(std::memory_order_acquire);
  const std::size_t channels = static_cast<std::size_t>(channels_.load(std::memory_order_relaxed));
  std::size_t got = 0;
  if (ring != nullptr && out != nullptr) {
    got = ring->Read(out, frames);
    meter_.PublishInterleaved(out, got);
  }
  if (got < frames) {
    if (out != nullptr) std::memset(out + got * channels, 0, (frames - got) * channels * sizeof(float));
    if (ring == nullptr || !ring->sourceFinished.load(std::memory_order_acquire)) {
      underruns_.fetch_add(1, std::memory_order_acq_rel);
    }
  }
  Publish(playedFrames_.fetch_add(frames, std::memory_order_acq_rel), frames, bufferTimeNs);
}

void PlaybackCore::RenderPlanar(float* const* planes, std::uint32_t planeCount, std::uint32_t frames,
                                std::int64_t bufferTimeNs) noexcept {
  AudioRingBuffer* ring = ring_.load(std::memory_order_acquire);
  float* local[kMaxMeteredChannels] = {};
  const std::uint32_t used = std::min<std::uint32_t>(planeCount, kMaxMeteredChannels);
  for (std::uint32_t c = 0; c < used; ++c) local[c] = planes[c];
  std::size_t got = 0;
  if (ring != nullptr) {
    got = ring->ReadPlanar(local, frames);
    meter_.PublishPlanar(local, got);
  }
  if (got < frames) {
    for (std::uint32_t c = 0; c < used; ++c) {
      if (local[c] != nullptr) std::memset(local[c] + got, 0, (frames - got) * sizeof(float));
    }
    if (ring == nullptr || !ring->sourceFinished.load(std::memory_order_acquire)) {
      underruns_.fetch_add(1, std::memory_order_acq_rel);
    }
  }
  Publish(playedFrames_.fetch_add(frames, std::memory_order_acq_rel), frames, bufferTimeNs);
}

void PlaybackCore::Publish(std::uint64_t oldPlayed, std::uint32_t frames, std::int64_t bufferTimeNs) noexcept {
  const std::int64_t latency = latencyFrames_.load(std::memory_order_acquire);
  const std::uint64_t played = oldPlayed + frames;
  PlaybackClockSample sample;
  sample.frames = played > static_cast<std::uint64_t>(latency) ? played - static_cast<std::uint64_t>(latency) : 0;
  sample.sampleRate = sampleRate_.load(std::memory_order_relaxed);
  sample.callbackFrames = frames;
  sample.hostTime = bufferTimeNs;
  WriteClock(sample);
}

void PlaybackCore::WriteClock(const PlaybackClockSample& s) noexcept {
  // Odd while writing; the fence keeps the field stores after the first bump.
  clockSequence_.fetch_add(1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  clockFrames_.store(s.frames, std::memory_order_relaxed);
  clockSampleRate_.store(s.sampleRate, std::memory_order_relaxed);
  clockCallbackFrames_.store(s.callbackFrames, std::memory_order_relaxed);
  clockHostTime_.store(s.hostTime, std::memory_order_relaxed);
  clockSequence_.fetch_add(1, std::memory_order_release);
}

PlaybackClockSample PlaybackCore::ReadClock() const noexcept {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::uint64_t before = clockSequence_.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    PlaybackClockSample s;
    s.frames = clockFrames_.load(std::memory_order_relaxed);
    s.sampleRate = clockSampleRate_.load(std::memory_order_relaxed);
    s.callbackFrames = clockCallbackFrames_.load(std::memory_order_relaxed);
    s.hostTime = clockHostTime_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (clockSequence_.load(std::memory_order_relaxed) == before) return s;
  }
  PlaybackClockSample fallback;
  fallback.frames = clockFrames_.load(std::memory_order_acquire);
  return fallback;
}

std::uint64_t PlaybackCore::PlayedFrames() const noexcept {
  const std::uint64_t played = playedFrames_.load(std::memory_order_acquire);
  const std::int64_t latency = latencyFrames_.load(std::memory_order_acquire);
  return played > static_cast<std::uint64_t>(latency) ? played - static_cast<std::uint64_t>(latency) : 0;
}

std::uint64_t PlaybackCore::PlayedFramesAt(AudioClock::time_point time) const noexcept {
  const PlaybackClockSample s = ReadClock();
  const std::int64_t t = SteadyNanoseconds(time);
  if (s.hostTime != 0 && s.sampleRate >= 1 && t > s.hostTime) {
    const double elapsed = static_cast<double>(t - s.hostTime) / 1e9;
    if (elapsed > 0.0) {
      double extra = elapsed * s.sampleRate;
      if (s.callbackFrames != 0) extra = std::min(extra, static_cast<double>(s.callbackFrames));
      return s.frames + static_cast<std::uint64_t>(extra);
    }
  }
  return s.frames;
}

void PlaybackCore::StopOnItsOwn(const std::string& reason) {
  if (running_.exchange(false, std::memory_order_acq_rel)) {
    std::lock_guard lock(stopReasonMutex_);
    if (stopReason_.empty()) stopReason_ = reason;
  }
}

std::string PlaybackCore::StopReason() const {
  std::lock_guard lock(stopReasonMutex_);
  return stopReason_;
}

}  // namespace zk::audio
