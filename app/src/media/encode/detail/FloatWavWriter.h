#pragma once
// A WAV file of interleaved 32-bit IEEE float samples, written to the
// destination's staging file (zk::platform::StagingPathFor) and committed
// over the destination by Finish, or left at the staging path by
// FinishStaged for the caller to commit. Close (and destruction) before a
// finish removes the staging file. Failures answer false with a UTF-8
// sentence in LastError(). One thread at a time.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace mt::media::detail {

class FloatWavWriter {
 public:
  FloatWavWriter() = default;
  ~FloatWavWriter();
  FloatWavWriter(const FloatWavWriter&) = delete;
  FloatWavWriter& operator=(const FloatWavWriter&) = delete;

  // Creates the destination's folder and the staging file with its header.
  bool Open(const std::filesystem::path& destination, int32_t sampleRate, int32_t channels);
  bool Write(const float* interleaved, int64_t frames);
  // Completes the header; Finish then commits (with a backup of the previous
  // destination), FinishStaged leaves the file at StagingPath().
  bool Finish();
  bool FinishStaged();
  // Drops an unfinished file.
  void Close();

  int64_t FramesWritten() const { return frames_; }
  const std::filesystem::path& StagingPath() const { return staging_; }
  const std::string& LastError() const { return lastError_; }

 private:
  bool Complete();
  std::filesystem::path destination_;
  std::filesystem::path staging_;
  std::ofstream out_;
  int32_t sampleRate_ = 0;
  int32_t channels_ = 0;
  int64_t frames_ = 0;
  bool finished_ = false;
  std::string lastError_;
};

}  // namespace mt::media::detail
