#include "media/probe/AnimatedGifReader.h"

#include <cstring>
#include <fstream>
#include <limits>

namespace mt::media {
namespace {

// A forward-only byte source: a span, or a file read in pieces. Every read
// that cannot be served in full is a failure.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool Read(uint8_t* out, size_t count) = 0;
  virtual bool Skip(size_t count) = 0;
  bool Byte(uint8_t* out) { return Read(out, 1); }
};

class SpanSource final : public Source {
 public:
  explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Read(uint8_t* out, size_t count) override {
    if (bytes_.size() - at_ < count) return false;
    std::memcpy(out, bytes_.data() + at_, count);
    at_ += count;
    return true;
  }
  bool Skip(size_t count) override {
    if (bytes_.size() - at_ < count) return false;
    at_ += count;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

class StreamSource final : public Source {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  bool Read(uint8_t* out, size_t count) override {
    in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<size_t>(in_.gcount()) == count;
  }
  // Skipped data is read through a fixed buffer, so a truncated file fails
  // here exactly as the span form does.
  bool Skip(size_t count) override {
    uint8_t buffer[256];
    while (count > 0) {
      const size_t piece = count < sizeof(buffer) ? count : sizeof(buffer);
      if (!Read(buffer, piece)) return false;
      count -= piece;
    }
    return true;
  }

 private:
  std::istream& in_;
};

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

size_t ColorTableBytes(uint8_t flags) {
  return 3u * (size_t{1} << ((flags & 7) + 1));
}

bool SkipSubBlocks(Source& in) {
  for (;;) {
    uint8_t size = 0;
    if (!in.Byte(&size)) return false;
    if (size == 0) return true;
    if (!in.Skip(size)) return false;
  }
}

AnimatedGifInfo Read(Source& in) {
  AnimatedGifInfo info;
  uint8_t header[13];
  if (!in.Read(header, sizeof(header))) return info;
  if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return info;
  const uint16_t width = Le16(header + 6);
  const uint16_t height = Le16(header + 8);
  if (width == 0 || height == 0) {
    info.width = width;
    info.height = height;
    return info;
  }
  if ((header[10] & 0x80) && !in.Skip(ColorTableBytes(header[10]))) return {};

  AnimatedGifInfo result;
  result.width = width;
  result.height = height;
  // A delay applies to the next image only; an image without a graphic
  // control extension is shown for a tenth of a second.
  constexpr int32_t kDefaultDelay = 10;
  int32_t delay = kDefaultDelay;
  for (;;) {
    uint8_t block = 0;
    if (!in.Byte(&block)) return {};
    if (block == 0x3B) {
      result.valid = result.frameCount > 0;
      return result;
    }
    if (block == 0x21) {
      uint8_t label = 0;
      if (!in.Byte(&label)) return {};
      if (label == 0xFF) {
        uint8_t idLength = 0;
        uint8_t id[255];
        if (!in.Byte(&idLength) || !in.Read(id, idLength)) return {};
        const bool looping =
            idLength == 11 && (std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0);
        uint8_t size = 0;
        if (!in.Byte(&size)) return {};
        if (size != 0) {
          uint8_t data[255];
          if (!in.Read(data, size)) return {};
          if (looping && size >= 3 && data[0] == 1) result.loopCount = Le16(data + 1);
          if (!SkipSubBlocks(in)) return {};
        }
      } else if (label == 0xF9) {
        uint8_t control[6];
        if (!in.Read(control, sizeof(control))) return {};
        if (control[0] != 4 || control[5] != 0) return {};
        delay = Le16(control + 2);
      } else if (!SkipSubBlocks(in)) {
        return {};
      }
    } else if (block == 0x2C) {
      uint8_t descriptor[9];
      if (!in.Read(descriptor, sizeof(descriptor))) return {};
      if ((descriptor[8] & 0x80) && !in.Skip(ColorTableBytes(descriptor[8]))) return {};
      uint8_t minimumCodeSize = 0;
      if (!in.Byte(&minimumCodeSize) || !SkipSubBlocks(in)) return {};
      if (result.frameCount == std::numeric_limits<int32_t>::max()) return {};
      ++result.frameCount;
      result.frameDelays.push_back(delay <= 1 ? 1 : delay);
      delay = kDefaultDelay;
    } else {
      return {};
    }
  }
}

}  // namespace

int64_t AnimatedGifInfo::DurationCentiseconds() const noexcept {
  int64_t total = 0;
  for (const int32_t delay : frameDelays) {
    const int64_t d = delay < 1 ? 1 : delay;
    if (total > std::numeric_limits<int64_t>::max() - d) return std::numeric_limits<int64_t>::max();
    total += d;
  }
  return total;
}

AnimatedGifInfo ReadAnimatedGifInfo(std::span<const uint8_t> bytes) {
  SpanSource source(bytes);
  return Read(source);
}

AnimatedGifInfo ReadAnimatedGifInfo(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  StreamSource source(in);
  return Read(source);
}

}  // namespace mt::media
