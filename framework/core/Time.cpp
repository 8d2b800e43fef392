#include "framework/core/Time.h"

#include <limits>

#include <climits>

#include "framework/core/CharClass.h"

namespace zk {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;

// Magnitude as unsigned, so that |INT64_MIN| is 2^63.
constexpr uint64_t Magnitude(int64_t v) noexcept {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// a*b/c, saturated; *fits (when given) says whether the exact result fit 64 bits.
int64_t MulDiv(int64_t a, int64_t b, int64_t c, bool round, bool* fits = nullptr) noexcept {
  if (fits != nullptr) *fits = c != 0;
  if (c == 0) return 0;
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const uint64_t ua = Magnitude(a);
  const uint64_t ub = Magnitude(b);
  const uint64_t uc = Magnitude(c);
  const u128 product = static_cast<u128>(ua) * ub;
  u128 q;
  u128 r;
  if ((product >> 64) == 0) {
    // Most conversions fit in 64 bits; a 64-bit division is much cheaper.
    const uint64_t p = static_cast<uint64_t>(product);
    q = p / uc;
    r = p % uc;
  } else {
    q = product / uc;
    r = product % uc;
  }
  if (round && 2 * r >= uc) ++q;
  const u128 limit = negative ? (u128{1} << 63) : ((u128{1} << 63) - 1);
  if (q > limit) {
    q = limit;
    if (fits != nullptr) *fits = false;
  }
  const uint64_t m = static_cast<uint64_t>(q);
  return negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
}

bool NoRate(Rational rate) noexcept {
  return rate.num == 0 || rate.den == 0;
}

int64_t TicksPerFrame(Rational rate) noexcept {
  return detail::MulDivRound(rate.den, kTicksPerSecond, rate.num);
}

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) noexcept {
  int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

// Nominal whole frames per second: the ceiling of num/den for positive rates (30 for
// 30000/1001). Wide so that extreme rates cannot overflow; callers refuse values below 1.
i128 NominalFps(Rational rate) noexcept {
  return (static_cast<i128>(rate.num) + rate.den - 1) / rate.den;
}

int32_t ClampToInt32(uint64_t v) noexcept {
  return v > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v);
}

// printf's "%0<width>d" / "%<width>lld" with '0' padding, appended to `out`.
void AppendInt(std::wstring& out, long long v, int minWidth) {
  wchar_t digits[24];
  int n = 0;
  uint64_t m = Magnitude(v);
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (v < 0) {
    out.push_back(L'-');
    --minWidth;
  }
  for (int i = n; i < minWidth; ++i) out.push_back(L'0');
  while (n > 0) out.push_back(digits[--n]);
}

bool IsWhite(wchar_t c) noexcept {
  return IsSpace(static_cast<char32_t>(static_cast<uint32_t>(c)));
}

std::wstring_view Trim(std::wstring_view s) noexcept {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

bool IsAsciiDigit(wchar_t c) noexcept {
  return c >= L'0' && c <= L'9';
}

bool IsSeparator(wchar_t c) noexcept {
  return c == L':' || c == L';' || c == L'.';
}

bool HasSeparator(std::wstring_view s) noexcept {
  for (wchar_t c : s) {
    if (IsSeparator(c)) return true;
  }
  return false;
}

// One or more ASCII digits as a number; false for any other character or when the value
// would pass INT64_MAX.
bool ParseDigits(std::wstring_view s, int64_t& value) noexcept {
  if (s.empty()) return false;
  int64_t v = 0;
  for (wchar_t c : s) {
    if (!IsAsciiDigit(c)) return false;
    const int digit = c - L'0';
    if (v > (INT64_MAX - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

// Frames to ticks for typed entry: a saturated result means the time is out of range.
bool EntryFramesToTicks(int64_t frames, Rational rate, int64_t& ticks) noexcept {
  const int64_t t = FrameToTicks(frames, rate);
  if (t == INT64_MAX || (frames < 0 && t == INT64_MIN)) return false;
  ticks = t;
  return true;
}

// Labels dropped per minute in drop-frame counting (2 at 29.97, 4 at 59.94) times the
// minutes that drop among the first `totalMinutes`.
i128 DropFrameCorrection(i128 fps, i128 totalMinutes) noexcept {
  return (fps / 15) * (totalMinutes - totalMinutes / 10);
}

}  // namespace

namespace detail {

int64_t MulDivRound(int64_t a, int64_t b, int64_t c) noexcept {
  return MulDiv(a, b, c, true);
}

int64_t MulDivTruncate(int64_t a, int64_t b, int64_t c) noexcept {
  return MulDiv(a, b, c, false);
}

}  // namespace detail

bool CheckedMulDivRound(int64_t a, int64_t b, int64_t c, int64_t* out) noexcept {
  bool fits = false;
  const int64_t r = MulDiv(a, b, c, true, &fits);
  if (fits) *out = r;
  return fits;
}

int64_t CheckedTicks::MulDiv(int64_t a, int64_t b, int64_t c) noexcept {
  int64_t r = 0;
  if (CheckedMulDivRound(a, b, c, &r)) return r;
  ok_ = false;
  return detail::MulDivRound(a, b, c);
}

int64_t TicksToFrame(int64_t ticks, Rational rate) noexcept {
  if (NoRate(rate)) return 0;
  const int64_t tpf = TicksPerFrame(rate);
  if (tpf <= 0) return 0;
  const int64_t frame = FloorDiv(ticks, tpf);
  // Where a frame does not last a whole number of ticks (46 fps, 13 fps) the
  // rounded frame length can put a frame's own start (FrameToTicks, from the
  // exact rate) into the frame before it, so snapping to a frame would move a
  // time that is already on one. For times from 0 on, take the frame whose
  // exact start is the last one at or before the time: the largest f with
  // round(f * den * 254016000000 / num) <= ticks, that is
  // f < num * (2 * ticks + 1) / (2 * den * 254016000000).
  if (ticks < 0 || rate.num <= 0 || rate.den <= 0) return frame;
  const int64_t denTicks = SaturatingMul(rate.den, kTicksPerSecond);
  if (denTicks == std::numeric_limits<int64_t>::max()) return frame;
  using U128 = unsigned __int128;
  const U128 numerator = static_cast<U128>(static_cast<uint64_t>(rate.num)) * (2 * static_cast<U128>(ticks) + 1);
  const U128 exact = (numerator - 1) / (2 * static_cast<U128>(static_cast<uint64_t>(denTicks)));
  if (exact > static_cast<U128>(std::numeric_limits<int64_t>::max())) return frame;
  return static_cast<int64_t>(exact);
}

int64_t FrameToTicks(int64_t frame, Rational rate) noexcept {
  if (NoRate(rate)) return 0;
  return detail::MulDivRound(frame, SaturatingMul(rate.den, kTicksPerSecond), rate.num);
}

int64_t SnapToFrame(int64_t ticks, Rational rate) noexcept {
  return FrameToTicks(TicksToFrame(ticks, rate), rate);
}

int64_t SnapToNearestFrame(int64_t ticks, Rational rate) noexcept {
  if (NoRate(rate)) return ticks;
  const int64_t denTicks = SaturatingMul(rate.den, kTicksPerSecond);
  if ((denTicks < 0) != (rate.num < 0)) return ticks;
  const int64_t tpf = TicksPerFrame(rate);
  if (tpf <= 0) return ticks;
  const int64_t k = FloorDiv(ticks, tpf);
  const int64_t start = detail::MulDivRound(k, denTicks, rate.num);
  const int64_t next = k == INT64_MAX ? INT64_MAX : detail::MulDivRound(k + 1, denTicks, rate.num);
  return 2 * (static_cast<i128>(ticks) - start) < tpf ? start : next;
}

int64_t TicksToSamples(int64_t ticks, int32_t sampleRate) noexcept {
  if (sampleRate <= 0) return 0;
  const u128 product = static_cast<u128>(Magnitude(ticks)) * static_cast<uint64_t>(sampleRate);
  uint64_t q = static_cast<uint64_t>(product / kTicksPerSecond);
  const uint64_t r = static_cast<uint64_t>(product % kTicksPerSecond);
  if (r >= static_cast<uint64_t>(kTicksPerSecond / 2)) ++q;
  // |ticks| * rate / kTicksPerSecond < 2^63 * 2^31 / 2^37: always in range.
  return ticks < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t TicksToStreamTime(int64_t ticks, Rational timeBase) noexcept {
  if (NoRate(timeBase)) return 0;
  return detail::MulDivRound(ticks, timeBase.den, SaturatingMul(timeBase.num, kTicksPerSecond));
}

bool RateUsesDropFrame(Rational rate) noexcept {
  if (rate.den == 0) return false;
  uint64_t a = Magnitude(rate.num);
  uint64_t b = Magnitude(rate.den);
  while (b != 0) {
    const uint64_t t = a % b;
    a = b;
    b = t;
  }
  const uint64_t g = a;  // never 0: den is not 0
  const bool negative = (rate.num < 0) != (rate.den < 0);
  const uint64_t num = Magnitude(rate.num) / g;
  const uint64_t den = Magnitude(rate.den) / g;
  return !negative && den == 1001 && (num == 30000 || num == 60000);
}

TimeCode TicksToTimeCode(int64_t ticks, Rational rate) noexcept {
  TimeCode tc;
  if (NoRate(rate)) return tc;
  tc.dropFrame = RateUsesDropFrame(rate);
  tc.negative = ticks < 0;
  const i128 wideFps = NominalFps(rate);
  if (wideFps < 1) return tc;
  const uint64_t fps = wideFps > INT64_MAX ? static_cast<uint64_t>(INT64_MAX) : static_cast<uint64_t>(wideFps);
  const int64_t tpf = TicksPerFrame(rate);
  const uint64_t n = tpf < 1 ? 0 : Magnitude(ticks) / static_cast<uint64_t>(tpf);

  uint64_t totalSeconds;
  if (tc.dropFrame) {
    const uint64_t dropped = fps / 15;
    const uint64_t minuteFrames = 60 * fps - dropped;          // a minute that drops labels
    const uint64_t blockFrames = 10 * minuteFrames + dropped;  // ten minutes
    const uint64_t tens = n / blockFrames;
    const uint64_t r = n % blockFrames;
    const uint64_t j = r < 60 * fps ? 0 : 1 + (r - 60 * fps) / minuteFrames;
    const uint64_t label = j == 0 ? r : r - 60 * fps - (j - 1) * minuteFrames + dropped;
    tc.frames = ClampToInt32(label % fps);
    totalSeconds = (tens * 10 + j) * 60 + label / fps;
  } else {
    totalSeconds = n / fps;
    tc.frames = ClampToInt32(n - totalSeconds * fps);
  }
  tc.seconds = static_cast<int32_t>(totalSeconds % 60);
  tc.minutes = static_cast<int32_t>((totalSeconds / 60) % 60);
  tc.hours = ClampToInt32(totalSeconds / 3600);
  return tc;
}

std::wstring FormatTimeCode(const TimeCode& tc) {
  std::wstring out;
  out.reserve(16);
  if (tc.negative) out.push_back(L'-');
  AppendInt(out, tc.hours, 2);
  out.push_back(L':');
  AppendInt(out, tc.minutes, 2);
  out.push_back(L':');
  AppendInt(out, tc.seconds, 2);
  out.push_back(tc.dropFrame ? L';' : L':');
  AppendInt(out, tc.frames, 2);
  return out;
}

std::wstring FormatTimeCodeCompact(const TimeCode& tc) {
  if (tc.hours != 0) return FormatTimeCode(tc);
  std::wstring out;
  out.reserve(12);
  if (tc.negative) out.push_back(L'-');
  if (tc.minutes != 0) {
    AppendInt(out, tc.minutes, 2);
    out.push_back(L':');
  }
  AppendInt(out, tc.seconds, 2);
  out.push_back(tc.dropFrame ? L';' : L':');
  AppendInt(out, tc.frames, 2);
  return out;
}

bool ParseTimeCode(std::wstring_view text, Rational rate, int64_t* outTicks) {
  if (outTicks == nullptr || NoRate(rate)) return false;
  std::wstring_view s = Trim(text);
  if (s.empty()) return false;
  bool negative = false;
  if (s.front() == L'-') {
    negative = true;
    s.remove_prefix(1);
    if (s.empty()) return false;
  }

  constexpr int64_t kFieldLimit = 1000000;
  int64_t fields[4] = {};
  int count = 0;
  int64_t value = 0;
  bool haveDigit = false;
  bool semicolon = false;
  for (wchar_t c : s) {
    if (IsAsciiDigit(c)) {
      value = value * 10 + (c - L'0');
      if (value > kFieldLimit) return false;
      haveDigit = true;
    } else if (IsSeparator(c)) {
      if (!haveDigit || count == 3) return false;
      fields[count++] = value;
      value = 0;
      haveDigit = false;
      semicolon = semicolon || c == L';';
    } else {
      return false;
    }
  }
  if (!haveDigit) return false;
  fields[count++] = value;

  const i128 fps = NominalFps(rate);
  if (fps < 1) return false;

  int64_t hours = 0, minutes = 0, seconds = 0;
  const int64_t frames = fields[count - 1];
  if (count >= 2) seconds = fields[count - 2];
  if (count >= 3) minutes = fields[count - 3];
  if (count >= 4) hours = fields[count - 4];
  if (count >= 2 && (frames >= fps || seconds > 59 || minutes > 59)) return false;

  i128 n = frames + (static_cast<i128>(hours) * 3600 + minutes * 60 + seconds) * fps;
  if (semicolon && RateUsesDropFrame(rate)) n -= DropFrameCorrection(fps, static_cast<i128>(hours) * 60 + minutes);
  if (n > INT64_MAX) return false;
  const int64_t frameCount = static_cast<int64_t>(n);
  *outTicks = FrameToTicks(negative ? -frameCount : frameCount, rate);
  return true;
}

bool ParseTimeCodeEntry(std::wstring_view text, Rational rate, int64_t currentTicks, int64_t* outTicks) {
  if (outTicks == nullptr || NoRate(rate)) return false;
  const std::wstring_view s = Trim(text);
  if (s.empty()) return false;

  // ".250": absolute frame index.
  if (s.front() == L'.') {
    int64_t frame;
    int64_t ticks;
    if (!ParseDigits(s.substr(1), frame) || !EntryFramesToTicks(frame, rate, ticks)) return false;
    *outTicks = ticks;
    return true;
  }

  // "+12" / "-3": frames relative to the current time.
  if ((s.front() == L'+' || s.front() == L'-') && s.size() > 1 && !HasSeparator(s)) {
    int64_t frames;
    int64_t offset;
    if (!ParseDigits(s.substr(1), frames) || !EntryFramesToTicks(frames, rate, offset)) return false;
    int64_t result;
    const bool fits =
        s.front() == L'+' ? CheckedAdd(currentTicks, offset, &result) : CheckedSub(currentTicks, offset, &result);
    if (!fits) return false;
    *outTicks = result;
    return true;
  }

  size_t trailingDots = 0;
  while (trailingDots < s.size() && s[s.size() - 1 - trailingDots] == L'.') ++trailingDots;

  if (trailingDots == 0) {
    if (HasSeparator(s)) return ParseTimeCode(s, rate, outTicks);
    // Digits read as HHMMSSFF from the right, each field unbounded.
    int64_t number;
    if (!ParseDigits(s, number)) return false;
    const i128 fps = NominalFps(rate);
    if (fps < 1) return false;
    const int64_t frames = number % 100;
    const int64_t seconds = (number / 100) % 100;
    const int64_t minutes = (number / 10000) % 100;
    const int64_t hours = number / 1000000;
    i128 n = (static_cast<i128>(hours) * 3600 + minutes * 60 + seconds) * fps + frames;
    if (n > INT64_MAX) return false;
    if (RateUsesDropFrame(rate) && minutes < 60 && seconds < 60 && frames < fps) {
      n -= DropFrameCorrection(fps, static_cast<i128>(hours) * 60 + minutes);
      if (n < 0) return false;
    }
    int64_t ticks;
    if (!EntryFramesToTicks(static_cast<int64_t>(n), rate, ticks)) return false;
    *outTicks = ticks;
    return true;
  }

  // "2." seconds, "2.." minutes, "2..." hours.
  if (trailingDots > 3 || trailingDots == s.size()) return false;
  int64_t number;
  if (!ParseDigits(s.substr(0, s.size() - trailingDots), number)) return false;
  static constexpr int64_t kUnitSeconds[] = {1, 60, 3600};
  int64_t totalSeconds;
  if (!CheckedMul(number, kUnitSeconds[trailingDots - 1], &totalSeconds)) return false;
  const i128 fps = NominalFps(rate);
  if (fps < 1 || fps > INT64_MAX) return false;
  if (totalSeconds > INT64_MAX / static_cast<int64_t>(fps)) return false;
  int64_t ticks;
  if (!EntryFramesToTicks(totalSeconds * static_cast<int64_t>(fps), rate, ticks)) return false;
  *outTicks = ticks;
  return true;
}

std::wstring FormatDurationShort(int64_t ticks) {
  const uint64_t m = Magnitude(ticks);
  const uint64_t hours = m / kTicksPerHour;
  const uint64_t minutes = (m / kTicksPerMinute) % 60;
  const uint64_t seconds = (m / kTicksPerSecond) % 60;
  std::wstring out;
  out.reserve(12);
  if (ticks < 0) out.push_back(L'-');
  if (m < static_cast<uint64_t>(kTicksPerHour)) {
    AppendInt(out, static_cast<long long>(minutes), 1);
  } else {
    AppendInt(out, static_cast<long long>(hours), 1);
    out.push_back(L':');
    AppendInt(out, static_cast<long long>(minutes), 2);
  }
  out.push_back(L':');
  AppendInt(out, static_cast<long long>(seconds), 2);
  return out;
}

}  // namespace zk
