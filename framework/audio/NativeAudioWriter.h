#pragma once

// Writes interleaved float frames to an uncompressed WAV or AIFF file without a
// codec library. The file is written under the destination's staging path and
// only reaches the destination when finished (Finish commits it durably, with
// the previous file kept as the backup), so a destination is never half-written.
//
// Integer output is scaled by 2^(bits-1) - 1 (127 for 8 bits) and clamped,
// while the reader divides by 2^(bits-1): a file written and read back comes out
// quieter by (2^(bits-1) - 1) / 2^(bits-1). The asymmetry keeps +1.0 from
// wrapping and is relied on by files already written; do not "fix" one side.
//
// One thread at a time. Nothing throws; failures answer false with a fixed
// sentence in LastError() (read it before Close, which clears it).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "framework/audio/NativeAudioFormat.h"

namespace zk::audio {

class NativeAudioWriter {
 public:
  NativeAudioWriter();
  ~NativeAudioWriter();
  NativeAudioWriter(const NativeAudioWriter&) = delete;
  NativeAudioWriter& operator=(const NativeAudioWriter&) = delete;

  // Validates the format (float output only in WAV), creates the folder and
  // the staging file and writes the provisional header with the carried chunks
  // (structural ones of the output container are skipped).
  bool Open(const std::filesystem::path& destination, const NativeAudioFormat& format,
            std::span<const NativeAudioChunk> chunks = {});
  bool IsOpen() const;
  // Appends `frames` interleaved frames. Zero frames answer true and change nothing.
  bool WriteFrames(const float* interleaved, std::uint64_t frames);
  std::uint64_t FramesWritten() const;
  // Completes the header and closes the file, handing the staging file to the
  // caller through `stagingPath`; Close and the destructor then leave it alone.
  bool FinishStaged(std::filesystem::path* stagingPath);
  // FinishStaged, then commits the staging file to the destination.
  bool Finish();
  // Closes; an unfinished staging file is removed; the writer is reset.
  void Close();
  const std::string& LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The WAVE speaker mask of extensible headers for a channel count (0 beyond 8).
std::uint32_t StandardWaveChannelMask(int channels);

}  // namespace zk::audio
