#include "framework/audio/NativeAudioReader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

namespace zk::audio {
namespace {

constexpr const char* kMissingText = "The native audio file is missing or too short.";
constexpr const char* kHeaderText = "The native audio header could not be read.";
constexpr const char* kUnsupportedText = "The WAV or AIFF structure or sample format is unsupported.";

std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
bool IdIs(const std::uint8_t* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

// The 80-bit extended sample rate of an AIFF COMM chunk, rounded to whole Hz;
// 0 when it is not a usable rate.
std::uint32_t ExtendedRate(const std::uint8_t* p) {
  const std::uint16_t signExp = Be16(p);
  const int exponent = signExp & 0x7FFF;
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | p[2 + i];
  if (exponent == 0x7FFF || (exponent == 0 && mantissa == 0)) return 0;
  double value = std::ldexp(static_cast<double>(mantissa), exponent - 16446);
  if ((signExp & 0x8000) != 0) value = -value;
  if (!(value >= 1.0 && value <= static_cast<double>(kNativeAudioMaxSampleRate))) return 0;
  return static_cast<std::uint32_t>(std::round(value));
}

}  // namespace

struct NativeAudioReader::Impl {
  std::ifstream stream;
  NativeAudioFormat format;
  std::uint64_t frameCount = 0;
  std::uint64_t position = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataBytes = 0;
  std::uint16_t bytesPerSample = 0;
  bool bigEndian = false;
  bool unsigned8 = false;
  std::vector<NativeAudioChunk> chunks;
  std::vector<std::uint8_t> scratch;
  std::string lastError;

