#include "gfx/raster/ShapeCache.h"

namespace mt::gfx {

uint64_t ShapeCacheCost(const ShapeRaster& raster) {
  uint64_t cost = 392;
  cost += 32 * static_cast<uint64_t>(raster.contours.size());
  cost += 48 * static_cast<uint64_t>(raster.strokeContours.size());
  for (const PathContour& c : raster.contours) cost += 16 * static_cast<uint64_t>(c.points.size());
  for (const StrokeContour& c : raster.strokeContours) cost += 16 * static_cast<uint64_t>(c.points.size());
  const uint64_t w = raster.boxWidth > 0 ? static_cast<uint64_t>(raster.boxWidth) : 0;
  const uint64_t h = raster.boxHeight > 0 ? static_cast<uint64_t>(raster.boxHeight) : 0;
  cost += w * h * 4;
  for (const ResolvedPaint* paint : {&raster.fill, &raster.stroke}) {
    cost += 8 * static_cast<uint64_t>(paint->stopOffsets.size()) + 16 * static_cast<uint64_t>(paint->stopColors.size());
  }
  return cost;
}

}  // namespace mt::gfx
