#pragma once
// Reads a clip's source at fractional or stepped positions: clips at another speed than
// their media, reversed clips, and whole-timeline shuttle speeds. Pitch follows speed:
// when an output frame skips over source samples it is their mean, when it stretches
// them it is a linear interpolation between neighbours.
//
// The clip is a decode clip (its source range widened for crossfades). Positions are
// timeline samples at the mix's rate. One thread at a time per call's buffers.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Clip.h"
#include "project/MediaItem.h"

namespace mt::media {
class AudioDecoder;
}

namespace mt::engine {

// The output frames of a block that lie inside the clip.
struct AudioRateWindow {
  int32_t firstFrame = -1;  // -1 when none
  int32_t lastFrame = -1;   // -1 when none
  int64_t timelineLow = 0;  // lower timeline sample of the two frames (0 when none)
  int64_t timelineHigh = 0;
};

// Fills `frames` interleaved frames of `destination` for output frame i at timeline
// sample position + step * (lookAhead + i) (a step of 0 counts as 1; negative plays
// backwards). Frames outside the clip stay silent. `scratch` and `positions` are reused
// and grow only for larger blocks. False only when the decoder fails, with its text in
// *error.
bool SampleAudioClipAtRate(mt::media::AudioDecoder& decoder, mt::project::MediaAudioChannels interpretation,
                           const mt::project::Clip& clip, int32_t sampleRate, int32_t channels, int64_t position,
                           int64_t step, int32_t frames, float* destination, std::vector<float>& scratch,
                           std::vector<double>& positions, AudioRateWindow& window, std::string& error,
                           int64_t lookAhead = 0);

// The clip keeps its pitch at a speed other than 1 and so needs the tempo processor.
bool NeedsPitchPreservingTempo(const mt::project::Clip& clip) noexcept;

// |numerator / denominator| of the clip's rate; 1 when either part is 0.
double ClipAudioTempo(const mt::project::Clip& clip) noexcept;

}  // namespace mt::engine
