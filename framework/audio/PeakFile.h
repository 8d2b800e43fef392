#pragma once

// Cache files of peak pyramids: "ZKPK" for a stream's waveform and "ZKBP" for
// its three-band (low, mid, high) pyramid. Little-endian throughout:
//
//   0  magic            4  version 1        8  sample rate   12 channels
//   16 frames (u64)     24 level count      28 complete (u32, 0 or 1)
//   [band file: 32 low crossover 250.0f, 36 high crossover 4000.0f]
//   per level: frames per bin (u32), reserved 0 (u32), bins per channel (u64),
//              then bins x channels x {min, max, rms} floats, bin-major
//
// A file has exactly the size its fields give. Writers validate first and
// publish through the atomic create, so readers see only whole files. Readers
// answer nothing for a missing or invalid file (a cache miss: rebuild), check
// the size before each level's bins so that no header can cause an allocation
// beyond the file, and never report text. Any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "framework/audio/PeakPyramid.h"

namespace zk::audio {

bool WritePeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid);
std::optional<PeakPyramid> ReadPeakFile(const std::filesystem::path& path);
bool WriteBandPeakFile(const std::filesystem::path& path, const PeakPyramid& pyramid);
std::optional<PeakPyramid> ReadBandPeakFile(const std::filesystem::path& path);

// Valid pyramid with exactly three channels.
bool IsBandPeakPyramid(const PeakPyramid& pyramid);
// Splits mono samples into three bands and builds their pyramid; an empty
// pyramid for null samples, 0 frames or rate 0.
PeakPyramid BuildBandPeakPyramid(const float* monoSamples, std::uint64_t frames, std::uint32_t sampleRate,
                                 std::span<const std::uint32_t> binSizes);

}  // namespace zk::audio