  bool ReadAt(std::uint64_t offset, void* into, std::size_t bytes) {
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(static_cast<char*>(into), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(stream);
  }

  bool Parse(std::uint64_t fileSize, bool aiff, bool aifc);
  bool ParseWavFormat(const std::vector<std::uint8_t>& payload);
  bool ParseAiffCommon(const std::vector<std::uint8_t>& payload, bool aifc, std::uint32_t& commFrames);
};

bool NativeAudioReader::Impl::ParseWavFormat(const std::vector<std::uint8_t>& p) {
  std::uint16_t tag = Le16(p.data());
  const std::uint16_t channels = Le16(p.data() + 2);
  const std::uint32_t rate = Le32(p.data() + 4);
  const std::uint16_t blockAlign = Le16(p.data() + 12);
  const std::uint16_t bits = Le16(p.data() + 14);
  if (p.size() >= 40 && tag == 0xFFFE) tag = Le16(p.data() + 24);
  if (tag != 1 && tag != 3) return false;
  if (rate < 1 || rate > kNativeAudioMaxSampleRate || channels < 1 || channels > kNativeAudioMaxChannels) return false;
  const bool isFloat = tag == 3;
  if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
  if (blockAlign != channels * (bits / 8)) return false;
  format.container = NativeAudioContainer::Wav;
  format.encoding = isFloat ? NativeSampleEncoding::Float : NativeSampleEncoding::Integer;
  format.sampleRate = rate;
  format.channels = channels;
  format.bitsPerSample = bits;
  bigEndian = false;
  unsigned8 = !isFloat && bits == 8;
  return true;
}

bool NativeAudioReader::Impl::ParseAiffCommon(const std::vector<std::uint8_t>& p, bool aifc,
                                              std::uint32_t& commFrames) {
  const std::uint16_t channels = Be16(p.data());
  commFrames = Be32(p.data() + 2);
  std::uint16_t bits = Be16(p.data() + 6);
  const std::uint32_t rate = ExtendedRate(p.data() + 8);
  if (rate == 0) return false;
  bool big = true;
  bool isFloat = false;
  if (aifc) {
    if (p.size() < 22) return false;
    const std::uint8_t* type = p.data() + 18;
    if (IdIs(type, "NONE") || IdIs(type, "twos")) {
    } else if (IdIs(type, "sowt")) {
      big = false;
    } else if (IdIs(type, "fl32") || IdIs(type, "FL32")) {
      isFloat = true;
      bits = 32;
    } else if (IdIs(type, "fl64") || IdIs(type, "FL64")) {
      isFloat = true;
      bits = 64;
    } else {
      return false;
    }
  }
  if (channels < 1 || channels > kNativeAudioMaxChannels) return false;
  if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  format.container = NativeAudioContainer::Aiff;
  format.encoding = isFloat ? NativeSampleEncoding::Float : NativeSampleEncoding::Integer;
  format.sampleRate = rate;
  format.channels = channels;
  format.bitsPerSample = bits;
  bigEndian = big;
  unsigned8 = false;
  return true;
}

bool NativeAudioReader::Impl::Parse(std::uint64_t fileSize, bool aiff, bool aifc) {
  if (fileSize < 20) return false;
  bool haveFormat = false;
  bool haveData = false;
  std::uint32_t commFrames = 0;
  std::uint64_t pos = 12;
  while (pos + 8 <= fileSize) {
    std::uint8_t header[8];
    if (!ReadAt(pos, header, 8)) return false;
    const std::uint32_t size = aiff ? Be32(header + 4) : Le32(header + 4);
    const std::uint64_t end = pos + 8 + size + (size & 1u);
    if (end > fileSize) return false;
    const char* formatId = aiff ? "COMM" : "fmt ";
    const char* dataId = aiff ? "SSND" : "data";
    const char* skippedId = aiff ? "FVER" : "ds64";
    if (IdIs(header, formatId)) {
      const std::uint32_t minimum = aiff ? 18 : 16;
      if (size < minimum || size > 4096) return false;
      std::vector<std::uint8_t> payload(size);
      if (!ReadAt(pos + 8, payload.data(), size)) return false;
      if (!(aiff ? ParseAiffCommon(payload, aifc, commFrames) : ParseWavFormat(payload))) return false;
      haveFormat = true;
    } else if (IdIs(header, dataId)) {
      if (aiff) {
        if (size < 8) return false;
        std::uint8_t ssnd[8];
        if (!ReadAt(pos + 8, ssnd, 8)) return false;
        const std::uint32_t offset = Be32(ssnd);
        if (static_cast<std::uint64_t>(offset) + 8 > size) return false;
        dataOffset = pos + 16 + offset;
        dataBytes = size - offset - 8;
      } else {
        dataOffset = pos + 8;
        dataBytes = size;
      }
      haveData = true;
    } else if (!IdIs(header, skippedId)) {
      // Kept whole in memory for a rewrite, so bounded: a larger chunk is a
      // file this reader does not support rather than an allocation it cannot make.
      if (size > kNativeAudioMaxPreservedChunkBytes) return false;
      NativeAudioChunk chunk;
      std::memcpy(chunk.id.data(), header, 4);
      chunk.payload.resize(size);
      if (size > 0 && !ReadAt(pos + 8, chunk.payload.data(), size)) return false;
      chunks.push_back(std::move(chunk));
    }
    pos = end;
  }
  if (!haveFormat || !haveData) return false;
  bytesPerSample = static_cast<std::uint16_t>(format.bitsPerSample / 8);
  const std::uint64_t bytesPerFrame = static_cast<std::uint64_t>(format.channels) * bytesPerSample;
  if (bytesPerFrame == 0 || dataBytes % bytesPerFrame != 0) return false;
  frameCount = dataBytes / bytesPerFrame;
  if (aiff && commFrames != 0 && commFrames != frameCount) return false;
  return true;
}

NativeAudioReader::NativeAudioReader() : impl_(std::make_unique<Impl>()) {}
NativeAudioReader::~NativeAudioReader() = default;

void NativeAudioReader::Close() {
  impl_ = std::make_unique<Impl>();
}

bool NativeAudioReader::Open(const std::filesystem::path& path) {
  try {
    Close();
    Impl& s = *impl_;
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize < 12) {
      s.lastError = kMissingText;
      return false;
    }
    s.stream.open(path, std::ios::binary | std::ios::in);
    std::uint8_t head[12];
    if (!s.stream.is_open() || !s.ReadAt(0, head, 12)) {
      s.lastError = kHeaderText;
      return false;
    }
    bool parsed = false;
    if (IdIs(head, "RIFF") && IdIs(head + 8, "WAVE")) {
      parsed = s.Parse(fileSize, false, false);
    } else if (IdIs(head, "FORM") && IdIs(head + 8, "AIFF")) {
      parsed = s.Parse(fileSize, true, false);
    } else if (IdIs(head, "FORM") && IdIs(head + 8, "AIFC")) {
      parsed = s.Parse(fileSize, true, true);
    }
    if (!parsed) {
      Close();
      impl_->lastError = kUnsupportedText;
      return false;
    }
    s.stream.clear();
    s.stream.seekg(static_cast<std::streamoff>(s.dataOffset));
    return s.stream.good();
  } catch (const std::bad_alloc&) {
    Close();
    impl_->lastError = kUnsupportedText;
    return false;
  }
}

bool NativeAudioReader::IsOpen() const {
  return impl_->stream.is_open() && impl_->format.sampleRate != 0;
}
const NativeAudioFormat& NativeAudioReader::Format() const {
  return impl_->format;
}
std::uint64_t NativeAudioReader::FrameCount() const {
  return impl_->frameCount;
}
const std::vector<NativeAudioChunk>& NativeAudioReader::PreservedChunks() const {
  return impl_->chunks;
}
const std::string& NativeAudioReader::LastError() const {
  return impl_->lastError;
}

bool NativeAudioReader::SeekFrame(std::uint64_t frame) {
  Impl& s = *impl_;
  if (!IsOpen() || frame > s.frameCount) return false;
  const std::uint64_t bytesPerFrame = static_cast<std::uint64_t>(s.format.channels) * s.bytesPerSample;
  if (bytesPerFrame != 0 && frame > (std::numeric_limits<std::uint64_t>::max() - s.dataOffset) / bytesPerFrame) {
    return false;
  }
  const std::uint64_t byte = s.dataOffset + frame * bytesPerFrame;
  if (byte > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max())) return false;
  s.stream.clear();
  s.stream.seekg(static_cast<std::streamoff>(byte));
  if (!s.stream.good()) return false;
  s.position = frame;
  return true;
}

namespace {

template <typename Load>
void Convert(const std::uint8_t* in, float* out, std::size_t samples, std::size_t stride, Load load) {
  for (std::size_t i = 0; i < samples; ++i) out[i] = load(in + i * stride);
}

std::int32_t Signed24(std::uint32_t v) {
  return static_cast<std::int32_t>(v << 8) >> 8;
}

}  // namespace

std::uint64_t NativeAudioReader::ReadFrames(float* destination, std::uint64_t frames) {
  Impl& s = *impl_;
  if (!IsOpen() || frames == 0 || destination == nullptr) return 0;
  const std::uint64_t n = std::min(frames, s.frameCount - std::min(s.position, s.frameCount));
  if (n == 0) return 0;
  const std::size_t samples = static_cast<std::size_t>(n * s.format.channels);
  const std::size_t bytes = samples * s.bytesPerSample;
  try {
    s.scratch.resize(bytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  s.stream.read(reinterpret_cast<char*>(s.scratch.data()), static_cast<std::streamsize>(bytes));
  if (!s.stream.good()) return 0;
  const std::uint8_t* in = s.scratch.data();
  const bool big = s.bigEndian;
  const bool isFloat = s.format.encoding == NativeSampleEncoding::Float;
  switch (s.format.bitsPerSample) {
    case 8:
      if (s.unsigned8) {
        Convert(in, destination, samples, 1,
                [](const std::uint8_t* p) { return (static_cast<int>(p[0]) - 128) / 128.0f; });
      } else {
        Convert(in, destination, samples, 1,
                [](const std::uint8_t* p) { return static_cast<std::int8_t>(p[0]) / 128.0f; });
      }
      break;
    case 16:
      Convert(in, destination, samples, 2,
              [big](const std::uint8_t* p) { return static_cast<std::int16_t>(big ? Be16(p) : Le16(p)) / 32768.0f; });
      break;
    case 24:
      Convert(in, destination, samples, 3, [big](const std::uint8_t* p) {
        const std::uint32_t v = big ? (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2]
                                    : (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
        return static_cast<float>(Signed24(v)) / 8388608.0f;
      });
      break;
    case 32:
      if (isFloat) {
        Convert(in, destination, samples, 4, [big](const std::uint8_t* p) {
          const std::uint32_t bits = big ? Be32(p) : Le32(p);
          float f;
          std::memcpy(&f, &bits, 4);
          return f;
        });
      } else {
        Convert(in, destination, samples, 4, [big](const std::uint8_t* p) {
          return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(big ? Be32(p) : Le32(p))) /
                                    2147483648.0);
        });
      }
      break;
    case 64:
      Convert(in, destination, samples, 8, [big](const std::uint8_t* p) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(p[big ? 7 - i : i]) << (8 * i);
        double d;
        std::memcpy(&d, &bits, 8);
        return static_cast<float>(d);
      });
      break;
    default:
      return 0;
  }
  s.position += n;
  return n;
}

}  // namespace zk::audio
