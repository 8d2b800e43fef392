#pragma once
// Caption timing against a frame grid: a caption (or a word cut) must never start before
// the time computed for it, so its start is rounded up to a frame boundary. Pure; any
// thread.

#include <cstdint>

#include "framework/core/Time.h"

namespace mt::project {

// The time rounded up to the next frame boundary of the rate; unchanged when already on
// one. With a rate that has a zero part or no positive frame length the time is
// returned unchanged, but never below 0.
int64_t CaptionFrameCeiling(int64_t time, zk::Rational frameRate) noexcept;

}  // namespace mt::project
