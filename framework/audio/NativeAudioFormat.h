#pragma once

// The sample layout of an uncompressed WAV or AIFF file, shared by the native
// reader and writer, and the extra chunks a rewrite carries over.

#include <array>
#include <cstdint>
#include <vector>

namespace zk::audio {

enum class NativeAudioContainer : std::uint32_t {
  Wav = 0,   // RIFF/WAVE
  Aiff = 1,  // FORM/AIFF or FORM/AIFC
};

enum class NativeSampleEncoding : std::uint32_t {
  Integer = 0,  // PCM
  Float = 1,    // IEEE float
};

struct NativeAudioFormat {
  NativeAudioContainer container = NativeAudioContainer::Wav;
  NativeSampleEncoding encoding = NativeSampleEncoding::Integer;
  std::uint32_t sampleRate = 0;     // frames per second, 1 to 768000
  std::uint16_t channels = 0;       // 1 to 64
  std::uint16_t bitsPerSample = 0;  // integer: 8, 16, 24, 32; float: 32, 64

  friend bool operator==(const NativeAudioFormat&, const NativeAudioFormat&) = default;
};

// A chunk that is not part of the container's structure: its identifier as
// stored and its payload, without the 8-byte header and the pad byte.
struct NativeAudioChunk {
  std::array<char, 4> id{};
  std::vector<std::uint8_t> payload;

  friend bool operator==(const NativeAudioChunk&, const NativeAudioChunk&) = default;
};

inline constexpr std::uint32_t kNativeAudioMaxSampleRate = 768000;
inline constexpr std::uint16_t kNativeAudioMaxChannels = 64;

}  // namespace zk::audio
