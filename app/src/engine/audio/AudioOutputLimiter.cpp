#include "engine/audio/AudioOutputLimiter.h"

#include <algorithm>
#include <cmath>

namespace mt::engine {

namespace {

// Three full-scale samples in a row count as a clip: one alone is often a legitimate peak.
constexpr int32_t kClipRun = 3;

}  // namespace

void AudioOutputLimiter::ProcessBlock(float* samples, uint64_t frames, int32_t channels, const float* gains) noexcept {
  if (samples == nullptr || channels < 1) return;
  const auto width = static_cast<uint64_t>(channels);
  uint32_t clipped = 0;
  for (uint64_t frame = 0; frame < frames; ++frame) {
    const float gain = gains == nullptr ? 1.0f : gains[frame];
    float* sample = samples + frame * width;
    for (int32_t channel = 0; channel < channels; ++channel) {
      const float value = gain == 1.0f ? sample[channel] : sample[channel] * gain;
      const bool finite = std::isfinite(value);
      if (channel < kWatchedChannels) {
        int32_t& run = runs_[static_cast<size_t>(channel)];
        if (!finite) {
          run = kClipRun;
          clipped |= 1u << channel;
        } else if (std::fabs(value) >= 1.0f) {
          if (run < kClipRun) ++run;
          if (run == kClipRun) clipped |= 1u << channel;
        } else {
          run = 0;
        }
      }
      sample[channel] = finite ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
  }
  if (clipped != 0) clipMask_.fetch_or(clipped, std::memory_order_acq_rel);
}

}  // namespace mt::engine
