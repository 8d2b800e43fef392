#pragma once
// Arithmetic of the time effects: which source moment Step Rate (10) and Frame
// Hold (11) show, how many frames Slow Shutter (9) blends, and the Timecode (12)
// stamp. Pure functions; times are ticks (254016000000 per second).

#include <cstdint>
#include <string>

#include "framework/core/Curve.h"
#include "framework/core/Time.h"

namespace mt::project {

// Exposure in seconds of the Slow Shutter choices 0..5.
inline constexpr double kSeconds[6] = {1.0 / 30.0, 1.0 / 15.0, 0.125, 0.25, 0.5, 1.0};
inline constexpr std::int32_t kSlowShutterMaxFrames = 16;

// Frames to blend, 1..16. A frame rate below 1 counts as 30; the choice is clamped to 0..5.
std::int32_t SlowShutterFrameCount(std::int32_t shutterChoice, double framesPerSecond);

// Writes up to min(count, capacity, 16) distinct sample times clamped to
// [lowest, max(lowest, highest)] and returns how many were written (0 only
// without an array or capacity).
std::int32_t CollectSlowShutterSampleTimes(std::int64_t time, std::int64_t frameDuration, std::int64_t lowest,
                                           std::int64_t highest, std::int32_t count, bool hold, std::int64_t* out,
                                           std::int32_t capacity);

// How many sequence frames each Step Rate picture is held, at least 1. A rate
// below 1 counts as 1, a frame rate below 1 as 24.
std::int32_t StepRateHoldFrames(double sequenceFps, double rate);
// The start of the block of `holdFrames` frames that holds `time` (clamped to
// 0); `time` unchanged when frameDuration < 1 or holdFrames < 2.
std::int64_t StepRateHeldTime(std::int64_t time, std::int64_t frameDuration, std::int32_t holdFrames);
// The hold point (a key time of `holds`) that a Frame Hold shows at clip-local
// `time`, within [0, duration - 1]. Forward takes the next key at or after the
// time, backward the last at or before it.
std::int64_t FrameHoldHeldTime(std::int64_t time, std::int64_t duration, bool forward, const zk::Curve& holds);

// "00:00:00:00" for a rate with a zero part; mode 1 the frame number; else time code.
std::wstring TimecodeOverlayText(std::int64_t time, zk::Rational rate, std::int32_t mode);
// Box of the timecode stamp in frame pixels. `position` 0..5: top left, top
// centre, top right, bottom left, bottom centre, bottom right. `textSize` is a
// percent of the frame height, clamped to 2..20. Outputs are written when given.
void TimecodeOverlayLayout(std::int32_t width, std::int32_t height, std::int32_t position, double textSize, float* x,
                           float* y, float* boxWidth, float* boxHeight, std::int32_t* column, std::int32_t* row);

}  // namespace mt::project
