#include "framework/look/LookColor.h"

namespace zk::look {
namespace {

float HueChannel(float h) {
  return Sat(std::fabs(6.0f * h - 3.0f) - 1.0f);
}

// The hue colour of a hue already in [0, 1).
LookRgb HueColorOfFraction(float h) {
  return {HueChannel(h), HueChannel(Frac(h + 2.0f / 3.0f)), HueChannel(Frac(h + 1.0f / 3.0f))};
}

float SoftLightChannel(float base, float blend) {
  if (blend < 0.5f) return base - (1.0f - 2.0f * blend) * base * (1.0f - base);
  const float d = base < 0.25f ? ((16.0f * base - 12.0f) * base + 4.0f) * base : std::sqrt(std::max(base, 0.0f));
  return base + (2.0f * blend - 1.0f) * (d - base);
}

}  // namespace

LookRgb HueColor(float degrees) {
  return HueColorOfFraction(Frac(degrees / 360.0f));
}

LookHsv RgbToHsv(LookRgb c) {
  const float maximum = MaxOf(c);
  const float d = maximum - MinOf(c);
  LookHsv hsv;
  hsv.value = maximum;
  hsv.saturation = maximum > 1e-10f ? d / maximum : 0.0f;
  if (d > 1e-10f) {
    if (c.r >= c.g && c.r >= c.b) {
      hsv.hue = Frac((c.g - c.b) / (6.0f * d));
    } else if (c.g >= c.b) {
      hsv.hue = ((c.b - c.r) / d + 2.0f) / 6.0f;
    } else {
      hsv.hue = ((c.r - c.g) / d + 4.0f) / 6.0f;
    }
  }
  return hsv;
}

LookRgb HsvToRgb(LookHsv hsv) {
  const LookRgb hue = HueColorOfFraction(hsv.hue);
  return {hsv.value * Lerp(1.0f, hue.r, hsv.saturation), hsv.value * Lerp(1.0f, hue.g, hsv.saturation),
          hsv.value * Lerp(1.0f, hue.b, hsv.saturation)};
}

LookRgb SoftLight(LookRgb base, LookRgb blend) {
  return {SoftLightChannel(base.r, blend.r), SoftLightChannel(base.g, blend.g), SoftLightChannel(base.b, blend.b)};
}

float LinearToLogC(float x) {
  x = std::max(x, 0.0f);
  if (x > 0.010591f) return 0.247190f * std::log10(5.555556f * x + 0.052272f) + 0.385537f;
  return 5.367655f * x + 0.092809f;
}

float LogCToLinear(float t) {
  if (t > 0.149658f) return (std::exp2((t - 0.385537f) / 0.247190f * 3.321928f) - 0.052272f) / 5.555556f;
  return (t - 0.092809f) / 5.367655f;
}

LookRgb LinearToLogC(LookRgb c) {
  return {LinearToLogC(c.r), LinearToLogC(c.g), LinearToLogC(c.b)};
}

LookRgb LogCToLinear(LookRgb c) {
  return {LogCToLinear(c.r), LogCToLinear(c.g), LogCToLinear(c.b)};
}

float LookSkinWeight(LookRgb c) {
  const LookHsv hsv = RgbToHsv(Sat(c));
  const float distance = std::fabs(Frac(hsv.hue - 0.07f + 0.5f) - 0.5f) * 2.0f;
  return (1.0f - SmoothStep(0.06f, 0.22f, distance)) * SmoothStep(0.10f, 0.30f, hsv.saturation);
}

LookRgb WhiteBalanceGains(float temperature, float tint) {
  LookRgb gains{std::max(0.01f, 1.0f + 0.30f * temperature + 0.10f * tint), std::max(0.01f, 1.0f - 0.20f * tint),
                std::max(0.01f, 1.0f - 0.30f * temperature + 0.10f * tint)};
  const float luma = std::max(0.0001f, Luma(gains));
  return {gains.r / luma, gains.g / luma, gains.b / luma};
}

}  // namespace zk::look
