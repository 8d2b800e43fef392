#pragma once
// The learned noise profile of a Denoise effect: the noise floor of a recording,
// measured by the speech denoiser's analysis on a stretch without speech and
// subtracted by the mixer band by band. Effects and commands hold it through a
// shared pointer to a const value and compare it by identity: a profile never
// changes once learned, so sharing one between clips and undo states is free.

#include <cstdint>
#include <vector>

namespace zk::audio {

struct DenoiseProfile {
  std::uint32_t sampleRate = 0;      // of the audio it was learned from, Hz
  std::vector<float> noiseSpectrum;  // noise magnitude per frequency band, lowest band first

  friend bool operator==(const DenoiseProfile&, const DenoiseProfile&) = default;
};

}  // namespace zk::audio
