#include "media/encode/detail/FloatWavWriter.h"

#include "framework/platform/DurableFile.h"

#include <cstring>
#include <limits>
#include <system_error>

namespace mt::media::detail {

namespace {

constexpr uint32_t kHeaderBytes = 58;  // RIFF, fmt (18 bytes), fact, data headers
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void Put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void Put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void FillHeader(char* h, int32_t sampleRate, int32_t channels, int64_t frames) {
  const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 4);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, kHeaderBytes - 8 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 18);
  Put16(h + 20, 3);  // IEEE float
  Put16(h + 22, static_cast<uint16_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(sampleRate));
  Put32(h + 28, static_cast<uint32_t>(sampleRate * channels * 4));
  Put16(h + 32, static_cast<uint16_t>(channels * 4));
  Put16(h + 34, 32);
  Put16(h + 36, 0);
  std::memcpy(h + 38, "fact", 4);
  Put32(h + 42, 4);
  Put32(h + 46, static_cast<uint32_t>(frames));
  std::memcpy(h + 50, "data", 4);
  Put32(h + 54, dataBytes);
}

}  // namespace

FloatWavWriter::~FloatWavWriter() {
  Close();
}

bool FloatWavWriter::Open(const std::filesystem::path& destination, int32_t sampleRate, int32_t channels) {
  Close();
  lastError_.clear();
  if (destination.empty() || sampleRate < 1 || channels < 1 || channels > 64) {
    lastError_ = "The audio file settings are invalid.";
    return false;
  }
  std::error_code ec;
  if (!destination.parent_path().empty()) std::filesystem::create_directories(destination.parent_path(), ec);
  destination_ = destination;
  staging_ = zk::platform::StagingPathFor(destination);
  channels_ = channels;
  frames_ = 0;
  finished_ = false;
  out_.open(staging_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    lastError_ = "The audio file could not be created in its folder.";
    staging_.clear();
    return false;
  }
  char header[kHeaderBytes];
  FillHeader(header, sampleRate, channels, 0);
  out_.write(header, kHeaderBytes);
  sampleRate_ = sampleRate;
  return static_cast<bool>(out_);
}

bool FloatWavWriter::Write(const float* interleaved, int64_t frames) {
  if (!out_.is_open() || finished_ || frames < 0 || (!interleaved && frames > 0)) {
    lastError_ = "The audio file is not open for writing.";
    return false;
  }
  if (static_cast<uint64_t>(frames_ + frames) * static_cast<uint64_t>(channels_) * 4 > kMaxDataBytes) {
    lastError_ = "The audio is longer than a WAV file can hold.";
    return false;
  }
  out_.write(reinterpret_cast<const char*>(interleaved), static_cast<std::streamsize>(frames * channels_ * 4));
  if (!out_) {
    lastError_ = "The audio file could not be written. Check that the disk has free space.";
    return false;
  }
  frames_ += frames;
  return true;
}

bool FloatWavWriter::Complete() {
  if (!out_.is_open() || finished_) {
    lastError_ = "The audio file is not open for writing.";
    return false;
  }
  char header[kHeaderBytes];
  FillHeader(header, sampleRate_, channels_, frames_);
  out_.seekp(0);
  out_.write(header, kHeaderBytes);
  out_.flush();
  const bool good = static_cast<bool>(out_);
  out_.close();
  if (!good) {
    lastError_ = "The audio file could not be written. Check that the disk has free space.";
    return false;
  }
  finished_ = true;
  return true;
}

bool FloatWavWriter::Finish() {
  if (!Complete()) return false;
  if (!zk::platform::CommitFile(staging_, destination_, zk::platform::BackupPathFor(destination_))) {
    lastError_ = "The audio file could not replace its destination.";
    zk::platform::RemoveFile(staging_);
    return false;
  }
  return true;
}

bool FloatWavWriter::FinishStaged() {
  return Complete();
}

void FloatWavWriter::Close() {
  if (out_.is_open()) out_.close();
  if (!finished_ && !staging_.empty()) zk::platform::RemoveFile(staging_);
  staging_.clear();
}

}  // namespace mt::media::detail
