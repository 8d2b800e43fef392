#include "engine/frames/ProgramFramePlan.h"

#include <algorithm>
#include <cmath>

namespace mt::engine {

namespace {

int32_t AtLeastOneBelowTwo(int32_t v) {
  return v < 2 ? 1 : v;
}

// Rounded half away from zero after being limited in double.
int32_t RoundPixels(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 1e9) return 1000000000;
  return static_cast<int32_t>(std::round(v));
}

}  // namespace

GeneratedRaster GeneratedRasterFor(const ProgramVideoLayerPlan& layer, int32_t cw, int32_t ch, int32_t ow, int32_t oh) {
  GeneratedRaster r;
  r.rasterWidth = AtLeastOneBelowTwo(ow);
  r.rasterHeight = AtLeastOneBelowTwo(oh);
  r.layoutWidth = AtLeastOneBelowTwo(cw);
  r.layoutHeight = AtLeastOneBelowTwo(ch);
  if (layer.flattenedFromClipId == 0 || layer.nestedCanvasWidth <= 0 || layer.nestedCanvasHeight <= 0) return r;
  const int32_t nw = layer.nestedCanvasWidth;
  const int32_t nh = layer.nestedCanvasHeight;
  const double s =
      std::max(static_cast<double>(r.rasterWidth) / r.layoutWidth * std::fabs(layer.outerPlacement.scaleX),
               static_cast<double>(r.rasterHeight) / r.layoutHeight * std::fabs(layer.outerPlacement.scaleY));
  double step = 4.0;
  for (double candidate : {0.25, 0.375, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0}) {
    if (candidate >= s) {
      step = candidate;
      break;
    }
  }
  const double factor = std::min(step, 8192.0 / std::max(nw, nh));
  r.rasterWidth = AtLeastOneBelowTwo(RoundPixels(factor * nw));
  r.rasterHeight = AtLeastOneBelowTwo(RoundPixels(factor * nh));
  r.layoutWidth = nw;
  r.layoutHeight = nh;
  r.nestedWidth = nw;
  r.nestedHeight = nh;
  return r;
}

void ApplyProgramFrameOutputDivisor(ProgramFramePlan& plan, int32_t divisor) {
  const int32_t k = divisor < 2 ? 1 : divisor;
  const int32_t baseW = plan.baseWidth > 0 ? plan.baseWidth : plan.outputWidth;
  const int32_t baseH = plan.baseHeight > 0 ? plan.baseHeight : plan.outputHeight;
  plan.outputWidth = std::max(baseW / k, 1);
  plan.outputHeight = std::max(baseH / k, 1);
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (!layer.nestedPlan) continue;
    // Other frames may share the nested plan: change a copy.
    auto copy = std::make_shared<ProgramFramePlan>(*layer.nestedPlan);
    ApplyProgramFrameOutputDivisor(*copy, divisor);
    layer.nestedPlan = std::move(copy);
  }
}

}  // namespace mt::engine
