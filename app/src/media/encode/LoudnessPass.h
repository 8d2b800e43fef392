#pragma once
// The loudness normalization pass of an export: the whole mixed programme is
// pulled through FFmpeg's filters (loudnorm, an optional true-peak limiter,
// aresample back to the export's rate, the ebur128 meter), and the
// normalized samples are written to a raw file that the export then encodes:
// interleaved 32-bit floats in the machine's byte order, no header, exactly
// `totalFrames` frames (a short filter output is padded with silence, a long
// one cut).
//
// The programme comes in through `render`, the offline mix: it fills the
// buffer with that many interleaved frames and answers how many it made.
//
// One synchronous call on the export's worker thread; `render`, `progress`
// and `cancel` are called on it (`cancel` before every 4,096-frame chunk).
// The graph and the file are released on every path; a failed or canceled
// pass leaves what it wrote, for the caller to remove.

#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace mt::media {

// What the meter measured on the normalized output. A figure the meter never
// reported keeps its starting value: integrated -99 LUFS, range 0 LU, true
// peak -99 dBTP.
struct LoudnessReport {
  double targetLufs = -24.0;
  double integratedLufs = -99.0;
  double loudnessRangeLu = 0.0;
  double maximumTruePeakDbtp = -99.0;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int64_t sampleFrames = 0;  // frames in the raw file
};

using LoudnessRenderSource = std::function<int64_t(float* interleaved, int64_t frames)>;

// True when `rawPath` holds the whole normalized programme; `report` (may be
// null) then receives the measurements. On failure `error` (may be null)
// receives the sentence. Refused as invalid unless normalization is enabled,
// `render` is set, the rate is at least 8,000 Hz, the path is given, there is
// at least one frame and `channels` is 1, 2 or 6.
bool NormalizeAudioToRawFile(const project::LoudnessSettings& loudness, int32_t sampleRate, int32_t channels,
                             int64_t totalFrames, const LoudnessRenderSource& render,
                             const std::filesystem::path& rawPath, LoudnessReport* report, std::string* error,
                             const std::function<void(int64_t done, int64_t total)>& progress,
                             const std::function<bool()>& cancel);

// The limiter's arguments for a loudness setting ("limit=0.794328234724:..." for -2 dBTP).
std::string LoudnessLimiterArguments(const project::LoudnessSettings& loudness);

// Writes the XML report beside the output (LoudnessReportPath) through an
// atomic creation. Refused unless the output path is given and both
// normalization and the report are asked for.
bool WriteLoudnessReportXml(const std::filesystem::path& outputPath, const project::LoudnessSettings& loudness,
                            const LoudnessReport& report, std::string* error);

// The report's text.
std::string LoudnessReportXml(const std::filesystem::path& outputPath, const project::LoudnessSettings& loudness,
                              const LoudnessReport& report);

}  // namespace mt::media
