#include "framework/audio/NativeAudioWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>
#include <vector>

#include "framework/platform/DurableFile.h"

namespace zk::audio {
namespace {

constexpr const char* kInvalidFormatText = "The native audio output format is invalid.";
constexpr const char* kFolderText = "The audio output directory could not be created.";
constexpr const char* kHeaderText = "The native audio header could not be written.";
constexpr const char* kLimitText = "The native audio file exceeds the 32-bit container limit.";
constexpr const char* kSamplesText = "The native audio samples could not be written.";
constexpr const char* kFinalizeText = "The native audio header could not be finalized.";
constexpr const char* kMissingStagingText = "The native audio staging destination is missing.";
constexpr const char* kCommitText = "The native audio file could not be committed.";

bool ValidFormat(const NativeAudioFormat& f) {
  if (f.sampleRate < 1 || f.sampleRate > kNativeAudioMaxSampleRate) return false;
  if (f.channels < 1 || f.channels > kNativeAudioMaxChannels) return false;
  if (f.encoding == NativeSampleEncoding::Integer) {
    return f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32;
  }
  if (f.encoding != NativeSampleEncoding::Float || f.container != NativeAudioContainer::Wav) return false;
  return f.bitsPerSample == 32 || f.bitsPerSample == 64;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (big ? bytes - 1 - i : i);
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}
void PutId(std::vector<std::uint8_t>& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}

bool IsStructural(const std::array<char, 4>& id, bool aiff) {
  const char* const wav[] = {"fmt ", "data", "ds64"};
  const char* const aif[] = {"COMM", "SSND", "FVER"};
  for (const char* s : aiff ? aif : wav) {
    if (std::memcmp(id.data(), s, 4) == 0) return true;
  }
  return false;
}

// 80-bit IEEE extended: exponent e + 16382 where rate = m x 2^e, 0.5 <= m < 1.
void PutExtended(std::vector<std::uint8_t>& out, std::uint32_t rate) {
  int e = 0;
  const double m = std::frexp(static_cast<double>(rate), &e);
  Put(out, static_cast<std::uint64_t>(e + 16382), 2, true);
  Put(out, static_cast<std::uint64_t>(std::ldexp(m, 64)), 8, true);
}

std::int64_t RoundHalfAway(double x) {
  return static_cast<std::int64_t>(std::round(x));
}

}  // namespace

std::uint32_t StandardWaveChannelMask(int channels) {
  switch (channels) {
    case 1:
      return 0x4;
    case 2:
      return 0x3;
    case 3:
      return 0xB;
    case 4:
      return 0x33;
    case 5:
      return 0x37;
    case 6:
      return 0x3F;
    case 7:
      return 0x70F;
    case 8:
      return 0x63F;
    default:
      return 0;
  }
}

struct NativeAudioWriter::Impl {
  std::fstream stream;
  std::filesystem::path destination;
  std::filesystem::path staging;
  NativeAudioFormat format;
  std::uint64_t framesWritten = 0;
  std::uint64_t dataSizeAt = 0;
  std::uint64_t frameCountAt = 0;
  std::uint64_t firstSampleAt = 0;
  bool bigEndian = false;
  bool committed = false;
  std::string lastError;
  std::vector<std::uint8_t> scratch;
};

NativeAudioWriter::NativeAudioWriter() : impl_(std::make_unique<Impl>()) {}
NativeAudioWriter::~NativeAudioWriter() {
  Close();
}

void NativeAudioWriter::Close() {
  Impl& s = *impl_;
  if (s.stream.is_open()) s.stream.close();
  if (!s.committed && !s.staging.empty()) zk::platform::RemoveFile(s.staging);
  impl_ = std::make_unique<Impl>();
}

bool NativeAudioWriter::IsOpen() const {
  return impl_->stream.is_open();
}
std::uint64_t NativeAudioWriter::FramesWritten() const {
  return impl_->framesWritten;
}
const std::string& NativeAudioWriter::LastError() const {
  return impl_->lastError;
}

bool NativeAudioWriter::Open(const std::filesystem::path& destination, const NativeAudioFormat& format,
                             std::span<const NativeAudioChunk> chunks) {
  Close();
  Impl& s = *impl_;
  if (destination.empty() || !ValidFormat(format)) {
    s.lastError = kInvalidFormatText;
    return false;
  }
  const std::filesystem::path parent = destination.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) {
      s.lastError = kFolderText;
      return false;
    }
  }
  s.destination = destination;
  s.staging = zk::platform::StagingPathFor(destination);
  if (s.staging.empty()) {
    s.lastError = std::string("The audio staging file could not be opened in ") +
                  (parent.empty() ? std::string(".") : parent.string()) + ". The folder must exist and be writable.";
    return false;
  }
  zk::platform::RemoveFile(s.staging);
  s.format = format;
  s.stream.open(s.staging, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  if (!s.stream.is_open()) {
    s.lastError = std::string("The audio staging file could not be opened in ") +
                  (parent.empty() ? std::string(".") : parent.string()) + ". The folder must exist and be writable.";
    s.staging.clear();
    return false;
  }

  const bool aiff = format.container == NativeAudioContainer::Aiff;
  const bool big = aiff;
  bool headerOk = true;
  std::vector<std::uint8_t> h;
  try {
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(format.channels * (format.bitsPerSample / 8));
    if (!aiff) {
      const bool extensible = format.channels >= 3;
      const std::uint16_t tag = format.encoding == NativeSampleEncoding::Float ? 3 : 1;
      PutId(h, "RIFF");
      Put(h, 0, 4, big);
      PutId(h, "WAVE");
      PutId(h, "fmt ");
      Put(h, extensible ? 40 : 16, 4, big);
      Put(h, extensible ? 0xFFFE : tag, 2, big);
      Put(h, format.channels, 2, big);
      Put(h, format.sampleRate, 4, big);
      Put(h, static_cast<std::uint64_t>(format.sampleRate) * blockAlign, 4, big);
      Put(h, blockAlign, 2, big);
      Put(h, format.bitsPerSample, 2, big);
      if (extensible) {
        Put(h, 22, 2, big);
        Put(h, format.bitsPerSample, 2, big);
        Put(h, StandardWaveChannelMask(format.channels), 4, big);
        Put(h, tag, 4, big);
        Put(h, 0x0000, 2, big);
        Put(h, 0x0010, 2, big);
        const std::uint8_t tail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        h.insert(h.end(), tail, tail + 8);
      }
    } else {
      PutId(h, "FORM");
      Put(h, 0, 4, big);
      PutId(h, "AIFF");
      PutId(h, "COMM");
      Put(h, 18, 4, big);
      Put(h, format.channels, 2, big);
      s.frameCountAt = h.size();
      Put(h, 0, 4, big);
      Put(h, format.bitsPerSample, 2, big);
      PutExtended(h, format.sampleRate);
    }
    for (const NativeAudioChunk& chunk : chunks) {
      if (IsStructural(chunk.id, aiff)) continue;
      if (chunk.payload.size() >= (1ull << 32)) {
        headerOk = false;
        break;
      }
      h.insert(h.end(), chunk.id.begin(), chunk.id.end());
      Put(h, chunk.payload.size(), 4, big);
      h.insert(h.end(), chunk.payload.begin(), chunk.payload.end());
      if (chunk.payload.size() % 2 != 0) h.push_back(0);
    }
    if (headerOk) {
      PutId(h, aiff ? "SSND" : "data");
      s.dataSizeAt = h.size();
      Put(h, 0, 4, big);
      if (aiff) {
        Put(h, 0, 4, big);
        Put(h, 0, 4, big);
      }
      s.firstSampleAt = h.size();
      s.stream.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
      headerOk = s.stream.good();
    }
  } catch (const std::bad_alloc&) {
    headerOk = false;
  }
  if (!headerOk) {
    Close();
    impl_->lastError = kHeaderText;
    return false;
  }
  s.bigEndian = big;
  return true;
}

