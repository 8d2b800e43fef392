#pragma once
// One radix-2 complex FFT for the audio analyses (spectrum, speech denoise):
// in place over separate real and imaginary arrays, so callers keep their own
// preallocated buffers and nothing allocates on an audio thread.

#include <cstddef>

namespace zk::audio {

// Transforms n points in place; n must be a power of two (other sizes leave
// the arrays untouched and answer false). The inverse divides by n.
bool FftRadix2(float* re, float* im, std::size_t n, bool inverse) noexcept;

}  // namespace zk::audio
