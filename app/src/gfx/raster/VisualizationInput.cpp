#include "gfx/raster/VisualizationInput.h"

#include <algorithm>
#include <cmath>

namespace mt::gfx {

VisualizationRamp VisualizationRamp::Neutral() {
  VisualizationRamp ramp;
  for (int i = 0; i < kEntries; ++i) {
    const float u = static_cast<float>(i) / 255.0f;
    float* entry = ramp.rgba.data() + static_cast<size_t>(i) * 4;
    entry[0] = 1.0f;
    entry[1] = 1.0f - 0.15f * u;
    entry[2] = 1.0f - 0.35f * u;
    entry[3] = 1.0f;
  }
  return ramp;
}

void VisualizationRamp::Sample(double level, float* out) const {
  if (out == nullptr) return;
  const double p = std::isnan(level) || level <= 0.0 ? 0.0 : std::min(level, 1.0) * 255.0;
  const int i = static_cast<int>(p);
  const int j = std::min(i + 1, kEntries - 1);
  const auto t = static_cast<float>(p - i);
  for (int c = 0; c < 4; ++c) {
    const float a = rgba[static_cast<size_t>(i) * 4 + c];
    const float b = rgba[static_cast<size_t>(j) * 4 + c];
    out[c] = a + (b - a) * t;
  }
}

}  // namespace mt::gfx
