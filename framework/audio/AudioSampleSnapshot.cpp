#include "framework/audio/AudioSampleSnapshot.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {

bool AudioSampleSnapshot::PublishInterleaved(const float* samples, std::size_t frames, int channels) noexcept {
  if (samples == nullptr || frames == 0 || channels <= 0) return false;
  const std::int32_t latest = latest_.load(std::memory_order_acquire);
  for (int k = 4; k <= 6; ++k) {
    const std::int32_t index = (latest + k) % 3;
    if (index == latest) continue;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    std::uint8_t expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    const std::size_t keptChannels = std::min<std::size_t>(static_cast<std::size_t>(channels), 2);
    const std::size_t keptFrames = std::min(frames, AudioSampleWindow::kMaxFrames);
    const float* first = samples + (frames - keptFrames) * static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < keptFrames; ++f) {
      for (std::size_t c = 0; c < keptChannels; ++c) {
        slot.window.samples[f * keptChannels + c] = first[f * static_cast<std::size_t>(channels) + c];
      }
    }
    slot.window.channels = keptChannels;
    slot.window.frames = keptFrames;
    slot.window.sequence = nextSequence_.fetch_add(1);
    slot.state.store(0);
    latest_.store(index);
    return true;
  }
  return false;
}

bool AudioSampleSnapshot::ReadLatest(AudioSampleWindow& window) noexcept {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::int32_t index = latest_.load(std::memory_order_acquire);
    if (index < 0) return false;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    std::uint8_t expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 2)) continue;
    if (latest_.load(std::memory_order_acquire) != index) {
      slot.state.store(0);
      continue;
    }
    window = slot.window;
    slot.state.store(0);
    return window.sequence != 0 && window.frames != 0 && (window.channels == 1 || window.channels == 2);
  }
  return false;
}

StereoPhaseResult AnalyzeStereoPhase(const float* samples, std::size_t frames, int channels) noexcept {
  StereoPhaseResult r;
  if (samples == nullptr || frames == 0 || channels <= 0) return r;
  double mid2 = 0, side2 = 0, l2 = 0, r2 = 0, lr = 0;
  const auto stride = static_cast<std::size_t>(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const double left = samples[f * stride];
    const double right = channels >= 2 ? samples[f * stride + 1] : left;
    if (!std::isfinite(left) || !std::isfinite(right)) continue;
    const double mid = (left + right) / 2.0;
    const double side = (left - right) / 2.0;
    mid2 += mid * mid;
    side2 += side * side;
    l2 += left * left;
    r2 += right * right;
    lr += left * right;
  }
  const double tiny = std::ldexp(1.0, -52);
  if (l2 + r2 <= tiny) return r;
  r.valid = true;
  const double h = std::sqrt(l2 * r2);
  r.correlation = h > tiny ? static_cast<float>(std::clamp(lr / h, -1.0, 1.0)) : 0.0f;
  r.midRms = static_cast<float>(std::sqrt(mid2 / static_cast<double>(frames)));
  r.sideRms = static_cast<float>(std::sqrt(side2 / static_cast<double>(frames)));
  return r;
}

StereoPhaseResult AnalyzeStereoPhase(const AudioSampleWindow& window) noexcept {
  if (window.sequence == 0 || window.frames == 0 || (window.channels != 1 && window.channels != 2)) return {};
  return AnalyzeStereoPhase(window.samples.data(), static_cast<std::size_t>(window.frames),
                            static_cast<int>(window.channels));
}

}  // namespace zk::audio
