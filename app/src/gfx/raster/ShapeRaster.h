#pragma once
// The front of the shape path: for one rectangle, ellipse, path or placeholder video node
// at one time, the pixel box the shape can touch (ShapePixelBounds) and a self-contained,
// comparable description of everything that decides its pixels (ShapeRaster, built by
// ResolveShape). Downstream nothing looks at the node again: the shape caches compare
// whole records, the processor coverage and the shape draw list draw from them.
//
// Units: shape units are the node's local coordinates (origin at its anchor); the
// transform maps them to output pixels (origin top left, y down). Angles are radians.
// Plain values and pure functions; any thread.

#include <cstdint>
#include <vector>

#include "gfx/raster/GraphicPaint.h"
#include "project/graphics/GraphicAffine.h"
#include "project/graphics/GraphicNode.h"

namespace mt::gfx {

// (x, y) -> (a·x + c·y + tx, b·x + d·y + ty).
using Affine = mt::project::GraphicAffine;

struct PointD {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const PointD&, const PointD&) = default;
};

// One flattened contour of a path node.
struct PathContour {
  std::vector<PointD> points;
  bool closed = false;
  friend bool operator==(const PathContour&, const PathContour&) = default;
};

// One piece of a dashed stroke.
struct StrokeContour {
  std::vector<PointD> points;
  bool closed = false;  // one piece covers a whole closed outline
  PointD startTangent;  // unit direction of the outline where the piece begins
  friend bool operator==(const StrokeContour&, const StrokeContour&) = default;
};

// Pixel rectangle inside the output; width or height may be 0.
struct ShapeBox {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ShapeBox&, const ShapeBox&) = default;
};

// Two records are equal when every field is: numbers compare as numbers, vectors element
// by element. This equality is the key of the shape caches.
struct ShapeRaster {
  int32_t kind = 0;  // 2 rectangle (a video placeholder too), 3 ellipse, 4 path; others draw nothing
  Affine transform;  // shape units to pixels; after Normalize, relative to the box
  int32_t boxX = 0;
  int32_t boxY = 0;
  int32_t boxWidth = 0;
  int32_t boxHeight = 0;
  double halfWidth = 0.0;
  double halfHeight = 0.0;
  double cornerRadius = 0.0;  // not yet limited to the half sizes
  double strokeWidth = 0.0;   // 0 when the stroke is off
  double miterLimit = 1.0;    // at least 1
  mt::project::GraphicStrokeJoin join = mt::project::GraphicStrokeJoin::Miter;
  mt::project::GraphicStrokeCap cap = mt::project::GraphicStrokeCap::Butt;
  bool nonzeroFill = false;  // clear: even-odd
  bool reversed = false;
  std::vector<PathContour> contours;  // path kind only
  bool dashed = false;
  bool dashOverflow = false;  // dashing ran over its work limit: the shape must not be drawn
  std::vector<StrokeContour> strokeContours;
  ResolvedPaint fill;
  ResolvedPaint stroke;  // "none" unless strokeWidth > 0

  friend bool operator==(const ShapeRaster&, const ShapeRaster&) = default;
};

// The work limit shared by all outlines of one shape's dashing, in points and pieces.
inline constexpr int64_t kDashWorkLimit = 65536;

// The points of one contour at `time`: the start point, then 16 points per cubic segment
// (t = i/16); a closed contour of two or more points ends exactly on its first point.
std::vector<PointD> FlattenPath(const mt::project::GraphicPathContour& contour, int64_t time);
// Every contour of the path node flattened and appended, in the node's local space.
std::vector<PointD> FlattenPathPoints(const mt::project::GraphicNode& path, int64_t time);

// The pixels the shape may touch inside an output of that size: its box or flattened
// points under `transform`, grown by the stroke, the miter and the filters, plus one
// pixel (never by more than twice the larger output side). Every edge is clamped in
// double before it becomes an integer, so huge or undefined coordinates give an empty
// or clamped box, never an overflow.
ShapeBox ShapePixelBounds(const mt::project::GraphicNode& node, int64_t time, const Affine& transform,
                          int32_t outputWidth, int32_t outputHeight);

// The shape's record for that box. Never fails; dashOverflow is the only failure.
ShapeRaster ResolveShape(const mt::project::GraphicNode& node, int64_t time, const Affine& transform,
                         const ShapeBox& box);

// Makes the record describe its box's own pixels: the translation becomes relative to the
// box origin, each component rounded to a multiple of 2^-20 pixel (halves away from zero),
// and the origin becomes (0, 0). A shape moved by whole pixels then compares equal.
void NormalizeShapeRaster(ShapeRaster& raster);

}  // namespace mt::gfx
