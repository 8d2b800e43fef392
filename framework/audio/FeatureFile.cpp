#include "framework/audio/FeatureFile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "framework/platform/DurableFile.h"

namespace zk::audio {
namespace {

constexpr std::uint64_t kHeaderBytes = 100;

void Put(std::vector<char>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutF32(std::vector<char>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put(out, v, 4);
}
void PutF64(std::vector<char>& out, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  Put(out, v, 8);
}

struct Reader {
  std::ifstream in;
  bool Bytes(void* into, std::size_t n) {
    return static_cast<bool>(in.read(static_cast<char*>(into), static_cast<std::streamsize>(n)));
  }
  bool U(std::uint64_t& v, int bytes) {
    unsigned char b[8];
    if (!Bytes(b, static_cast<std::size_t>(bytes))) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint64_t w;
    if (!U(w, 4)) return false;
    v = static_cast<std::uint32_t>(w);
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return std::isfinite(f);
  }
  bool F64(double& d) {
    std::uint64_t v;
    if (!U(v, 8)) return false;
    std::memcpy(&d, &v, 8);
    return std::isfinite(d);
  }
};

}  // namespace

bool WriteFeatureFile(const std::filesystem::path& path, const FeatureTrack& track) {
  if (!track.Valid()) return false;
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
  }
  return zk::platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    std::vector<char> h;
    h.insert(h.end(), {'Z', 'K', 'A', 'F'});
    Put(h, 1, 4);
    Put(h, track.sampleRate, 4);
    Put(h, kFeatureFramesPerRow, 4);
    Put(h, kFeatureFftSize, 4);
    Put(h, kFeatureBands, 4);
    PutF32(h, FeatureBandLayout().lowHz);
    PutF32(h, FeatureBandLayout().highHz);
    Put(h, kFeatureWavePairs, 4);
    Put(h, track.channels, 4);
    Put(h, track.complete ? 1 : 0, 4);
    Put(h, track.frameCount, 8);
    Put(h, track.Rows(), 8);
    PutF32(h, track.peakBandLevel);
    PutF32(h, track.typicalBandLevel);
    PutF32(h, track.peakChannelLevel);
    PutF32(h, track.typicalChannelLevel);
    PutF64(h, track.beatGrid.bpm);
    PutF64(h, track.beatGrid.confidence);
    Put(h, track.beatGrid.beats.size(), 8);
    for (double t : track.beatGrid.beats) PutF64(h, t);
    out.write(h.data(), static_cast<std::streamsize>(h.size()));
    out.write(reinterpret_cast<const char*>(track.bands.data()), static_cast<std::streamsize>(track.bands.size()));
    out.write(reinterpret_cast<const char*>(track.channelLevels.data()),
              static_cast<std::streamsize>(track.channelLevels.size()));
    out.write(reinterpret_cast<const char*>(track.peakLevels.data()),
              static_cast<std::streamsize>(track.peakLevels.size()));
    std::vector<char> onsets;
    onsets.reserve(track.onsets.size() * 2);
    for (std::uint16_t v : track.onsets) Put(onsets, v, 2);
    out.write(onsets.data(), static_cast<std::streamsize>(onsets.size()));
    out.write(reinterpret_cast<const char*>(track.wave.data()), static_cast<std::streamsize>(track.wave.size()));
    out.flush();
    return out.good();
  });
}

std::optional<FeatureTrack> ReadFeatureFile(const std::filesystem::path& path) {
  try {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size < kHeaderBytes) return std::nullopt;
    Reader r;
    r.in.open(path, std::ios::binary);
    if (!r.in.is_open()) return std::nullopt;
    char magic[4];
    std::uint32_t version, framesPerRow, fftSize, bandCount, wavePairs, complete;
    float low, high;
    std::uint64_t rows, beats;
    FeatureTrack t;
    if (!r.Bytes(magic, 4) || !r.U32(version) || !r.U32(t.sampleRate) || !r.U32(framesPerRow) || !r.U32(fftSize) ||
        !r.U32(bandCount) || !r.F32(low) || !r.F32(high) || !r.U32(wavePairs) || !r.U32(t.channels) ||
        !r.U32(complete) || !r.U(t.frameCount, 8) || !r.U(rows, 8) || !r.F32(t.peakBandLevel) ||
        !r.F32(t.typicalBandLevel) || !r.F32(t.peakChannelLevel) || !r.F32(t.typicalChannelLevel) ||
        !r.F64(t.beatGrid.bpm) || !r.F64(t.beatGrid.confidence) || !r.U(beats, 8)) {
      return std::nullopt;
    }
    const BandLayout layout = FeatureBandLayout();
    if (std::memcmp(magic, "ZKAF", 4) != 0 || version != 1 || t.sampleRate < 1 || t.sampleRate > 768000 ||
        framesPerRow != kFeatureFramesPerRow || fftSize != kFeatureFftSize || bandCount != kFeatureBands ||
        low != layout.lowHz || high != layout.highHz || wavePairs != kFeatureWavePairs ||
        (t.channels != 1 && t.channels != 2) || complete >= 2 || rows > kFeatureMaxRows || beats > kFeatureMaxBeats) {
      return std::nullopt;
    }
    if (size != kHeaderBytes + 8 * beats + rows * (65 * t.channels + 19)) return std::nullopt;
    t.complete = complete != 0;
    t.beatGrid.beats.resize(static_cast<std::size_t>(beats));
    for (double& b : t.beatGrid.beats) {
      if (!r.F64(b)) return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(rows);
    t.bands.resize(n * t.channels * kFeatureBands);
    t.channelLevels.resize(n * t.channels);
    t.peakLevels.resize(n);
    t.wave.resize(n * 2 * kFeatureWavePairs);
    std::vector<unsigned char> onsets(2 * n);
    if (!r.Bytes(t.bands.data(), t.bands.size()) || !r.Bytes(t.channelLevels.data(), t.channelLevels.size()) ||
        !r.Bytes(t.peakLevels.data(), t.peakLevels.size()) || !r.Bytes(onsets.data(), onsets.size()) ||
        !r.Bytes(t.wave.data(), t.wave.size())) {
      return std::nullopt;
    }
    t.onsets.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      t.onsets[i] = static_cast<std::uint16_t>(onsets[2 * i] | (onsets[2 * i + 1] << 8));
    }
    if (!t.Valid()) return std::nullopt;
    return t;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace zk::audio
