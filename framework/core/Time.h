#pragma once
// Time values of the editor: ticks, rational rates, frames, samples, stream time and
// SMPTE time code. Every function here is pure, keeps no state, never throws and may be
// called from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

// A tick is the editor's unit of time: a signed 64-bit count. One second is exactly
// 254016000000 ticks (2^12 * 3^4 * 5^6 * 7^2), so one frame at 24, 25, 30, 48, 50, 60,
// 24000/1001, 30000/1001 and 60000/1001 fps and one sample at 44100, 48000 and 96000 Hz
// are whole numbers of ticks (10584000000 per frame at 24 fps, 10160640000 at 25 fps).
inline constexpr int64_t kTicksPerSecond = 254016000000;

// A rational number of two signed 64-bit integers.
//  - As a frame rate: num/den frames per second (25/1, 30000/1001).
//  - As a stream time base: num/den seconds per unit (1/90000).
// A zero numerator or denominator is "no rate"; every conversion below has a defined
// result for it. Conversions form den * kTicksPerSecond (num * kTicksPerSecond for a time
// base) as a 64-bit product, so a usable rate has |den| (|num| for a time base) of at most
// 36310201; beyond that the product saturates and results are defined but meaningless.
struct Rational {
  int64_t num = 0;
  int64_t den = 1;

  friend constexpr bool operator==(const Rational&, const Rational&) noexcept = default;
};

// True when the two are the same ratio, whatever their terms (25/1 and 50/2; -1/2 and
// 1/-2), compared exactly by cross-multiplication in 128 bits. Ratios with a zero
// denominator all equal each other (and 0/0 equals everything).
constexpr bool EqualRatio(Rational a, Rational b) noexcept {
  return static_cast<__int128>(a.num) * b.den == static_cast<__int128>(b.num) * a.den;
}

