#pragma once
// Runs a clip's chain of audio effects (gain, high-pass and low-pass filters, compressor,
// speech denoise) over interleaved blocks in place, keeping each effect's running state
// (filter memories, compressor envelope, denoiser) from block to block.
//
// Speech denoise delays the signal by 512 frames per active instance. Callers read ahead
// by AudioEffectLatencyFrames: after a seek or Reset they feed the latency's worth of
// frames from the seek point, labelled with block position - latency, and discard that
// output; afterwards they keep the decoder ahead of the output by the latency.
//
// One processor per decoding clip, used by one thread at a time.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "project/Clip.h"

namespace mt::engine {

// Where a block lies in its clip.
struct AudioBlockTime {
  int64_t position = 0;  // clip-relative sample of the block's first output frame
  int64_t step = 1;      // clip-relative samples per frame
  int32_t sampleRate = 0;
};

// Frames by which the clip's enabled, active denoise effects delay its sound (512 each);
// 0 outside 8000-192000 Hz or 1-64 channels.
int64_t AudioEffectLatencyFrames(const mt::project::Clip& clip, int32_t sampleRate, int32_t channels);

class AudioEffectProcessor {
 public:
  AudioEffectProcessor();
  ~AudioEffectProcessor();
  AudioEffectProcessor(const AudioEffectProcessor&) = delete;
  AudioEffectProcessor& operator=(const AudioEffectProcessor&) = delete;

  void Process(const mt::project::Clip& clip, const AudioBlockTime& time, float* samples, uint64_t frames,
               int32_t channels);
  // Drops every effect state, so that filters, envelopes and denoisers start fresh.
  void Reset();
  size_t StateCount() const noexcept { return states_.size(); }

 private:
  struct EffectState;
  std::unordered_map<uint64_t, std::unique_ptr<EffectState>> states_;
};

}  // namespace mt::engine
