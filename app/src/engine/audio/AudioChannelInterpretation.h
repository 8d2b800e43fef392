#pragma once
// Applies a media item's audio channel interpretation to an interleaved block in place:
// a stereo file used as mono, or as its left or right channel only. "source" and
// "stereo" leave the block as decoded. Any thread, on a buffer it owns.

#include <cstdint>

#include "project/MediaItem.h"

namespace mt::engine {

// Mono: every channel becomes the mean of the frame. Right (with two or more channels):
// every channel becomes channel 1. Left, right of a single channel and any unknown value:
// every channel becomes channel 0.
void ApplyAudioChannelInterpretation(mt::project::MediaAudioChannels interpretation, float* samples, uint64_t frames,
                                     int32_t channels) noexcept;

}  // namespace mt::engine
