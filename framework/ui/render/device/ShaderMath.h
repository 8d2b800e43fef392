#pragma once
// A small shader-style vector library for the processor kernels that stand in
// for GPU shaders: float2, float3 and float4 with component-wise arithmetic,
// and the usual shader functions (mix, smoothstep, saturate, fract, clamp,
// dot, length). Header-only, constexpr where the standard library allows;
// every operation is exactly the scalar expression it names (no fused
// multiply-add, no reassociation), so results are the same on every thread.

#include <algorithm>
#include <cmath>

namespace zk::ui::shader {

struct float2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const float2&, const float2&) = default;
};

struct float3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  friend bool operator==(const float3&, const float3&) = default;
};

struct float4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  constexpr float3 xyz() const { return {x, y, z}; }
  friend bool operator==(const float4&, const float4&) = default;
};

// ---- component-wise arithmetic ---------------------------------------------
#define ZK_SHADER_OPS(T, APPLY)         \
  constexpr T operator+(T a, T b) {     \
    return APPLY(a, b, +);              \
  }                                     \
  constexpr T operator-(T a, T b) {     \
    return APPLY(a, b, -);              \
  }                                     \
  constexpr T operator*(T a, T b) {     \
    return APPLY(a, b, *);              \
  }                                     \
  constexpr T operator/(T a, T b) {     \
    return APPLY(a, b, /);              \
  }                                     \
  constexpr T operator*(T a, float s) { \
    return a * Splat##T(s);             \
  }                                     \
  constexpr T operator*(float s, T a) { \
    return Splat##T(s) * a;             \
  }                                     \
  constexpr T operator/(T a, float s) { \
    return a / Splat##T(s);             \
  }                                     \
  constexpr T operator+(T a, float s) { \
    return a + Splat##T(s);             \
  }                                     \
  constexpr T operator-(T a, float s) { \
    return a - Splat##T(s);             \
  }                                     \
  constexpr T operator-(T a) {          \
    return Splat##T(0.0f) - a;          \
  }

constexpr float2 Splatfloat2(float s) {
  return {s, s};
}
constexpr float3 Splatfloat3(float s) {
  return {s, s, s};
}
constexpr float4 Splatfloat4(float s) {
  return {s, s, s, s};
}

#define ZK_APPLY2(a, b, op) \
  float2 {                  \
    a.x op b.x, a.y op b.y  \
  }
#define ZK_APPLY3(a, b, op)            \
  float3 {                             \
    a.x op b.x, a.y op b.y, a.z op b.z \
  }
#define ZK_APPLY4(a, b, op)                        \
  float4 {                                         \
    a.x op b.x, a.y op b.y, a.z op b.z, a.w op b.w \
  }
ZK_SHADER_OPS(float2, ZK_APPLY2)
ZK_SHADER_OPS(float3, ZK_APPLY3)
ZK_SHADER_OPS(float4, ZK_APPLY4)
#undef ZK_APPLY2
#undef ZK_APPLY3
#undef ZK_APPLY4
#undef ZK_SHADER_OPS

// ---- scalar functions --------------------------------------------------------
constexpr float saturate(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
constexpr float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float mix(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float fract(float v) {
  return v - std::floor(v);
}
constexpr float smoothstep(float edge0, float edge1, float v) {
  const float t = saturate((v - edge0) / (edge1 - edge0));
  return t * t * (3.0f - 2.0f * t);
}

// ---- vector functions --------------------------------------------------------
constexpr float2 abs(float2 v) {
  return {v.x < 0 ? -v.x : v.x, v.y < 0 ? -v.y : v.y};
}
constexpr float2 max(float2 a, float2 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y)};
}
constexpr float2 min(float2 a, float2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y)};
}
constexpr float2 max(float2 a, float s) {
  return max(a, Splatfloat2(s));
}
constexpr float dot(float2 a, float2 b) {
  return a.x * b.x + a.y * b.y;
}
constexpr float dot(float3 a, float3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float length(float2 v) {
  return std::sqrt(dot(v, v));
}
constexpr float2 mix(float2 a, float2 b, float2 t) {
  return a + (b - a) * t;
}
constexpr float4 mix(float4 a, float4 b, float t) {
  return a + (b - a) * t;
}
inline float2 floor(float2 v) {
  return {std::floor(v.x), std::floor(v.y)};
}
inline float2 fract(float2 v) {
  return {fract(v.x), fract(v.y)};
}
constexpr float4 saturate(float4 v) {
  return {saturate(v.x), saturate(v.y), saturate(v.z), saturate(v.w)};
}
constexpr float4 clamp(float4 v, float lo, float hi) {
  return {clamp(v.x, lo, hi), clamp(v.y, lo, hi), clamp(v.z, lo, hi), clamp(v.w, lo, hi)};
}

}  // namespace zk::ui::shader
