// The twelve creative effects share one list of six controls; only the
// defaults of the first five differ by type.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {
namespace {

using namespace param_rows;

// Per creative type (row = type - 19): Intensity, Scale, Speed, Chaos, Hue.
constexpr double kCreativeDefaults[12][5] = {
    {100, 40, 0, 20, 210},   // Cel Shade
    {100, 46, 24, 26, 265},  // Ink Bleed
    {90, 52, 16, 55, 32},    // Paint Drip
    {85, 44, 0, 12, 140},    // CRT Scanlines
    {100, 120, 0, 8, 190},   // Pixel Grid
    {90, 44, 40, 45, 300},   // Signal Tear
    {100, 58, 12, 30, 320},  // Neon Edge
    {95, 72, 30, 45, 275},   // Plasma Bloom
    {95, 66, 26, 40, 20},    // Prism Spin
    {100, 46, 0, 15, 15},    // Thermal Scan
    {90, 52, 34, 24, 45},    // Heat Shimmer
    {90, 70, 28, 35, 195},   // X-Ray Pulse
};

}  // namespace

void AppendCreativeParams(EffectType type, std::vector<EffectParam>& out) {
  const std::int32_t index = CreativeEffectIndex(type);
  if (index < 0) return;
  const double* d = kCreativeDefaults[index];
  out.push_back(Number(L"Intensity", d[0], 0, 200, 0.4).Percent());
  out.push_back(Number(L"Scale", d[1], 1, 200, 0.4).Percent());
  out.push_back(Number(L"Speed", d[2], -200, 200, 0.4).Percent());
  out.push_back(Number(L"Chaos", d[3], 0, 100, 0.3).Percent());
  out.push_back(Number(L"Hue", d[4], 0, 360, 0.5).Angle().Hue());
  out.push_back(Number(L"Mix", 100, 0, 100, 0.4).Percent());
}

}  // namespace mt::project
