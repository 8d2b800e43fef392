#include "engine/audio/AudioChannelInterpretation.h"

namespace mt::engine {

void ApplyAudioChannelInterpretation(mt::project::MediaAudioChannels interpretation, float* samples, uint64_t frames,
                                     int32_t channels) noexcept {
  using mt::project::MediaAudioChannels;
  if (interpretation == MediaAudioChannels::Source || interpretation == MediaAudioChannels::Stereo) return;
  if (samples == nullptr || frames == 0 || channels < 1) return;
  const auto count = static_cast<uint64_t>(channels);
  for (uint64_t i = 0; i < frames; ++i) {
    float* frame = samples + i * count;
    float value = frame[0];
    if (interpretation == MediaAudioChannels::Mono) {
      double sum = 0.0;
      for (uint64_t c = 0; c < count; ++c) sum += frame[c];
      value = static_cast<float>(sum / static_cast<double>(count));
    } else if (interpretation == MediaAudioChannels::Right && channels >= 2) {
      value = frame[1];
    }
    for (uint64_t c = 0; c < count; ++c) frame[c] = value;
  }
}

}  // namespace mt::engine
