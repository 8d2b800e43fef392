#pragma once
// H.264 and HEVC levels judged against the limits of the video coding
// standards. Level numbers: H.264 10 x major + minor, HEVC 30 x major +
// 3 x minor; 0 is automatic. Pure functions; any thread.

#include "framework/core/Time.h"
#include "project/exporting/RenderSettings.h"

#include <cstdint>

namespace mt::project {

// Level 0 always; otherwise a level of the H.264 or HEVC table.
bool VideoLevelSupported(ExportVideoCodec codec, int32_t level);

// Whether `level` carries the picture at the frame rate and bit rate (bits a
// second; the maximum when one is set, else the target; 0 or below: not
// judged). True for level 0 and while the size or rate is not given yet
// (width or height at most 0, numerator 0); false for a codec or level
// without a table row, a negative numerator or a denominator at most 0.
bool VideoLevelSupportsDelivery(ExportVideoCodec codec, int32_t level, int32_t width, int32_t height,
                                zk::Rational frameRate, VideoProfile profile, int64_t bitRate);

// The lowest level that carries it: 0 while the picture or rate is not given
// yet or for a codec without levels, -1 when no level fits (or the rate is
// invalid).
int32_t MinimumVideoLevelForDelivery(ExportVideoCodec codec, int32_t width, int32_t height, zk::Rational frameRate,
                                     VideoProfile profile, int64_t bitRate);

}  // namespace mt::project