bool NativeAudioWriter::WriteFrames(const float* interleaved, std::uint64_t frames) {
  Impl& s = *impl_;
  if (!s.stream.is_open() || frames == 0 || interleaved == nullptr) return frames == 0;
  const std::uint32_t bytesPerFrame = static_cast<std::uint32_t>(s.format.channels) * (s.format.bitsPerSample / 8u);
  const std::uint64_t limit = 0xFFFFFFFFu / bytesPerFrame;
  if (s.framesWritten > limit || frames > limit - s.framesWritten) {
    s.lastError = kLimitText;
    return false;
  }
  const bool aiff = s.format.container == NativeAudioContainer::Aiff;
  const bool big = s.bigEndian;
  const int bytes = s.format.bitsPerSample / 8;
  const bool isFloat = s.format.encoding == NativeSampleEncoding::Float;
  const std::uint64_t samples = frames * s.format.channels;
  // Converted in blocks so that a long write needs no buffer of its size.
  constexpr std::uint64_t kBlockSamples = 16384;
  for (std::uint64_t start = 0; start < samples; start += kBlockSamples) {
    const std::uint64_t count = std::min(kBlockSamples, samples - start);
    try {
      s.scratch.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
      s.lastError = kSamplesText;
      return false;
    }
    std::uint8_t* out = s.scratch.data();
    for (std::uint64_t i = 0; i < count; ++i, out += bytes) {
      const float x = interleaved[start + i];
      std::uint64_t word = 0;
      if (isFloat && bytes == 4) {
        std::uint32_t bits32;
        std::memcpy(&bits32, &x, 4);
        word = bits32;
      } else if (isFloat) {
        const double d = x;
        std::memcpy(&word, &d, 8);
      } else {
        const double clamped = std::isnan(x) ? 0.0 : std::clamp(static_cast<double>(x), -1.0, 1.0);
        if (bytes == 1) {
          const std::int64_t v = RoundHalfAway(clamped * 127.0);
          word = static_cast<std::uint8_t>(static_cast<std::int8_t>(v));
          if (!aiff) word ^= 0x80u;
        } else {
          const double full = std::ldexp(1.0, bytes * 8 - 1);
          const std::int64_t v =
              std::clamp<std::int64_t>(RoundHalfAway(clamped * (full - 1.0)), -static_cast<std::int64_t>(full),
                                       static_cast<std::int64_t>(full) - 1);
          word = static_cast<std::uint64_t>(v);
        }
      }
      for (int b = 0; b < bytes; ++b) out[b] = static_cast<std::uint8_t>(word >> (8 * (big ? bytes - 1 - b : b)));
    }
    s.stream.write(reinterpret_cast<const char*>(s.scratch.data()), static_cast<std::streamsize>(s.scratch.size()));
    if (!s.stream.good()) break;
  }
  if (!s.stream.good()) {
    s.lastError = kSamplesText;
    return false;
  }
  s.framesWritten += frames;
  return true;
}

