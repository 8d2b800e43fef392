#pragma once
// Renders a mix plan to interleaved float samples as fast as the caller pulls them, from
// the start of a time range to its end, with no device, ring or clock: export pulls its
// audio from it. Each clip is decoded through its own decoder, read at its speed (through
// the pitch-preserving tempo reader or the rate sampler when it is not at 1/1 forward),
// passed through its audio effects (pre-rolled by their latency after every jump) and
// added with clip block mixing. Output samples are guarded: finite values are clamped
// to [-1, 1], non-finite ones become 0.
//
// Failures: the first failure of any clip (open, seek, read, tempo, sampler) becomes
// LastError(); that clip stays silent for the rest of the mix while Render keeps
// returning frames, so callers check LastError() after every Render and abandon the mix
// when it is not empty. Decoders open lazily and close once their clip lies behind the
// cursor.
//
// One thread at a time; no locks. Callers cancel between Render calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEffectProcessor.h"
#include "engine/audio/AudioMixPlan.h"
#include "engine/audio/AudioTempo.h"
#include "media/decode/AudioDecoder.h"

namespace mt::media {
class IntermediateCache;
}

namespace mt::engine {

class OfflineAudioMixer {
 public:
  OfflineAudioMixer();
  ~OfflineAudioMixer();
  OfflineAudioMixer(const OfflineAudioMixer&) = delete;
  OfflineAudioMixer& operator=(const OfflineAudioMixer&) = delete;

  // Prepares [from, to) in ticks; `to` outside (from, duration] means the end. The rate
  // becomes at least 8000 Hz and the channels 1 to 8. False with "The export audio range
  // is empty." when nothing lies in the range. `cache` may be null.
  bool Open(AudioSequencePlan plan, mt::media::IntermediateCache* cache, int64_t from, int64_t to);
  // Renders up to `frames` frames; 0 at the end, for a null buffer or a zero count.
  uint64_t Render(float* out, uint64_t frames);
  bool AtEnd() const noexcept { return cursor_ >= end_; }
  uint64_t OpenDecoderCount() const noexcept;
  int32_t SampleRate() const noexcept { return plan_.sampleRate; }
  int32_t Channels() const noexcept { return plan_.channelCount; }
  const std::string& LastError() const noexcept { return lastError_; }

 private:
  struct DecoderState {
    AudioClipPlan plan;
    mt::project::Clip decodeClip;  // source span widened for crossfades
    mt::media::AudioDecoder decoder;
    AudioEffectProcessor effects;
    AudioTempoReader tempo;
    std::vector<float> scratch;
    std::vector<float> preroll;  // the effects' latency worth of frames after a jump
    int64_t nextPosition = -1;   // frames; -1 = none
    bool open = false;
    bool failed = false;
  };

  void RenderClip(DecoderState& state, float* out, int64_t frames);
  void Fail(DecoderState& state, const std::string& error);

  AudioSequencePlan plan_;
  mt::media::IntermediateCache* cache_ = nullptr;
  std::vector<std::unique_ptr<DecoderState>> states_;
  std::vector<float> sourceScratch_;
  std::vector<float> clipBuffer_;
  std::vector<double> ratePositions_;
  int64_t cursor_ = 0;
  int64_t end_ = 0;
  std::string lastError_;
};

}  // namespace mt::engine
