#include "framework/audio/PeakFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "framework/audio/BandSplitter.h"
#include "framework/platform/DurableFile.h"

namespace zk::audio {
namespace {

constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxLevels = 32;

std::uint64_t BinsFor(std::uint64_t frames, std::uint32_t framesPerBin) {
  return frames == 0 ? 0 : (frames - 1) / framesPerBin + 1;
}

bool Validate(const PeakPyramid& p, bool band) {
  if (p.sampleRate < 1 || p.sampleRate > 768000) return false;
  if (band ? p.channels != 3 : (p.channels < 1 || p.channels > 64)) return false;
  if (p.levels.empty() || p.levels.size() > kMaxLevels) return false;
  std::uint32_t previous = 0;
  for (const PeakLevel& level : p.levels) {
    if (level.framesPerBin < 1 || level.framesPerBin <= previous) return false;
    previous = level.framesPerBin;
    const std::uint64_t bins = BinsFor(p.frames, level.framesPerBin);
    if (bins > std::numeric_limits<std::uint64_t>::max() / p.channels) return false;
    if (level.bins.size() != bins * p.channels) return false;
    for (const PeakBin& b : level.bins) {
      if (!std::isfinite(b.minimum) || !std::isfinite(b.maximum) || !std::isfinite(b.rms)) return false;
      if (b.minimum > b.maximum || b.rms < 0.0f) return false;
    }
  }
  return true;
}

void Put32(std::vector<char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutFloat(std::vector<char>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

bool Write(const std::filesystem::path& path, const PeakPyramid& p, bool band) {
  if (!Validate(p, band)) return false;
  std::error_code error;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
  }
  return zk::platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    std::vector<char> buffer;
    buffer.insert(buffer.end(), {'Z', 'K', band ? 'B' : 'P', band ? 'P' : 'K'});
    Put32(buffer, kVersion);
    Put32(buffer, p.sampleRate);
    Put32(buffer, p.channels);
    Put32(buffer, static_cast<std::uint32_t>(p.frames));
    Put32(buffer, static_cast<std::uint32_t>(p.frames >> 32));
    Put32(buffer, static_cast<std::uint32_t>(p.levels.size()));
    Put32(buffer, p.complete ? 1u : 0u);
    if (band) {
      PutFloat(buffer, BandSplitter::kLowCrossoverHz);
      PutFloat(buffer, BandSplitter::kHighCrossoverHz);
    }
    for (const PeakLevel& level : p.levels) {
      const std::uint64_t bins = BinsFor(p.frames, level.framesPerBin);
      Put32(buffer, level.framesPerBin);
      Put32(buffer, 0);
      Put32(buffer, static_cast<std::uint32_t>(bins));
      Put32(buffer, static_cast<std::uint32_t>(bins >> 32));
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
      for (const PeakBin& b : level.bins) {
        PutFloat(buffer, b.minimum);
        PutFloat(buffer, b.maximum);
        PutFloat(buffer, b.rms);
        if (buffer.size() >= 65536) {
          out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
          buffer.clear();
        }
      }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.flush();
    return out.good();
  });
}

struct Input {
  std::ifstream in;
  bool U32(std::uint32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }
  bool U64(std::uint64_t& v) {
    std::uint32_t lo, hi;
    if (!U32(lo) || !U32(hi)) return false;
    v = lo | (static_cast<std::uint64_t>(hi) << 32);
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
};

std::optional<PeakPyramid> Read(const std::filesystem::path& path, bool band) {
  try {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::uint64_t header = band ? 40 : 32;
    if (error || size < header) return std::nullopt;
    Input f;
    f.in.open(path, std::ios::binary);
    if (!f.in.is_open()) return std::nullopt;
    char magic[4];
    if (!f.in.read(magic, 4) || std::memcmp(magic, band ? "ZKBP" : "ZKPK", 4) != 0) return std::nullopt;
    std::uint32_t version, levelCount, complete;
    PeakPyramid p;
    if (!f.U32(version) || !f.U32(p.sampleRate) || !f.U32(p.channels) || !f.U64(p.frames) || !f.U32(levelCount) ||
        !f.U32(complete)) {
      return std::nullopt;
    }
    if (version != kVersion || p.sampleRate < 1 || p.sampleRate > 768000) return std::nullopt;
    if (band ? p.channels != 3 : (p.channels < 1 || p.channels > 64)) return std::nullopt;
    if (levelCount < 1 || levelCount > kMaxLevels || complete > 1) return std::nullopt;
    p.complete = complete == 1;
    if (band) {
      float low, high;
      if (!f.F32(low) || !f.F32(high)) return std::nullopt;
      if (low != BandSplitter::kLowCrossoverHz || high != BandSplitter::kHighCrossoverHz) return std::nullopt;
    }
    std::uint64_t expected = header;
    std::uint32_t previous = 0;
    for (std::uint32_t l = 0; l < levelCount; ++l) {
      PeakLevel level;
      std::uint32_t reserved;
      std::uint64_t bins;
      if (!f.U32(level.framesPerBin) || !f.U32(reserved) || !f.U64(bins)) return std::nullopt;
      if (reserved != 0 || level.framesPerBin <= previous) return std::nullopt;
      previous = level.framesPerBin;
      if (bins != BinsFor(p.frames, level.framesPerBin)) return std::nullopt;
      if (bins > std::numeric_limits<std::uint64_t>::max() / p.channels) return std::nullopt;
      const std::uint64_t entries = bins * p.channels;
      if (entries > (std::numeric_limits<std::uint64_t>::max() - 16) / 12) return std::nullopt;
      const std::uint64_t levelBytes = 16 + 12 * entries;
      if (levelBytes > std::numeric_limits<std::uint64_t>::max() - expected) return std::nullopt;
      expected += levelBytes;
      if (expected > size) return std::nullopt;
      level.bins.resize(static_cast<std::size_t>(entries));
      for (PeakBin& b : level.bins) {
        if (!f.F32(b.minimum) || !f.F32(b.maximum) || !f.F32(b.rms)) return std::nullopt;
        if (!std::isfinite(b.minimum) || !std::isfinite(b.maximum) || !std::isfinite(b.rms)) return std::nullopt;
        if (b.minimum > b.maximum || b.rms < 0.0f) return std::nullopt;
      }
      p.levels.push_back(std::move(level));
    }
    if (expected != size || !Validate(p, band)) return std::nullopt;
    return p;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
  return Write(path, pyramid, false);
}
std::optional<PeakPyramid> ReadPeakFile(const std::filesystem::path& path) {
  return Read(path, false);
}
bool WriteBandPeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid) {
  return Write(path, pyramid, true);
}
std::optional<PeakPyramid> ReadBandPeakFile(const std::filesystem::path& path) {
  return Read(path, true);
}

bool IsBandPeakPyramid(const PeakPyramid& pyramid) {
  return Validate(pyramid, true);
}

PeakPyramid BuildBandPeakPyramid(const float* monoSamples, std::uint64_t frames, std::uint32_t sampleRate,
                                 std::span<const std::uint32_t> binSizes) {
  if (monoSamples == nullptr || frames == 0 || sampleRate == 0) return {};
  BandSplitter splitter(sampleRate);
  PeakAccumulator accumulator(sampleRate, 3, binSizes);
  constexpr std::uint64_t kBlock = 4096;
  std::vector<float> scratch(kBlock * 3);
  for (std::uint64_t start = 0; start < frames; start += kBlock) {
    const std::uint64_t n = std::min(kBlock, frames - start);
    splitter.ProcessMono(monoSamples + start, static_cast<std::size_t>(n), scratch.data());
    accumulator.AppendInterleaved(scratch.data(), n);
  }
  return accumulator.Snapshot(true);
}

}  // namespace zk::audio