bool NativeAudioWriter::FinishStaged(std::filesystem::path* stagingPath) {
  Impl& s = *impl_;
  if (stagingPath == nullptr) {
    s.lastError = kMissingStagingText;
    return false;
  }
  if (!s.stream.is_open()) return false;
  const std::streamoff end = s.stream.tellp();
  if (end < 0 || static_cast<std::uint64_t>(end) < s.firstSampleAt) {
    s.lastError = kLimitText;
    return false;
  }
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(end) - s.firstSampleAt;
  if (dataBytes % 2 != 0) s.stream.put('\0');
  const std::streamoff fileEnd = s.stream.tellp();
  if (fileEnd < 8 || dataBytes >= (1ull << 32) || static_cast<std::uint64_t>(fileEnd) - 8 >= (1ull << 32) ||
      s.framesWritten >= (1ull << 32)) {
    s.lastError = kLimitText;
    return false;
  }
  const bool big = s.bigEndian;
  auto patch = [&](std::uint64_t at, std::uint64_t value) {
    std::vector<std::uint8_t> b;
    Put(b, value, 4, big);
    s.stream.seekp(static_cast<std::streamoff>(at));
    s.stream.write(reinterpret_cast<const char*>(b.data()), 4);
  };
  patch(4, static_cast<std::uint64_t>(fileEnd) - 8);
  if (s.format.container == NativeAudioContainer::Aiff) {
    patch(s.frameCountAt, s.framesWritten);
    patch(s.dataSizeAt, dataBytes + 8);
  } else {
    patch(s.dataSizeAt, dataBytes);
  }
  s.stream.flush();
  if (!s.stream.good()) {
    s.lastError = kFinalizeText;
    return false;
  }
  s.stream.close();
  *stagingPath = s.staging;
  s.committed = true;
  return true;
}

bool NativeAudioWriter::Finish() {
  std::filesystem::path staging;
  if (!FinishStaged(&staging)) return false;
  Impl& s = *impl_;
  if (zk::platform::CommitFile(staging, s.destination, zk::platform::BackupPathFor(s.destination))) return true;
  zk::platform::RemoveFile(staging);
  s.lastError = kCommitText;
  return false;
}

}  // namespace zk::audio
