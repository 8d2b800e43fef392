#pragma once

// Reads uncompressed WAV (PCM, IEEE float, extensible) and AIFF / AIFF-C files
// without a codec library. The structure is validated strictly; every chunk
// that is not structural is kept in file order so that a rewrite can carry it
// over. Samples come out as interleaved floats, -1 to just under +1 for
// integer files (value / 2^(bits-1)); float files are passed through unclamped.
//
// One thread at a time. Nothing throws: Open answers false and leaves one of
// three fixed sentences in LastError(); SeekFrame and ReadFrames answer through
// their results only. A file that cannot be held in memory (a preserved chunk
// above 64 MiB, or an allocation that fails) is refused as unsupported.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/audio/NativeAudioFormat.h"

namespace zk::audio {

class NativeAudioReader {
 public:
  NativeAudioReader();
  ~NativeAudioReader();
  NativeAudioReader(const NativeAudioReader&) = delete;
  NativeAudioReader& operator=(const NativeAudioReader&) = delete;

  // Closes any open file, then opens and parses `path`; on success the read
  // position is frame 0.
  bool Open(const std::filesystem::path& path);
  // Closes the file and clears format, chunks, counts and the last error.
  void Close();
  bool IsOpen() const;

  const NativeAudioFormat& Format() const;
  std::uint64_t FrameCount() const;
  const std::vector<NativeAudioChunk>& PreservedChunks() const;
  const std::string& LastError() const;

  // Seeking to exactly FrameCount() is allowed (the next read returns 0).
  bool SeekFrame(std::uint64_t frame);
  // Reads up to `frames` frames as interleaved floats into `destination`
  // (room for frames x channels); returns the frames read.
  std::uint64_t ReadFrames(float* destination, std::uint64_t frames);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The largest non-structural chunk the reader keeps in memory.
inline constexpr std::uint64_t kNativeAudioMaxPreservedChunkBytes = 64ull * 1024 * 1024;

}  // namespace zk::audio
