#pragma once
// The colour arithmetic of the look chain, on straight linear-light RGB floats
// (Rec.709 primaries, SDR white at 1). Every function is pure and computed in
// single precision, in the same order of operations as the graphics-card twin
// of the renderer, so the two agree within a code value. No clamping unless a
// function says so.

#include <algorithm>
#include <cmath>

namespace zk::look {

struct LookRgb {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;

  friend LookRgb operator+(LookRgb a, LookRgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
  friend LookRgb operator-(LookRgb a, LookRgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
  friend LookRgb operator*(LookRgb a, LookRgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
  friend LookRgb operator*(LookRgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
  friend LookRgb operator+(LookRgb a, float s) { return {a.r + s, a.g + s, a.b + s}; }
  friend LookRgb operator-(LookRgb a, float s) { return {a.r - s, a.g - s, a.b - s}; }
  friend bool operator==(const LookRgb&, const LookRgb&) = default;
};

inline LookRgb Gray(float v) {
  return {v, v, v};
}

inline float Sat(float x) {
  return std::clamp(x, 0.0f, 1.0f);
}
inline LookRgb Sat(LookRgb c) {
  return {Sat(c.r), Sat(c.g), Sat(c.b)};
}
inline float Frac(float x) {
  return x - std::floor(x);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline LookRgb Lerp(LookRgb a, LookRgb b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
// t^2 (3 - 2t) with t = sat((x - a) / (b - a)); t is 0 when a equals b.
inline float SmoothStep(float a, float b, float x) {
  const float t = a == b ? 0.0f : Sat((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}
inline LookRgb Max0(LookRgb c) {
  return {std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f)};
}
inline float MaxOf(LookRgb c) {
  return std::max(c.r, std::max(c.g, c.b));
}
inline float MinOf(LookRgb c) {
  return std::min(c.r, std::min(c.g, c.b));
}

// Rec.709 luma.
inline float Luma(LookRgb c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The fully saturated colour of a hue in degrees (any value; it wraps).
LookRgb HueColor(float degrees);

struct LookHsv {
  float hue = 0.0f;  // [0, 1)
  float saturation = 0.0f;
  float value = 0.0f;
};
LookHsv RgbToHsv(LookRgb c);
LookRgb HsvToRgb(LookHsv hsv);

// The W3C soft-light blend, per channel.
LookRgb SoftLight(LookRgb base, LookRgb blend);

// ARRI LogC3 (EI 800) of max(x, 0), and its inverse.
float LinearToLogC(float x);
float LogCToLinear(float t);
LookRgb LinearToLogC(LookRgb c);
LookRgb LogCToLinear(LookRgb c);

// How much a colour reads as skin, 0..1.
float LookSkinWeight(LookRgb c);

// White balance gains for temperature and tint as fractions (slot / 100),
// normalised to unit luma so a balance move is not also an exposure move.
LookRgb WhiteBalanceGains(float temperature, float tint);

}  // namespace zk::look