// Tick arithmetic that saturates instead of wrapping: a result beyond the int64 range
// becomes INT64_MAX or INT64_MIN, whichever the true result lies toward.
constexpr int64_t SaturatingAdd(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
constexpr int64_t SaturatingSub(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}
constexpr int64_t SaturatingMul(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
  return r;
}

// Tick arithmetic that reports overflow: true with the exact result in *out, or false
// (leaving *out alone) when the true result lies outside the int64 range. For values that
// come from outside (automation, files) where a saturated result would be wrong too.
[[nodiscard]] constexpr bool CheckedAdd(int64_t a, int64_t b, int64_t* out) noexcept {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
[[nodiscard]] constexpr bool CheckedSub(int64_t a, int64_t b, int64_t* out) noexcept {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
[[nodiscard]] constexpr bool CheckedMul(int64_t a, int64_t b, int64_t* out) noexcept {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
// a*b/c from the exact 128-bit product, rounded half away from zero as
// detail::MulDivRound rounds. False (leaving *out alone) when c is 0 or the result does
// not fit 64 bits, where MulDivRound would give 0 or a saturated value.
[[nodiscard]] bool CheckedMulDivRound(int64_t a, int64_t b, int64_t c, int64_t* out) noexcept;

// A chain of checked operations with one sticky failure flag, so a caller checks once at
// the end instead of after every step:
//   CheckedTicks c;
//   const int64_t end = c.Add(start, duration);
//   const int64_t moved = c.Add(end, delta);
//   if (!c.Check(moved >= 0) || !c.Ok()) return false;
// Each step returns its exact result or, on overflow, the saturated value of the
// Saturating* and MulDivRound helpers (0 for a zero divisor) and remembers the failure.
class CheckedTicks {
 public:
  int64_t Add(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (CheckedAdd(a, b, &r)) return r;
    ok_ = false;
    return SaturatingAdd(a, b);
  }
  int64_t Sub(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (CheckedSub(a, b, &r)) return r;
    ok_ = false;
    return SaturatingSub(a, b);
  }
  int64_t Mul(int64_t a, int64_t b) noexcept {
    int64_t r = 0;
    if (CheckedMul(a, b, &r)) return r;
    ok_ = false;
    return SaturatingMul(a, b);
  }
  // Rounded half away from zero; c == 0 fails (and gives 0).
  int64_t MulDiv(int64_t a, int64_t b, int64_t c) noexcept;
  // Records a failure unless `condition` holds (a range the caller requires); answers Ok().
  bool Check(bool condition) noexcept {
    if (!condition) ok_ = false;
    return ok_;
  }
  // Records a failure the caller detected itself.
  void Refuse() noexcept { ok_ = false; }

  bool Ok() const noexcept { return ok_; }

 private:
  bool ok_ = true;
};

// An SMPTE time code label. The four counts are never negative; `negative` says the time
// was below zero and the counts hold its magnitude. `dropFrame` says the label counts in
// drop-frame (printed with ';' before the frames). Hours do not wrap at 24.
struct TimeCode {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t frames = 0;
  bool negative = false;
  bool dropFrame = false;

  friend constexpr bool operator==(const TimeCode&, const TimeCode&) noexcept = default;
};

namespace detail {
// a*b/c from the exact 128-bit product, rounded half away from zero. The result saturates
// to INT64_MAX / INT64_MIN instead of wrapping; 0 when c is 0.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) noexcept;
// a*b/c from the exact 128-bit product, truncated toward zero, saturated; 0 when c is 0.
int64_t MulDivTruncate(int64_t a, int64_t b, int64_t c) noexcept;
}  // namespace detail

// Index of the frame containing `ticks` (floor: -1 tick is frame -1). 0 for no rate or a
// rate whose frame is shorter than one tick or negative. From 0 on, a frame's start as
// FrameToTicks gives it always lies in that frame, also where a frame does not last a
// whole number of ticks, so snapping a time that is on a frame start never moves it.
int64_t TicksToFrame(int64_t ticks, Rational rate) noexcept;
// Start tick of `frame`, from the exact rational (not from a rounded frame length),
// rounded half away from zero and saturated. 0 for no rate.
int64_t FrameToTicks(int64_t frame, Rational rate) noexcept;
// Start tick of the frame containing `ticks`. 0 for no rate.
int64_t SnapToFrame(int64_t ticks, Rational rate) noexcept;
// Nearest frame boundary; exactly half a frame past a boundary goes to the later one.
// `ticks` unchanged for no rate or a negative rate.
int64_t SnapToNearestFrame(int64_t ticks, Rational rate) noexcept;
// Sample count at `sampleRate` Hz, rounded half away from zero. 0 when the rate is <= 0.
int64_t TicksToSamples(int64_t ticks, int32_t sampleRate) noexcept;
// Count of `timeBase` units (seconds per unit), rounded half away from zero and
// saturated; used to seek decoders in a stream's own time base. 0 for no rate.
int64_t TicksToStreamTime(int64_t ticks, Rational timeBase) noexcept;
// True only for rates that reduce to 30000/1001 or 60000/1001 (2997/100 is not).
bool RateUsesDropFrame(Rational rate) noexcept;

// The time code label of the frame containing `ticks` (truncated toward zero on the
// magnitude). Drop-frame labels for drop-frame rates. All zero for no rate; the two flags
// are still set when the rate's nominal frames per second is below 1.
TimeCode TicksToTimeCode(int64_t ticks, Rational rate) noexcept;
// "HH:MM:SS:FF", or "HH:MM:SS;FF" for drop-frame, with a leading '-' when negative.
std::wstring FormatTimeCode(const TimeCode& timeCode);
// As FormatTimeCode but without leading zero fields: "MM:SS:FF" when hours are zero,
// "SS:FF" when hours and minutes are zero. Used by time ruler labels.
std::wstring FormatTimeCodeCompact(const TimeCode& timeCode);

// Reads a time code label "[-][[[H:]M:]S:]F" (separators ':', ';' and '.' mixed freely,
// white space around it ignored) as ticks at `rate`. With ';' anywhere and a drop-frame
// rate the label counts in drop-frame. With two or more fields frames must be below the
// nominal fps and minutes and seconds at most 59; no field may exceed 1000000.
// Returns false, leaving *outTicks untouched, for malformed text, no rate or a null
// `outTicks`. A label past the tick range gives the saturated tick, as FrameToTicks does.
bool ParseTimeCode(std::wstring_view text, Rational rate, int64_t* outTicks);

// Reads what a user types into a time field, relative to `currentTicks`:
//   ".250"    absolute frame 250
//   "+12"     twelve frames after current; "-3" three frames before
//   "1:02:03:04", "-00:00:01:00"   an absolute time code (see ParseTimeCode)
//   "130"     digits read as HHMMSSFF from the right (1 second 30 frames), unbounded
//   "2." "2.." "2..."   2 seconds, minutes or hours
// Returns false, leaving *outTicks untouched, for anything else, for a result that would
// leave the tick range, for no rate or a null `outTicks`.
bool ParseTimeCodeEntry(std::wstring_view text, Rational rate, int64_t currentTicks, int64_t* outTicks);

// Short duration text of browsers and tooltips: "M:SS" below one hour (0:00, 4:05,
// 59:59), "H:MM:SS" from one hour on, '-' in front for negative; truncated to the second.
std::wstring FormatDurationShort(int64_t ticks);

}  // namespace zk
