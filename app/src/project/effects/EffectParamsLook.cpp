// Default list of the Look effect: one Number per row of the look parameter
// table, in table order. The order is part of the contract: the inspector's
// rows and preset matching follow it. Every default is the row's identity
// value except the section switches, which start on.
#include <iterator>

#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

enum LookFlag : unsigned {
  kPercent = 1u << 0,
  kAngle = 1u << 1,    // degrees
  kBoolean = 1u << 2,  // a section switch
  kHue = 1u << 3,      // an absolute hue
};

struct LookRow {
  const wchar_t* name;
  double defaultValue;
  double minimum;
  double maximum;
  double step;
  unsigned flags;
};

constexpr LookRow kLookRows[] = {
    {L"Basic", 1, 0, 1, 0.01, kBoolean},
    {L"Exposure", 0, -5, 5, 0.01, 0},
    {L"Temperature", 0, -100, 100, 0.3, 0},
    {L"Tint", 0, -100, 100, 0.3, 0},
    {L"Saturation", 100, 0, 300, 0.4, kPercent},
    {L"Vibrance", 0, -100, 100, 0.3, 0},
    {L"Tone", 1, 0, 1, 0.01, kBoolean},
    {L"Contrast", 0, -100, 100, 0.3, 0},
    {L"Pivot", 43.5, 5, 95, 0.2, kPercent},
    {L"Fade", 0, 0, 100, 0.3, kPercent},
    {L"Shadows", 0, -100, 100, 0.3, 0},
    {L"Highlights", 0, -100, 100, 0.3, 0},
    {L"Shoulder Start", 45, 10, 100, 0.3, kPercent},
    {L"Shoulder", 0, 0, 100, 0.3, kPercent},
    {L"Wheels", 1, 0, 1, 0.01, kBoolean},
    {L"Shadow Hue", 210, 0, 360, 0.5, kAngle},
    {L"Shadow Strength", 0, 0, 100, 0.3, kPercent},
    {L"Shadow Luma", 0, -100, 100, 0.3, 0},
    {L"Midtone Hue", 210, 0, 360, 0.5, kAngle},
    {L"Midtone Strength", 0, 0, 100, 0.3, kPercent},
    {L"Midtone Luma", 0, -100, 100, 0.3, 0},
    {L"Highlight Hue", 40, 0, 360, 0.5, kAngle},
    {L"Highlight Strength", 0, 0, 100, 0.3, kPercent},
    {L"Highlight Luma", 0, -100, 100, 0.3, 0},
    {L"Color", 1, 0, 1, 0.01, kBoolean},
    {L"Hue Shift", 0, -180, 180, 0.4, kAngle},
    {L"Skin Protect", 0, 0, 100, 0.3, kPercent},
    {L"Split Shadow Hue", 210, 0, 360, 0.5, kAngle | kHue},
    {L"Split Shadow", 0, 0, 100, 0.3, kPercent},
    {L"Split Highlight Hue", 45, 0, 360, 0.5, kAngle | kHue},
    {L"Split Highlight", 0, 0, 100, 0.3, kPercent},
    {L"Split Balance", 0, -100, 100, 0.3, 0},
    {L"Gradient", 1, 0, 1, 0.01, kBoolean},
    {L"Gradient Top Hue", 210, 0, 360, 0.5, kAngle | kHue},
    {L"Gradient Top", 0, 0, 100, 0.3, kPercent},
    {L"Gradient Bottom Hue", 30, 0, 360, 0.5, kAngle | kHue},
    {L"Gradient Bottom", 0, 0, 100, 0.3, kPercent},
    {L"Gradient Center", 0, -100, 100, 0.3, 0},
    {L"Gradient Softness", 50, 0, 100, 0.3, kPercent},
    {L"Mono", 1, 0, 1, 0.01, kBoolean},
    {L"Monochrome", 0, 0, 100, 0.3, kPercent},
    {L"Red Weight", 30, 0, 200, 0.3, kPercent},
    {L"Green Weight", 59, 0, 200, 0.3, kPercent},
    {L"Blue Weight", 11, 0, 200, 0.3, kPercent},
    {L"Film", 1, 0, 1, 0.01, kBoolean},
    {L"Film Curve", 0, 0, 100, 0.3, kPercent},
    {L"Cross Process", 0, 0, 100, 0.3, kPercent},
    {L"Bleach Bypass", 0, 0, 100, 0.3, kPercent},
    {L"Lens", 1, 0, 1, 0.01, kBoolean},
    {L"Aberration Red", 0, -100, 100, 0.3, 0},
    {L"Aberration Blue", 0, -100, 100, 0.3, 0},
    {L"Diffusion", 0, 0, 100, 0.3, kPercent},
    {L"Diffusion Size", 50, 0, 100, 0.3, kPercent},
    {L"Diffusion Threshold", 0, 0, 100, 0.3, kPercent},
    {L"Clarity", 0, -100, 100, 0.3, 0},
    {L"Halation", 1, 0, 1, 0.01, kBoolean},
    {L"Halation Amount", 0, 0, 100, 0.3, kPercent},
    {L"Halation Size", 50, 0, 100, 0.3, kPercent},
    {L"Halation Threshold", 70, 0, 100, 0.3, kPercent},
    {L"Vignette", 1, 0, 1, 0.01, kBoolean},
    {L"Vignette Amount", 0, -100, 100, 0.3, 0},
    {L"Vignette Size", 60, 0, 100, 0.3, kPercent},
    {L"Vignette Softness", 50, 0, 100, 0.3, kPercent},
    {L"Vignette Roundness", 0, -100, 100, 0.3, 0},
    {L"Vignette Highlights", 0, 0, 100, 0.3, kPercent},
    {L"Grain", 1, 0, 1, 0.01, kBoolean},
    {L"Grain Amount", 0, 0, 100, 0.3, kPercent},
    {L"Grain Size", 50, 0, 100, 0.3, kPercent},
    {L"Grain Shadows", 60, 0, 100, 0.3, kPercent},
    {L"Grain Midtones", 100, 0, 100, 0.3, kPercent},
    {L"Grain Highlights", 40, 0, 100, 0.3, kPercent},
    {L"Grain Chroma", 20, 0, 100, 0.3, kPercent},
    {L"Age", 1, 0, 1, 0.01, kBoolean},
    {L"Flicker", 0, 0, 100, 0.3, kPercent},
    {L"Gate Weave", 0, 0, 100, 0.3, kPercent},
    {L"Intensity", 100, 0, 100, 0.4, kPercent},
    {L"Creative", 1, 0, 1, 0.01, kBoolean},
    {L"Pixel Size", 0, 0, 128, 0.25, 0},
    {L"Posterize", 0, 0, 100, 0.3, kPercent},
    {L"Dither", 0, 0, 100, 0.3, kPercent},
    {L"Halftone", 0, 0, 100, 0.3, kPercent},
    {L"Ink", 0, 0, 100, 0.3, kPercent},
    {L"Scan Lines", 0, 0, 100, 0.3, kPercent},
    {L"Solarize", 0, 0, 100, 0.3, kPercent},
    {L"Thermal", 0, 0, 100, 0.3, kPercent},
    {L"Palette Hue", 0, 0, 360, 0.5, kAngle | kHue},
    {L"Palette Spread", 50, 0, 100, 0.3, kPercent},
    {L"Plastic", 0, 0, 100, 0.3, kPercent},
    {L"Soften", 0, 0, 100, 0.3, kPercent},
    {L"Soften Radius", 50, 0, 100, 0.3, kPercent},
    {L"Soften Detail", 45, 0, 100, 0.3, kPercent},
    {L"Soften Skin", 70, 0, 100, 0.3, kPercent},
    {L"Squeeze", 0, -100, 100, 0.3, kPercent},
    {L"Distortion", 0, -100, 100, 0.3, kPercent},
    {L"Dust", 0, 0, 100, 0.3, kPercent},
    {L"Scratches", 0, 0, 100, 0.3, kPercent},
    {L"Age Seed", 0, 0, 999, 1, 0},
    {L"Bloom", 0, 0, 100, 0.3, kPercent},
    {L"Bloom Size", 55, 0, 100, 0.3, kPercent},
    {L"Bloom Threshold", 32, 0, 100, 0.3, kPercent},
    {L"Bloom Tint", 40, 0, 360, 0.5, kAngle | kHue},
    {L"Bloom Color", 0, 0, 100, 0.3, kPercent},
    {L"Streaks", 1, 0, 1, 0.01, kBoolean},
    {L"Streak Amount", 0, 0, 100, 0.3, kPercent},
    {L"Streak Length", 45, 0, 100, 0.3, kPercent},
    {L"Streak Angle", 0, -180, 180, 0.4, kAngle},
    {L"Streak Threshold", 62, 0, 100, 0.3, kPercent},
    {L"Streak Tint", 205, 0, 360, 0.5, kAngle | kHue},
    {L"Streak Arms", 1, 1, 4, 0.02, 0},
    {L"Focus", 1, 0, 1, 0.01, kBoolean},
    {L"Focus Amount", 0, 0, 100, 0.3, kPercent},
    {L"Focus Position", 50, 0, 100, 0.3, kPercent},
    {L"Focus Width", 35, 0, 100, 0.3, kPercent},
    {L"Focus Angle", 0, -180, 180, 0.4, kAngle},
    {L"Isolate Hue", 0, 0, 360, 0.5, kAngle | kHue},
    {L"Isolate Range", 0, 0, 100, 0.3, kPercent},
    {L"Print Grain", 0, 0, 100, 0.3, kPercent},
    {L"Print Contrast", 0, -100, 100, 0.3, 0},
    {L"Color Density", 0, -100, 100, 0.3, 0},
    {L"Print Tone", 0, -100, 100, 0.3, 0},
    {L"Soften Falloff", 0, 0, 100, 0.3, kPercent},
};

}  // namespace

ParamList Look() {
  ParamList list;
  list.reserve(std::size(kLookRows));
  for (const LookRow& row : kLookRows) {
    ParamRow param = Number(row.name, row.defaultValue, row.minimum, row.maximum, row.step);
    param.percent = (row.flags & kPercent) != 0;
    param.angle = (row.flags & kAngle) != 0;
    param.boolean = (row.flags & kBoolean) != 0;
    param.hue = (row.flags & kHue) != 0;
    list.push_back(std::move(param));
  }
  return list;
}

}  // namespace mt::project::effect_params
