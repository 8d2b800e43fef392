#include "framework/audio/devices/AudioLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {

void AudioLevelMeter::Reset(int channels) noexcept {
  channels_.store(std::clamp(channels, 0, kMaxMeteredChannels), std::memory_order_release);
  for (auto& p : peaks_) p.store(0.0f, std::memory_order_relaxed);
}

void AudioLevelMeter::Raise(int channel, float value) noexcept {
  std::atomic<float>& peak = peaks_[static_cast<std::size_t>(channel)];
  float current = peak.load(std::memory_order_relaxed);
  while (value > current && !peak.compare_exchange_weak(current, value, std::memory_order_acq_rel)) {}
}

void AudioLevelMeter::PublishInterleaved(const float* frames, std::size_t count) noexcept {
  const int channels = channels_.load(std::memory_order_acquire);
  if (frames == nullptr || count == 0 || channels <= 0) return;
  for (int c = 0; c < channels; ++c) {
    float peak = 0.0f;
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(frames[i * channels + c]));
    Raise(c, peak);
  }
}

void AudioLevelMeter::PublishPlanar(const float* const* planes, std::size_t count) noexcept {
  const int channels = channels_.load(std::memory_order_acquire);
  if (planes == nullptr || count == 0 || channels <= 0) return;
  for (int c = 0; c < channels; ++c) {
    if (planes[c] == nullptr) continue;
    float peak = 0.0f;
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(planes[c][i]));
    Raise(c, peak);
  }
}

LevelSnapshot AudioLevelMeter::Take() noexcept {
  LevelSnapshot snapshot;
  snapshot.channels = channels_.load(std::memory_order_acquire);
  for (int c = 0; c < snapshot.channels; ++c) {
    snapshot.peaks[static_cast<std::size_t>(c)] =
        peaks_[static_cast<std::size_t>(c)].exchange(0.0f, std::memory_order_acq_rel);
  }
  return snapshot;
}

}  // namespace zk::audio
