#pragma once
// Adds one block of one clip's decoded audio into a mix buffer, applying per output
// frame the clip's gain curve (decibels), its pan with a constant-power law, its linear
// fade ramps, the gains of its active crossfades, its per-channel levels and a live mix
// patch when one is published for the clip.
//
// For output frame i of a block (0 when sampleRate < 1):
//   clip time     t(i) = (position - clipStart + step * i) samples in ticks
//   timeline time T(i) = (position + step * i) samples in ticks
//
// Render-thread code: allocates nothing. Any thread may call it on buffers it owns.

#include <cstdint>

#include "engine/audio/AudioCrossfades.h"
#include "engine/audio/LiveMixPatch.h"
#include "framework/core/Curve.h"
#include "project/Clip.h"

namespace mt::engine {

// One block of one clip; borrows everything it points to.
struct AudioClipMixJob {
  const mt::project::Clip* clip = nullptr;
  const float* input = nullptr;  // the block's decoded frames, interleaved
  float* output = nullptr;       // the mix at the block's first frame; the block is added
  uint64_t frames = 0;
  int32_t channels = 0;  // samples per frame of both buffers
  int64_t position = 0;  // timeline sample of the block's first frame
  int64_t step = 1;      // timeline samples per output frame
  int32_t sampleRate = 0;
  int64_t clipStart = 0;  // the clip's timelineStart in samples
  const ActiveAudioTransitions* transitions = nullptr;
  const OverlayScratch* overlay = nullptr;  // live patch for the clip, or null
  uint64_t hostClipId = 0;                  // the nesting host clip, 0 when not nested
  const zk::Curve* hostGain = nullptr;      // the host's gain curve when hostClipId != 0
  int64_t hostTimelineStart = 0;            // ticks
  int64_t hostFadeIn = 0;                   // ticks; carried for the caller
  int64_t hostFadeOut = 0;                  // ticks; carried for the caller
};

struct AudioPanGains {
  float left = 0.0f;
  float right = 0.0f;
};

// Constant-power pan law for pan in [-100, 100] (values beyond are clamped): a centred
// pan gives 0.7071 to both sides.
AudioPanGains AudioPanGainsFor(double pan) noexcept;

// Mixes the block, computing the weights once when nothing changes inside it.
void MixAudioClipBlock(const AudioClipMixJob& job) noexcept;
// Mixes the block evaluating every frame; the same samples as MixAudioClipBlock.
void MixAudioClipBlockPerFrame(const AudioClipMixJob& job) noexcept;

}  // namespace mt::engine
