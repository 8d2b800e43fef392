#pragma once
// Scalar helpers of the compositor's kernels. Limits are taken the way a
// graphics kernel's min and max take them: a NaN gives way to the limit, so a
// NaN parameter reads as the nearest bound instead of spreading into pixels.

#include <cmath>
#include <cstdint>

namespace mt::gfx::detail {

inline float AtLeast(float v, float lo) noexcept {
  return v > lo ? v : lo;
}
inline float AtMost(float v, float hi) noexcept {
  return v < hi ? v : hi;
}
inline float Clamp(float v, float lo, float hi) noexcept {
  return AtMost(AtLeast(v, lo), hi);
}
inline float Clamp01(float v) noexcept {
  return Clamp(v, 0.0f, 1.0f);
}

// A double that becomes a pixel bound or an index: limited in double first,
// so huge or non-finite values never overflow the integer (NaN reads as lo).
inline std::int32_t ClampToInt(double v, std::int32_t lo, std::int32_t hi) noexcept {
  if (!(v >= static_cast<double>(lo))) return lo;
  if (v > static_cast<double>(hi)) return hi;
  return static_cast<std::int32_t>(v);
}

}  // namespace mt::gfx::detail
