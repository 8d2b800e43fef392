#pragma once

// The cache file of a feature track ("ZKAF"), little-endian and packed:
// a 100-byte header holding every constant that shaped the analysis (row
// length, FFT size, band layout, waveform pairs) so that a change of them
// invalidates old files by itself, then the beat times, bands, channel levels,
// peaks, onsets and wave. Exactly 100 + 8 B + R (65 C + 19) bytes.
//
// The writer refuses an invalid track and publishes through the atomic create;
// the reader answers nothing for any file that fails a check (a cache miss).
// Any thread; nothing throws or reports text.

#include <filesystem>
#include <optional>

#include "framework/audio/FeatureTrack.h"

namespace zk::audio {

bool WriteFeatureFile(const std::filesystem::path& path, const FeatureTrack& track);
std::optional<FeatureTrack> ReadFeatureFile(const std::filesystem::path& path);

}  // namespace zk::audio
