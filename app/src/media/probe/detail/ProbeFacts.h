#pragma once

// The small rules of the FFmpeg probe, as pure functions over the values
// FFmpeg reports, so that each rule can be checked with the values that
// matter without a file that carries them.

#include "framework/core/Time.h"
#include "project/MediaItem.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace mt::media::detail {

// The guessed rate when its numerator is at least 1 and its denominator above
// 0, else the average rate; reduced, or 0/1 when the candidate has a part
// below 1.
zk::Rational ChooseFrameRate(int guessedNum, int guessedDen, int averageNum, int averageDen);

// Clockwise degrees (0..359) from a display matrix's counter-clockwise angle
// (rounded half away from zero); -1 for an angle that is no number.
int32_t RotationFromDisplayAngle(double angle);
// Degrees (0..359) from a "rotate" tag: its leading decimal integer (text that
// does not start with a number reads as 0); null reads as 0.
int32_t RotationFromTag(const char* value);

// FFmpeg's AVFieldOrder as the project's field order.
project::MediaFieldOrder FieldOrderFromFFmpeg(int fieldOrder);

// A duration in a time base as ticks; 0 for a duration below 1 or a zero
// denominator. Saturates instead of overflowing.
int64_t StreamDurationTicks(int64_t duration, int timeBaseNum, int timeBaseDen);

// The hash of a file identity's file id text kept as a media item's
// identityLow (FNV-1a over whole characters from the path-key basis).
uint64_t IdentityLowFromFileId(const std::wstring& fileId);

// The identity fields a probe stores for a file: device, hashed file id, size and
// stamps; the size alone (0 when that fails too) when the identity cannot be read.
struct ProbedFileIdentity {
  uint64_t identityHigh = 0, identityLow = 0;
  int64_t fileSize = 0;
  int64_t sourceWriteStamp = 0, sourceChangeStamp = 0;
};
ProbedFileIdentity ReadProbedFileIdentity(const std::filesystem::path& path);

// One frame at `rate` in ticks.
int64_t OneFrameTicks(const zk::Rational& rate);

}  // namespace mt::media::detail
