#pragma once
// Tick arithmetic that reports overflow, for every edit command.
//
// Ticks are signed 64-bit and the values an edit combines (starts, durations, deltas,
// rates) can come from automation unchecked, so a plain sum or product may wrap. Every
// sum, difference and product of ticks inside a command goes through one of these; a
// command whose arithmetic overflowed, or whose result leaves the range a project can
// hold, fails instead of writing a wrapped value.
//
// The range a project can hold is what the track and sequence invariants accept:
//   a timeline time t           0 <= t <= kMaxProjectTicks
//   a clip span [start, end)    start >= 0, duration >= 1, start + duration <= kMaxProjectTicks
// Source times are not limited to that range (they may be negative in a reversed or
// looping clip), only to the 64-bit range.
//
// Two forms. The free functions answer false (leaving *out alone) on overflow. The
// `CheckedTicks` accumulator is for a chain of operations: each step returns its exact
// result or, on overflow, a saturated value and remembers the failure, so a caller checks
// `Ok()` once at the end. Pure functions: any thread, no allocation, never throw.

#include <cstdint>
#include <limits>

namespace mt::project {

inline constexpr int64_t kMaxProjectTicks = std::numeric_limits<int64_t>::max();

[[nodiscard]] inline bool AddTicks(int64_t a, int64_t b, int64_t* out) noexcept {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}

[[nodiscard]] inline bool SubTicks(int64_t a, int64_t b, int64_t* out) noexcept {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}

[[nodiscard]] inline bool MulTicks(int64_t a, int64_t b, int64_t* out) noexcept {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}

// a * b / c from the exact 128-bit product, rounded half away from zero (the rounding of
// zk::detail::MulDivRound). False when c is 0 or the result does not fit 64 bits, where
// MulDivRound would give 0 or a saturated value.
[[nodiscard]] inline bool MulDivTicks(int64_t a, int64_t b, int64_t c, int64_t* out) noexcept {
  if (c == 0) return false;
  const __int128 p = static_cast<__int128>(a) * b;
  const __int128 d = c;
  __int128 q = p / d;
  const __int128 r = p % d;
  // |2r| >= |c| rounds away from zero; the sign of the quotient is sign(p) * sign(c).
  const __int128 twiceR = r < 0 ? -2 * r : 2 * r;
  const __int128 absD = d < 0 ? -d : d;
  if (twiceR >= absD) q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) return false;
  *out = static_cast<int64_t>(q);
  return true;
}

// 0 <= t <= kMaxProjectTicks.
[[nodiscard]] inline bool TimeInProjectRange(int64_t t) noexcept { return t >= 0 && t <= kMaxProjectTicks; }

// start >= 0, duration >= 1 and start + duration within kMaxProjectTicks.
[[nodiscard]] inline bool SpanInProjectRange(int64_t start, int64_t duration) noexcept {
  int64_t end = 0;
  return start >= 0 && duration >= 1 && AddTicks(start, duration, &end) && end <= kMaxProjectTicks;
}

// A chain of checked operations with one sticky failure flag:
//   CheckedTicks c;
//   const int64_t end = c.Add(start, duration);
//   const int64_t moved = c.Add(end, delta);
//   if (!c.Ok() || !c.Span(moved, duration)) return EditResult::failed;
class CheckedTicks {
 public:
  int64_t Add(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (AddTicks(a, b, &r)) return r;
    return Fail(b > 0);
  }
  int64_t Sub(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (SubTicks(a, b, &r)) return r;
    return Fail(b < 0);
  }
  int64_t Mul(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (MulTicks(a, b, &r)) return r;
    return Fail((a < 0) == (b < 0));
  }
  // Rounded half away from zero; c == 0 fails (and gives 0).
  int64_t MulDiv(int64_t a, int64_t b, int64_t c) noexcept {
    int64_t r = 0;
    if (MulDivTicks(a, b, c, &r)) return r;
    if (c == 0) {
      ok_ = false;
      return 0;
    }
    return Fail(((a < 0) != (b < 0)) == (c < 0));
  }
  // Record a failure unless the value lies in the project's range; answers Ok().
  bool Time(int64_t t) noexcept {
    if (!TimeInProjectRange(t)) ok_ = false;
    return ok_;
  }
  bool Span(int64_t start, int64_t duration) noexcept {
    if (!SpanInProjectRange(start, duration)) ok_ = false;
    return ok_;
  }
  // Record a failure the caller detected itself.
  void Refuse() noexcept { ok_ = false; }

  bool Ok() const noexcept { return ok_; }

 private:
  int64_t Fail(bool positive) noexcept {
    ok_ = false;
    return positive ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }

  bool ok_ = true;
};

}  // namespace mt::project
