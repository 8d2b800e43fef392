#pragma once
// The range of times a project can hold, for every edit command.
//
// Ticks are signed 64-bit and the values an edit combines (starts, durations, deltas,
// rates) can come from automation unchecked, so commands combine them with the checked
// arithmetic of framework/core/Time.h (zk::CheckedAdd, zk::CheckedTicks, ...) and then
// ask these whether the result is a place on the timeline; a command whose arithmetic
// overflowed, or whose result leaves this range, fails instead of writing it.
//
// The range is what the track and sequence invariants accept:
//   a timeline time t           0 <= t <= kMaxProjectTicks
//   a clip span [start, end)    start >= 0, duration >= 1, start + duration <= kMaxProjectTicks
// Source times are not limited to that range (they may be negative in a reversed or
// looping clip), only to the 64-bit range.
//
// Pure functions: any thread, no allocation, never throw.

#include <cstdint>
#include <limits>

#include "framework/core/Time.h"

namespace mt::project {

inline constexpr int64_t kMaxProjectTicks = std::numeric_limits<int64_t>::max();

// 0 <= t <= kMaxProjectTicks.
[[nodiscard]] inline bool TimeInProjectRange(int64_t t) noexcept {
  return t >= 0 && t <= kMaxProjectTicks;
}

// start >= 0, duration >= 1 and start + duration within kMaxProjectTicks.
[[nodiscard]] inline bool SpanInProjectRange(int64_t start, int64_t duration) noexcept {
  int64_t end = 0;
  return start >= 0 && duration >= 1 && zk::CheckedAdd(start, duration, &end) && end <= kMaxProjectTicks;
}

}  // namespace mt::project
