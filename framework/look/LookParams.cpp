// The look parameter and section tables.
#include "framework/look/LookParams.h"

#include <cmath>

namespace zk::look {
namespace {

enum Flag : unsigned { kPercent = 1u, kDegrees = 2u, kBoolean = 4u, kHue = 8u };

constexpr LookParam Row(const wchar_t* name, std::int32_t section, std::int32_t slot, double defaultValue,
                        double minimum, double maximum, double step, unsigned flags) {
  return {name,
          section,
          slot,
          defaultValue,
          minimum,
          maximum,
          step,
          (flags & kPercent) != 0,
          (flags & kDegrees) != 0,
          (flags & kBoolean) != 0,
          (flags & kHue) != 0};
}

}  // namespace

const std::array<LookParam, kLookParamCount> kLookParams = {
    Row(L"Basic", 0, LK_BASIC, 1, 0, 1, 0.01, kBoolean),
    Row(L"Exposure", 0, LK_EXPOSURE, 0, -5, 5, 0.01, 0),
    Row(L"Temperature", 0, LK_TEMPERATURE, 0, -100, 100, 0.3, 0),
    Row(L"Tint", 0, LK_TINT, 0, -100, 100, 0.3, 0),
    Row(L"Saturation", 0, LK_SATURATION, 100, 0, 300, 0.4, kPercent),
    Row(L"Vibrance", 0, LK_VIBRANCE, 0, -100, 100, 0.3, 0),
    Row(L"Tone", 1, LK_TONE, 1, 0, 1, 0.01, kBoolean),
    Row(L"Contrast", 1, LK_CONTRAST, 0, -100, 100, 0.3, 0),
    Row(L"Pivot", 1, LK_PIVOT, 43.5, 5, 95, 0.2, kPercent),
    Row(L"Fade", 1, LK_FADE, 0, 0, 100, 0.3, kPercent),
    Row(L"Shadows", 1, LK_SHADOWS, 0, -100, 100, 0.3, 0),
    Row(L"Highlights", 1, LK_HIGHLIGHTS, 0, -100, 100, 0.3, 0),
    Row(L"Shoulder Start", 1, LK_SHOULDER_START, 45, 10, 100, 0.3, kPercent),
    Row(L"Shoulder", 1, LK_SHOULDER, 0, 0, 100, 0.3, kPercent),
    Row(L"Wheels", 2, LK_WHEELS, 1, 0, 1, 0.01, kBoolean),
    Row(L"Shadow Hue", 2, LK_SHADOW_HUE, 210, 0, 360, 0.5, kDegrees),
    Row(L"Shadow Strength", 2, LK_SHADOW_STRENGTH, 0, 0, 100, 0.3, kPercent),
    Row(L"Shadow Luma", 2, LK_SHADOW_LUMA, 0, -100, 100, 0.3, 0),
    Row(L"Midtone Hue", 2, LK_MIDTONE_HUE, 210, 0, 360, 0.5, kDegrees),
    Row(L"Midtone Strength", 2, LK_MIDTONE_STRENGTH, 0, 0, 100, 0.3, kPercent),
    Row(L"Midtone Luma", 2, LK_MIDTONE_LUMA, 0, -100, 100, 0.3, 0),
    Row(L"Highlight Hue", 2, LK_HIGHLIGHT_HUE, 40, 0, 360, 0.5, kDegrees),
    Row(L"Highlight Strength", 2, LK_HIGHLIGHT_STRENGTH, 0, 0, 100, 0.3, kPercent),
    Row(L"Highlight Luma", 2, LK_HIGHLIGHT_LUMA, 0, -100, 100, 0.3, 0),
    Row(L"Color", 3, LK_COLOR, 1, 0, 1, 0.01, kBoolean),
    Row(L"Hue Shift", 3, LK_HUE_SHIFT, 0, -180, 180, 0.4, kDegrees),
    Row(L"Skin Protect", 3, LK_SKIN_PROTECT, 0, 0, 100, 0.3, kPercent),
    Row(L"Split Shadow Hue", 3, LK_SPLIT_SHADOW_HUE, 210, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Split Shadow", 3, LK_SPLIT_SHADOW, 0, 0, 100, 0.3, kPercent),
    Row(L"Split Highlight Hue", 3, LK_SPLIT_HIGH_HUE, 45, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Split Highlight", 3, LK_SPLIT_HIGH, 0, 0, 100, 0.3, kPercent),
    Row(L"Split Balance", 3, LK_SPLIT_BALANCE, 0, -100, 100, 0.3, 0),
    Row(L"Gradient", 4, LK_GRADIENT, 1, 0, 1, 0.01, kBoolean),
    Row(L"Gradient Top Hue", 4, LK_GRADIENT_TOP_HUE, 210, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Gradient Top", 4, LK_GRADIENT_TOP, 0, 0, 100, 0.3, kPercent),
    Row(L"Gradient Bottom Hue", 4, LK_GRADIENT_BOT_HUE, 30, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Gradient Bottom", 4, LK_GRADIENT_BOT, 0, 0, 100, 0.3, kPercent),
    Row(L"Gradient Center", 4, LK_GRADIENT_CENTER, 0, -100, 100, 0.3, 0),
    Row(L"Gradient Softness", 4, LK_GRADIENT_SOFTNESS, 50, 0, 100, 0.3, kPercent),
    Row(L"Mono", 5, LK_MONO, 1, 0, 1, 0.01, kBoolean),
    Row(L"Monochrome", 5, LK_MONOCHROME, 0, 0, 100, 0.3, kPercent),
    Row(L"Red Weight", 5, LK_RED_WEIGHT, 30, 0, 200, 0.3, kPercent),
    Row(L"Green Weight", 5, LK_GREEN_WEIGHT, 59, 0, 200, 0.3, kPercent),
    Row(L"Blue Weight", 5, LK_BLUE_WEIGHT, 11, 0, 200, 0.3, kPercent),
    Row(L"Film", 6, LK_FILM, 1, 0, 1, 0.01, kBoolean),
    Row(L"Film Curve", 6, LK_FILM_CURVE, 0, 0, 100, 0.3, kPercent),
    Row(L"Cross Process", 6, LK_CROSS_PROCESS, 0, 0, 100, 0.3, kPercent),
    Row(L"Bleach Bypass", 6, LK_BLEACH_BYPASS, 0, 0, 100, 0.3, kPercent),
    Row(L"Lens", 7, LK_LENS, 1, 0, 1, 0.01, kBoolean),
    Row(L"Aberration Red", 7, LK_ABERRATION_RED, 0, -100, 100, 0.3, 0),
    Row(L"Aberration Blue", 7, LK_ABERRATION_BLUE, 0, -100, 100, 0.3, 0),
    Row(L"Diffusion", 7, LK_DIFFUSION, 0, 0, 100, 0.3, kPercent),
    Row(L"Diffusion Size", 7, LK_DIFFUSION_SIZE, 50, 0, 100, 0.3, kPercent),
    Row(L"Diffusion Threshold", 7, LK_DIFFUSION_THRESH, 0, 0, 100, 0.3, kPercent),
    Row(L"Clarity", 7, LK_CLARITY, 0, -100, 100, 0.3, 0),
    Row(L"Halation", 9, LK_HALATION, 1, 0, 1, 0.01, kBoolean),
    Row(L"Halation Amount", 9, LK_HALATION_AMOUNT, 0, 0, 100, 0.3, kPercent),
    Row(L"Halation Size", 9, LK_HALATION_SIZE, 50, 0, 100, 0.3, kPercent),
    Row(L"Halation Threshold", 9, LK_HALATION_THRESH, 70, 0, 100, 0.3, kPercent),
    Row(L"Vignette", 11, LK_VIGNETTE, 1, 0, 1, 0.01, kBoolean),
    Row(L"Vignette Amount", 11, LK_VIGNETTE_AMOUNT, 0, -100, 100, 0.3, 0),
    Row(L"Vignette Size", 11, LK_VIGNETTE_SIZE, 60, 0, 100, 0.3, kPercent),
    Row(L"Vignette Softness", 11, LK_VIGNETTE_SOFTNESS, 50, 0, 100, 0.3, kPercent),
    Row(L"Vignette Roundness", 11, LK_VIGNETTE_ROUND, 0, -100, 100, 0.3, 0),
    Row(L"Vignette Highlights", 11, LK_VIGNETTE_HIGHLIGHT, 0, 0, 100, 0.3, kPercent),
    Row(L"Grain", 12, LK_GRAIN, 1, 0, 1, 0.01, kBoolean),
    Row(L"Grain Amount", 12, LK_GRAIN_AMOUNT, 0, 0, 100, 0.3, kPercent),
    Row(L"Grain Size", 12, LK_GRAIN_SIZE, 50, 0, 100, 0.3, kPercent),
    Row(L"Grain Shadows", 12, LK_GRAIN_SHADOWS, 60, 0, 100, 0.3, kPercent),
    Row(L"Grain Midtones", 12, LK_GRAIN_MIDTONES, 100, 0, 100, 0.3, kPercent),
    Row(L"Grain Highlights", 12, LK_GRAIN_HIGHLIGHTS, 40, 0, 100, 0.3, kPercent),
    Row(L"Grain Chroma", 12, LK_GRAIN_CHROMA, 20, 0, 100, 0.3, kPercent),
    Row(L"Age", 13, LK_AGE, 1, 0, 1, 0.01, kBoolean),
    Row(L"Flicker", 13, LK_FLICKER, 0, 0, 100, 0.3, kPercent),
    Row(L"Gate Weave", 13, LK_GATE_WEAVE, 0, 0, 100, 0.3, kPercent),
    Row(L"Intensity", 15, LK_INTENSITY, 100, 0, 100, 0.4, kPercent),
    Row(L"Creative", 14, LK_CREATIVE, 1, 0, 1, 0.01, kBoolean),
    Row(L"Pixel Size", 14, LK_PIXEL_SIZE, 0, 0, 128, 0.25, 0),
    Row(L"Posterize", 14, LK_POSTERIZE, 0, 0, 100, 0.3, kPercent),
    Row(L"Dither", 14, LK_DITHER, 0, 0, 100, 0.3, kPercent),
    Row(L"Halftone", 14, LK_HALFTONE, 0, 0, 100, 0.3, kPercent),
    Row(L"Ink", 14, LK_INK, 0, 0, 100, 0.3, kPercent),
    Row(L"Scan Lines", 14, LK_SCAN_LINES, 0, 0, 100, 0.3, kPercent),
    Row(L"Solarize", 14, LK_SOLARIZE, 0, 0, 100, 0.3, kPercent),
    Row(L"Thermal", 14, LK_THERMAL, 0, 0, 100, 0.3, kPercent),
    Row(L"Palette Hue", 14, LK_PALETTE_HUE, 0, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Palette Spread", 14, LK_PALETTE_SPREAD, 50, 0, 100, 0.3, kPercent),
    Row(L"Plastic", 14, LK_PLASTIC, 0, 0, 100, 0.3, kPercent),
    Row(L"Soften", 7, LK_SOFTEN, 0, 0, 100, 0.3, kPercent),
    Row(L"Soften Radius", 7, LK_SOFTEN_RADIUS, 50, 0, 100, 0.3, kPercent),
    Row(L"Soften Detail", 7, LK_SOFTEN_DETAIL, 45, 0, 100, 0.3, kPercent),
    Row(L"Soften Skin", 7, LK_SOFTEN_SKIN, 70, 0, 100, 0.3, kPercent),
    Row(L"Squeeze", 7, LK_SQUEEZE, 0, -100, 100, 0.3, kPercent),
    Row(L"Distortion", 7, LK_DISTORTION, 0, -100, 100, 0.3, kPercent),
    Row(L"Dust", 13, LK_DUST, 0, 0, 100, 0.3, kPercent),
    Row(L"Scratches", 13, LK_SCRATCHES, 0, 0, 100, 0.3, kPercent),
    Row(L"Age Seed", 13, LK_AGE_SEED, 0, 0, 999, 1, 0),
    Row(L"Bloom", 9, LK_BLOOM, 0, 0, 100, 0.3, kPercent),
    Row(L"Bloom Size", 9, LK_BLOOM_SIZE, 55, 0, 100, 0.3, kPercent),
    Row(L"Bloom Threshold", 9, LK_BLOOM_THRESHOLD, 32, 0, 100, 0.3, kPercent),
    Row(L"Bloom Tint", 9, LK_BLOOM_TINT, 40, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Bloom Color", 9, LK_BLOOM_COLOR, 0, 0, 100, 0.3, kPercent),
    Row(L"Streaks", 10, LK_STREAKS, 1, 0, 1, 0.01, kBoolean),
    Row(L"Streak Amount", 10, LK_STREAK_AMOUNT, 0, 0, 100, 0.3, kPercent),
    Row(L"Streak Length", 10, LK_STREAK_LENGTH, 45, 0, 100, 0.3, kPercent),
    Row(L"Streak Angle", 10, LK_STREAK_ANGLE, 0, -180, 180, 0.4, kDegrees),
    Row(L"Streak Threshold", 10, LK_STREAK_THRESHOLD, 62, 0, 100, 0.3, kPercent),
    Row(L"Streak Tint", 10, LK_STREAK_TINT, 205, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Streak Arms", 10, LK_STREAK_ARMS, 1, 1, 4, 0.02, 0),
    Row(L"Focus", 8, LK_FOCUS, 1, 0, 1, 0.01, kBoolean),
    Row(L"Focus Amount", 8, LK_FOCUS_AMOUNT, 0, 0, 100, 0.3, kPercent),
    Row(L"Focus Position", 8, LK_FOCUS_POSITION, 50, 0, 100, 0.3, kPercent),
    Row(L"Focus Width", 8, LK_FOCUS_WIDTH, 35, 0, 100, 0.3, kPercent),
    Row(L"Focus Angle", 8, LK_FOCUS_ANGLE, 0, -180, 180, 0.4, kDegrees),
    Row(L"Isolate Hue", 3, LK_ISOLATE_HUE, 0, 0, 360, 0.5, kDegrees | kHue),
    Row(L"Isolate Range", 3, LK_ISOLATE_RANGE, 0, 0, 100, 0.3, kPercent),
    Row(L"Print Grain", 12, LK_PRINT_GRAIN, 0, 0, 100, 0.3, kPercent),
    Row(L"Print Contrast", 6, LK_PRINT_CONTRAST, 0, -100, 100, 0.3, 0),
    Row(L"Color Density", 6, LK_COLOR_DENSITY, 0, -100, 100, 0.3, 0),
    Row(L"Print Tone", 6, LK_PRINT_TONE, 0, -100, 100, 0.3, 0),
    Row(L"Soften Falloff", 7, LK_SOFTEN_FALLOFF, 0, 0, 100, 0.3, kPercent),
};

const std::array<LookSection, kLookSectionCount> kLookSections = {{
    {L"Basic", 0},
    {L"Tone", 6},
    {L"Color Wheels", 14},
    {L"Color", 24},
    {L"Gradient", 32},
    {L"Black and White", 39},
    {L"Film", 44},
    {L"Lens", 48},
    {L"Focus", 109},
    {L"Halation and Bloom", 55},
    {L"Streaks", 102},
    {L"Vignette", 59},
    {L"Grain", 65},
    {L"Age", 72},
    {L"Creative", 76},
    {L"Output", -1},
}};

LookPayload LookPayload::Defaults() {
  LookPayload payload;
  for (const LookParam& row : kLookParams) {
    if (row.slot >= 0 && row.slot < kLookSlotCount) {
      payload.slots[static_cast<std::size_t>(row.slot)] = static_cast<float>(row.defaultValue);
    }
  }
  return payload;
}

const LookParam* FindLookParam(std::wstring_view name) {
  if (name.empty()) return nullptr;
  for (const LookParam& row : kLookParams) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

double ClampLookValue(const LookParam& row, double value) {
  if (!std::isfinite(value)) return row.defaultValue;
  if (value < row.minimum) return row.minimum;
  if (value > row.maximum) return row.maximum;
  return value;
}

}  // namespace zk::look
