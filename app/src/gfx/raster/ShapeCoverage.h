#pragma once
// Processor coverage of one resolved shape: the pixels of its box (boxWidth × boxHeight,
// BGRA premultiplied bytes, rows top first), which the Graphic rasterizer uploads when a
// shape does not go through the shape kernel, or the kernel refuses it.
//
// Coverage is the framework's exact-area coverage rasterizer, the same one that draws the
// interface and the titles' glyphs: the fill outline (box, rounded box, ellipse or path
// contours, each closed, by the path's fill rule) and the stroke outline (a ring about
// the box or ellipse outline for an undashed rectangle or ellipse, else the union of the
// shared stroke parts, measured on a grid four times finer because the parts overlap)
// each become a coverage mask. Each pixel then takes its paints at
// its centre and lays the stroke over the fill (straight-alpha "over", premultiplied at
// the end). Rows are drawn in fixed bands of 64, spread over the worker pool for boxes of
// 131,072 pixels or more; the bands do not depend on the number of threads, so a run on
// one thread gives the same bytes.
//
// Threads: any thread; the call waits for its own band work.

#include <cstdint>
#include <vector>

#include "gfx/raster/ShapeRaster.h"

namespace mt::gfx {

// Whether processor coverage may use worker threads (process-wide; true at start-up).
void SetGraphicCoverageThreadsEnabledForTesting(bool enabled);
bool GraphicCoverageThreadsEnabled();

// The box's pixels. Never fails: a singular transform, a kind that is no shape or a box
// of no pixels gives transparent (or no) pixels.
std::vector<uint8_t> RasterizeShape(const ShapeRaster& raster);

// Whether shape point (x, y) lies in the stroke of one polyline with half width h.
bool PointInPathStroke(const std::vector<PointD>& points, bool closed, mt::project::GraphicStrokeJoin join,
                       mt::project::GraphicStrokeCap cap, double h, double miterLimit, double x, double y);

}  // namespace mt::gfx
