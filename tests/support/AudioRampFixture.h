#pragma once
// Test helper: a 32-bit float WAV whose sample n of every channel is RampValue(n), so that
// decoded samples tell their own source position exactly. Written in the test's
// temporary folder; no audio binaries live in the repository.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "framework/audio/NativeAudioWriter.h"

namespace zk::test {

inline float RampValue(int64_t n) {
  return static_cast<float>(n) / 65536.0f;
}

// Writes interleaved frames as a 32-bit float WAV.
inline bool WriteFloatWav(const std::filesystem::path& path, uint32_t sampleRate, uint16_t channels,
                          const std::vector<float>& samples) {
  zk::audio::NativeAudioFormat format;
  format.encoding = zk::audio::NativeSampleEncoding::Float;
  format.sampleRate = sampleRate;
  format.channels = channels;
  format.bitsPerSample = 32;
  zk::audio::NativeAudioWriter writer;
  return writer.Open(path, format) && writer.WriteFrames(samples.data(), samples.size() / channels) && writer.Finish();
}

inline bool WriteRampWav(const std::filesystem::path& path, uint32_t sampleRate, uint16_t channels, int64_t frames) {
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (int64_t n = 0; n < frames; ++n) {
    for (uint16_t c = 0; c < channels; ++c) samples[static_cast<size_t>(n) * channels + c] = RampValue(n);
  }
  return WriteFloatWav(path, sampleRate, channels, samples);
}

}  // namespace zk::test
