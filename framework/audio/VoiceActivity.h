#pragma once

// How likely someone is speaking, for every 32 ms of audio: one probability
// byte per hop of 512 samples at 16 kHz, from the zero-crossing rate, the
// loudness and the energy of two tone bands (350 Hz, 2800 Hz) through a
// logistic curve with smoothing. No model file is involved.
//
// Hop h covers samples 512 h .. 512 h + 511 and starts at 0.032 h s; the last
// hop may be padded with zeros. A builder belongs to one thread.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk::audio {

inline constexpr std::uint32_t kVadSampleRate = 16000;
inline constexpr std::uint32_t kVadHop = 512;

struct VadTrack {
  std::uint32_t sampleRate = kVadSampleRate;
  std::uint64_t sampleCount = 0;  // 16 kHz samples that went in, padding excluded
  bool complete = false;
  std::vector<std::uint8_t> probabilities;  // one per hop: byte / 255

  friend bool operator==(const VadTrack&, const VadTrack&) = default;
};

class VadBuilder {
 public:
  void AppendMono16k(const float* samples, std::size_t count);
  // Downmixes to the channel mean and resamples linearly to 16 kHz; a change
  // of rate restarts the resampler (keeping the hops and the smoothing).
  void AppendInterleaved(const float* samples, std::size_t frames, std::uint32_t channels, std::uint32_t sampleRate);
  // Pads and analyses a last partial hop; the builder is empty again after.
  VadTrack Finish(bool complete);

 private:
  void AnalyzeHops();

  std::vector<float> pending_;
  std::vector<std::uint8_t> probabilities_;
  std::uint64_t sampleCount_ = 0;
  std::vector<float> resampleInput_;
  std::vector<float> resampled_;
  std::uint32_t inputRate_ = 0;
  double resamplePosition_ = 0.0;
  float smoothed_ = 0.0f;
};

// 16 kHz mono in chunks of at most 4096 samples; a set `cancel` flag ends it
// with an empty, incomplete track.
VadTrack BuildVadTrack(std::span<const float> samples, const std::atomic<bool>* cancel);
bool VadEngineAvailable();
std::string VadUnavailableReason();

}  // namespace zk::audio
