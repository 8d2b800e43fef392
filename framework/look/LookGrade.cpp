#include "framework/look/LookGrade.h"

#include <cmath>

namespace zk::look {
namespace {

LookRgb WheelHue(float degrees) {
  return (HueColor(degrees) - 0.5f) * 2.0f;
}

LookRgb SmoothCurve(LookRgb t) {
  return {t.r * t.r * (3.0f - 2.0f * t.r), t.g * t.g * (3.0f - 2.0f * t.g), t.b * t.b * (3.0f - 2.0f * t.b)};
}

float Quantize(float x, float levels) {
  return (std::floor(x) + SmoothStep(0.35f, 0.65f, Frac(x))) / (levels - 1.0f);
}

}  // namespace

LookGrade::LookGrade(const LookPayload& payload) : p_(payload) {
  const LookPayload& p = p_;
  const bool basic = SlotOn(p, LK_BASIC);
  basicLinear_ = basic && (p[LK_TEMPERATURE] != 0.0f || p[LK_TINT] != 0.0f || p[LK_EXPOSURE] != 0.0f);
  saturation_ = basic && (p[LK_SATURATION] != 100.0f || p[LK_VIBRANCE] != 0.0f);
  tone_ = SlotOn(p, LK_TONE) && (p[LK_CONTRAST] != 0.0f || p[LK_FADE] > 0.0f || p[LK_SHADOWS] != 0.0f ||
                                 p[LK_HIGHLIGHTS] != 0.0f || p[LK_SHOULDER] > 0.0f);
  wheels_ = SlotOn(p, LK_WHEELS) &&
            (p[LK_SHADOW_STRENGTH] != 0.0f || p[LK_MIDTONE_STRENGTH] != 0.0f || p[LK_HIGHLIGHT_STRENGTH] != 0.0f ||
             p[LK_SHADOW_LUMA] != 0.0f || p[LK_MIDTONE_LUMA] != 0.0f || p[LK_HIGHLIGHT_LUMA] != 0.0f);
  const bool colorOn = SlotOn(p, LK_COLOR);
  color_ = colorOn && (p[LK_HUE_SHIFT] != 0.0f || p[LK_SPLIT_SHADOW] > 0.0f || p[LK_SPLIT_HIGH] > 0.0f);
  const bool filmOn = SlotOn(p, LK_FILM);
  film_ = filmOn && (p[LK_FILM_CURVE] > 0.0f || p[LK_CROSS_PROCESS] > 0.0f || p[LK_BLEACH_BYPASS] > 0.0f);
  mono_ = SlotOn(p, LK_MONO) && p[LK_MONOCHROME] > 0.0f;
  print_ = filmOn && (p[LK_PRINT_CONTRAST] != 0.0f || p[LK_COLOR_DENSITY] != 0.0f || p[LK_PRINT_TONE] != 0.0f);
  gradient_ =
      SlotOn(p, LK_GRADIENT) && (SlotPercent(p, LK_GRADIENT_TOP) > 0.0f || SlotPercent(p, LK_GRADIENT_BOT) > 0.0f);
  creative_ = SlotOn(p, LK_CREATIVE);
  vignette_ = SlotOn(p, LK_VIGNETTE) && p[LK_VIGNETTE_AMOUNT] / 100.0f != 0.0f;
  logSpace_ = tone_ || wheels_ || color_ || saturation_ || film_ || mono_;
  skinProtect_ = colorOn && (wheels_ || color_) && p[LK_SKIN_PROTECT] > 0.0f;
  isolate_ = colorOn && p[LK_ISOLATE_RANGE] > 0.0f;

  if (p[LK_TEMPERATURE] != 0.0f || p[LK_TINT] != 0.0f) {
    balanceGains_ = WhiteBalanceGains(p[LK_TEMPERATURE] / 100.0f, p[LK_TINT] / 100.0f);
  }
  exposureGain_ = std::exp2(p[LK_EXPOSURE]);
  shadowHue_ = WheelHue(p[LK_SHADOW_HUE]);
  midtoneHue_ = WheelHue(p[LK_MIDTONE_HUE]);
  highlightHue_ = WheelHue(p[LK_HIGHLIGHT_HUE]);
  splitShadow_ = HueColor(p[LK_SPLIT_SHADOW_HUE]);
  splitHigh_ = HueColor(p[LK_SPLIT_HIGH_HUE]);
  gradientTop_ = HueColor(p[LK_GRADIENT_TOP_HUE]);
  gradientBottom_ = HueColor(p[LK_GRADIENT_BOT_HUE]);
  const float weightSum = std::max(0.0001f, p[LK_RED_WEIGHT] + p[LK_GREEN_WEIGHT] + p[LK_BLUE_WEIGHT]);
  monoWeights_ = {p[LK_RED_WEIGHT] / weightSum, p[LK_GREEN_WEIGHT] / weightSum, p[LK_BLUE_WEIGHT] / weightSum};
}

LookRgb LookGrade::BasicLinear(LookRgb colour) const {
  if (!basicLinear_) return colour;
  if (p_[LK_TEMPERATURE] != 0.0f || p_[LK_TINT] != 0.0f) colour = colour * balanceGains_;
  if (p_[LK_EXPOSURE] != 0.0f) colour = colour * exposureGain_;
  return colour;
}

float LookGrade::SkinGuard(LookRgb untouched) const {
  if (!skinProtect_) return 1.0f;
  return 1.0f - LookSkinWeight(untouched) * SlotPercent(p_, LK_SKIN_PROTECT);
}

LookRgb LookGrade::LogGrade(LookRgb colour, LookRgb untouched) const {
  if (!logSpace_) return colour;
  LookRgb g = LinearToLogC(colour);
  const float skinGuard = SkinGuard(untouched);
  if (tone_) g = ToneLogC(g);
  if (wheels_) g = WheelsLogC(g, skinGuard);
  // Always here, whether or not the wheels ran: every look was tuned with it.
  g = Max0(g);
  if (color_) g = ColorLogC(g, skinGuard);
  if (saturation_) g = SaturationLogC(g);
  if (film_) g = FilmLogC(g);
  if (mono_) g = MonoLogC(g);
  return LogCToLinear(g);
}

LookRgb LookGrade::ToneLogC(LookRgb g) const {
  const float contrast = std::clamp(p_[LK_CONTRAST], -99.0f, 99.0f);
  if (contrast != 0.0f) {
    const float pivot = SlotPercent(p_, LK_PIVOT);
    const float factor = (100.0f + contrast) / (100.0f - contrast);
    g = (g - pivot) * factor + pivot;
  }
  const float fade = SlotPercent(p_, LK_FADE);
  if (fade > 0.0f) g = Lerp(g, g * 0.72f + 0.16f, fade);
  if (p_[LK_SHADOWS] != 0.0f || p_[LK_HIGHLIGHTS] != 0.0f) {
    const float level = Luma(g);
    const float offset = p_[LK_SHADOWS] / 100.0f * (1.0f - SmoothStep(0.15f, 0.55f, level)) * 0.25f +
                         p_[LK_HIGHLIGHTS] / 100.0f * SmoothStep(0.45f, 0.90f, level) * 0.25f;
    g = g + offset;
  }
  const float shoulder = SlotPercent(p_, LK_SHOULDER);
  if (shoulder > 0.0f) {
    const float start = SlotPercent(p_, LK_SHOULDER_START);
    const float range = std::max(0.001f, 1.0f - start);
    auto roll = [&](float x) {
      const float over = std::max(0.0f, x - start);
      const float rolled = range * (1.0f - std::exp(-over / range));
      return (x - over) + Lerp(over, rolled, shoulder);
    };
    g = {roll(g.r), roll(g.g), roll(g.b)};
  }
  return g;
}

LookRgb LookGrade::WheelsLogC(LookRgb g, float skinGuard) const {
  const LookRgb lift =
      shadowHue_ * (p_[LK_SHADOW_STRENGTH] / 100.0f * skinGuard * 0.18f) + p_[LK_SHADOW_LUMA] / 100.0f * 0.15f;
  const LookRgb gamma =
      midtoneHue_ * (p_[LK_MIDTONE_STRENGTH] / 100.0f * skinGuard * 0.30f) + p_[LK_MIDTONE_LUMA] / 100.0f * 0.30f;
  const LookRgb gain =
      highlightHue_ * (p_[LK_HIGHLIGHT_STRENGTH] / 100.0f * skinGuard * 0.30f) + p_[LK_HIGHLIGHT_LUMA] / 100.0f * 0.25f;
  const LookRgb open = Gray(1.0f) - Sat(g);
  g = g * (gain + 1.0f) + lift * open;
  if (p_[LK_MIDTONE_STRENGTH] != 0.0f || p_[LK_MIDTONE_LUMA] != 0.0f) {
    auto power = [](float x, float gm) { return std::pow(std::max(x, 0.0f), 1.0f / std::max(0.05f, 1.0f + gm)); };
    g = {power(g.r, gamma.r), power(g.g, gamma.g), power(g.b, gamma.b)};
  }
  return g;
}

LookRgb LookGrade::ColorLogC(LookRgb g, float skinGuard) const {
  const float shift = p_[LK_HUE_SHIFT] / 360.0f * skinGuard;
  if (shift != 0.0f) {
    LookHsv hsv = RgbToHsv(Sat(g));
    hsv.hue = Frac(hsv.hue + shift);
    g = HsvToRgb(hsv);
  }
  const float shadow = SlotPercent(p_, LK_SPLIT_SHADOW);
  const float high = SlotPercent(p_, LK_SPLIT_HIGH);
  if (shadow > 0.0f || high > 0.0f) {
    const float balance = Sat(Luma(Sat(g)) + p_[LK_SPLIT_BALANCE] / 200.0f);
    g = Lerp(g, SoftLight(Sat(g), splitShadow_), shadow * (1.0f - balance) * skinGuard);
    g = Lerp(g, SoftLight(Sat(g), splitHigh_), high * balance * skinGuard);
  }
  return g;
}

LookRgb LookGrade::SaturationLogC(LookRgb g) const {
  if (p_[LK_SATURATION] != 100.0f) g = Lerp(Gray(Luma(g)), g, p_[LK_SATURATION] / 100.0f);
  const float vibrance = p_[LK_VIBRANCE] / 100.0f;
  if (vibrance != 0.0f) {
    const float current = Sat(MaxOf(g) - MinOf(g));
    g = Lerp(Gray(Luma(g)), g, 1.0f + vibrance * (1.0f - current));
  }
  return g;
}

LookRgb LookGrade::FilmLogC(LookRgb g) const {
  const float curve = SlotPercent(p_, LK_FILM_CURVE);
  if (curve > 0.0f) g = Lerp(g, SmoothCurve(Sat(g)), curve);
  const float cross = SlotPercent(p_, LK_CROSS_PROCESS);
  if (cross > 0.0f) {
    const LookRgb c = Sat(g);
    const LookRgb crossed{c.r * c.r * (3.0f - 2.0f * c.r), Lerp(c.g, c.g * c.g * (3.0f - 2.0f * c.g), 0.5f),
                          0.12f + 0.70f * c.b};
    g = Lerp(g, crossed, cross);
  }
  const float bleach = SlotPercent(p_, LK_BLEACH_BYPASS);
  if (bleach > 0.0f) {
    const float level = Sat((Luma(g) - 0.5f) * 1.7f + 0.5f);
    auto overlay = [level](float c) { return c < 0.5f ? 2.0f * c * level : 1.0f - 2.0f * (1.0f - c) * (1.0f - level); };
    const LookRgb c = Sat(g);
    g = Lerp(g, LookRgb{overlay(c.r), overlay(c.g), overlay(c.b)}, bleach);
    g = Lerp(g, Gray(Luma(g)), 0.45f * bleach);
  }
  return g;
}

float LookGrade::IsolateWeight(LookRgb g) const {
  if (!isolate_) return 0.0f;
  const LookHsv hsv = RgbToHsv(Sat(g));
  float around = std::fabs(hsv.hue - Sat(p_[LK_ISOLATE_HUE] / 360.0f));
  around = std::min(around, 1.0f - around);
  const float band = SlotPercent(p_, LK_ISOLATE_RANGE) * 0.42f;
  // Grey pixels have no meaningful hue, so they always go to black and white.
  return (1.0f - SmoothStep(0.55f * band, band, around)) * SmoothStep(0.06f, 0.22f, hsv.saturation);
}

LookRgb LookGrade::MonoLogC(LookRgb g) const {
  const float keep = IsolateWeight(g);
  const LookRgb positive = Max0(g);
  const float gray = positive.r * monoWeights_.r + positive.g * monoWeights_.g + positive.b * monoWeights_.b;
  return Lerp(g, Gray(gray), SlotPercent(p_, LK_MONOCHROME) * (1.0f - keep));
}

LookRgb LookGrade::Print(LookRgb colour) const {
  if (!print_) return colour;
  const LookRgb bounded = Sat(colour);
  // A perceptual working encoding for the print response.
  LookRgb c{std::sqrt(bounded.r), std::sqrt(bounded.g), std::sqrt(bounded.b)};
  const float density = std::clamp(p_[LK_COLOR_DENSITY] / 100.0f, -1.0f, 1.0f);
  if (density != 0.0f) {
    const float gray = Luma(c);
    const float span = MaxOf(c) - MinOf(c);
    const float guard = 1.0f - 0.65f * LookSkinWeight(bounded);
    const float green = std::max(0.0f, c.g - std::max(c.r, c.b));
    const float blue = std::max(0.0f, c.b - std::max(c.r, c.g));
    const LookRgb push = (c - gray) * 0.40f - span * 0.12f + LookRgb{0.10f * green, 0.06f * blue, -0.16f * green};
    c = c + push * density * guard;
  }
  c = Sat(c);
  const float contrast = std::clamp(p_[LK_PRINT_CONTRAST] / 100.0f, -1.0f, 1.0f);
  if (contrast > 0.0f) {
    auto s = [](float x) { return x * x / std::max(0.0001f, x * x + (1.0f - x) * (1.0f - x)); };
    c = Lerp(c, LookRgb{s(c.r), s(c.g), s(c.b)}, 0.90f * contrast);
  } else if (contrast < 0.0f) {
    c = Lerp(c, c * 0.87f + 0.055f, -contrast);
  }
  const float tone = std::clamp(p_[LK_PRINT_TONE] / 100.0f, -1.0f, 1.0f);
  if (tone != 0.0f) {
    c = c + c * (Gray(1.0f) - c) * LookRgb{0.24f, 0.02f, -0.28f} * tone;
  }
  // The print changes only the bounded part; overrange passes through.
  return c * c + Max0(colour - bounded);
}

LookRgb LookGrade::Gradient(LookRgb colour, LookUv uv) const {
  if (!gradient_) return colour;
  const float centre = Sat(0.5f + p_[LK_GRADIENT_CENTER] / 200.0f);
  const float softness = std::max(0.01f, 0.7f * SlotPercent(p_, LK_GRADIENT_SOFTNESS));
  const float band = SmoothStep(centre - softness, centre + softness, uv.v);
  colour = Lerp(colour, SoftLight(Sat(colour), gradientTop_), SlotPercent(p_, LK_GRADIENT_TOP) * (1.0f - band));
  return Lerp(colour, SoftLight(Sat(colour), gradientBottom_), SlotPercent(p_, LK_GRADIENT_BOT) * band);
}

LookRgb LookGrade::Creative(LookRgb colour, LookRgb blur, LookUv uv, float width, float height) const {
  if (!creative_) return colour;
  const float plastic = SlotPercent(p_, LK_PLASTIC);
  if (plastic > 0.0f) {
    const float detail = std::fabs(Luma(colour) - Luma(blur));
    const float specular = std::pow(Sat(7.0f * detail + 0.55f * Luma(colour)), 5.0f);
    colour = Lerp(colour, blur, 0.32f * plastic) + specular * 0.38f * plastic;
  }
  const float ink = SlotPercent(p_, LK_INK);
  if (ink > 0.0f) {
    const float edge = std::min(0.85f, 1.6f * std::fabs(Luma(colour) - Luma(blur)));
    colour = colour * (1.0f - edge * ink);
  }
  const float solarize = SlotPercent(p_, LK_SOLARIZE);
  if (solarize > 0.0f) {
    const LookRgb s = Sat(colour);
    const LookRgb folded{1.0f - std::fabs(2.0f * s.r - 1.0f), 1.0f - std::fabs(2.0f * s.g - 1.0f),
                         1.0f - std::fabs(2.0f * s.b - 1.0f)};
    colour = Lerp(colour, folded, solarize);
  }
  const float thermal = SlotPercent(p_, LK_THERMAL);
  if (thermal > 0.0f) {
    const float level = Sat(Luma(colour));
    const float hue = p_[LK_PALETTE_HUE] + (1.0f - level) * Lerp(60.0f, 300.0f, SlotPercent(p_, LK_PALETTE_SPREAD));
    const LookRgb mapped = HueColor(hue) * Lerp(0.18f, 1.15f, std::sqrt(level));
    colour = Lerp(colour, mapped, thermal);
  }
  const float posterize = SlotPercent(p_, LK_POSTERIZE);
  if (posterize > 0.0f) {
    const float levels = Lerp(24.0f, 3.0f, posterize);
    const LookRgb x = Sat(colour) * (levels - 1.0f);
    colour = Lerp(colour, LookRgb{Quantize(x.r, levels), Quantize(x.g, levels), Quantize(x.b, levels)}, posterize);
  }
  const float halftone = SlotPercent(p_, LK_HALFTONE);
  if (halftone > 0.0f) {
    const float cell = Lerp(3.0f, 11.0f, halftone);
    const float dx = Frac(uv.u * width / cell) - 0.5f;
    const float dy = Frac(uv.v * height / cell) - 0.5f;
    const float radius = Lerp(0.46f, 0.30f, halftone);
    const float dot = 1.0f - SmoothStep(radius - 0.06f, radius + 0.06f, std::sqrt(dx * dx + dy * dy));
    colour = Lerp(colour, colour * dot + 0.92f * (1.0f - dot), halftone);
  }
  const float dither = SlotPercent(p_, LK_DITHER);
  if (dither > 0.0f) {
    const float levels = Lerp(16.0f, 3.0f, dither);
    const int column = static_cast<int>(std::floor(uv.u * width));
    const int row = static_cast<int>(std::floor(uv.v * height));
    const int pattern = ((column + 3 * row) % 4 + 4) % 4;
    const float noise = (static_cast<float>(pattern) + 0.5f) / 4.0f - 0.5f;
    const LookRgb x = Sat(colour) * (levels - 1.0f) + noise + 0.5f;
    colour = Lerp(colour, Sat(LookRgb{Quantize(x.r, levels), Quantize(x.g, levels), Quantize(x.b, levels)}), dither);
  }
  const float scanLines = SlotPercent(p_, LK_SCAN_LINES);
  if (scanLines > 0.0f) {
    const float stripe = Frac(uv.v * height * 0.5f) < 0.5f ? 0.58f : 1.0f;
    colour = colour * Lerp(1.0f, stripe, scanLines);
  }
  return colour;
}

LookRgb LookGrade::Vignette(LookRgb colour, LookUv uv, float width, float height) const {
  if (!vignette_) return colour;
  const float amount = p_[LK_VIGNETTE_AMOUNT] / 100.0f;
  const float aspect = std::max(width / height, 0.0001f);
  const float ox = (uv.u - 0.5f) * Lerp(1.0f, aspect, p_[LK_VIGNETTE_ROUND] / 100.0f);
  const float oy = uv.v - 0.5f;
  const float radius = 2.0f * std::sqrt(ox * ox + oy * oy);
  const float inner = 1.2f * SlotPercent(p_, LK_VIGNETTE_SIZE);
  const float outer = inner + std::max(0.02f, 0.9f * SlotPercent(p_, LK_VIGNETTE_SOFTNESS));
  const float edge = SmoothStep(inner, outer, radius);
  const float keep = Lerp(1.0f, 1.0f - SmoothStep(0.5f, 1.0f, Luma(colour)), SlotPercent(p_, LK_VIGNETTE_HIGHLIGHT));
  return colour * std::max(0.0f, 1.0f + amount * edge * keep);
}

}  // namespace zk::look
