#pragma once
// Times that callers of the audio planners give in seconds (attack, hold, release,
// pulse decay, key spacing) become ticks here and only here.

#include <cstdint>

#include "framework/core/Time.h"

namespace mt::project::detail {

// Seconds as ticks, rounded half away from zero. False (leaving *out alone) for NaN, a
// negative time and times beyond the tick range: such a setting is refused, never
// turned into an arbitrary tick count.
[[nodiscard]] inline bool SettingSecondsToTicks(double seconds, int64_t* out) noexcept {
  return seconds >= 0.0 && zk::CheckedSecondsToTicks(seconds, out);
}

}  // namespace mt::project::detail
