#pragma once
// A resolved shape as the shape kernel draws it (GpuShapeDraw), and the one stroke
// expansion both coverage roads share: a polyline's stroke becomes strips along its
// segments, triangles at its joins and discs at round joins, round caps and reversals
// (VisitPathStroke). The kernel and the processor coverage only test or fill these parts,
// so joins and caps are decided once, here.
//
// Fills travel as geometry (box half sizes or flattened contours); strokes of paths and
// every dashed stroke as parts; strokes of undashed rectangles and ellipses are derived
// from the shape's distance function where they are drawn.
//
// Units: shape units, transform to plate pixels (pixel (0, 0) is the box's first pixel).
// Plain values and pure functions; any thread.

#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/raster/ShapeRaster.h"

namespace mt::gfx {

enum class StrokePartKind : uint32_t { Strip = 0, Triangle = 1, Circle = 2 };

// Strip: a and b the segment's ends, c the unit direction (0, 0 for a segment of 1e-7 or
// less), halfWidth half the stroke, reaching startExtension before a and endExtension past
// b. Triangle: corners a, b, c. Circle: centre a, radius halfWidth.
struct StrokePart {
  StrokePartKind kind = StrokePartKind::Strip;
  PointD a;
  PointD b;
  PointD c;
  double halfWidth = 0.0;
  double startExtension = 0.0;
  double endExtension = 0.0;
  double length = 0.0;
  bool degenerate = false;  // a triangle of doubled area below 1e-6

  // Whether the point lies in the part (edges included; both triangle windings count).
  bool Contains(PointD p) const;
  friend bool operator==(const StrokePart&, const StrokePart&) = default;
};

StrokePart MakeStrip(PointD a, PointD b, double halfWidth, double startExtension, double endExtension);
StrokePart MakeTriangle(PointD a, PointD b, PointD c);
StrokePart MakeCircle(PointD centre, double radius);

// Hands every stroke part of one polyline to `visit`, in this order: a strip per segment,
// the joins in vertex order (every vertex of a closed polyline, the interior ones of an
// open one; a closed polyline whose last point repeats its first has that point once),
// then the start and end caps. Nothing for fewer than two points or h <= 0. A turn back
// on itself gets a disc whatever the join; a straight continuation gets no join; a miter
// longer than max(miterLimit, 1)·h falls back to the bevel triangle.
template <typename Visit>
void VisitPathStroke(const std::vector<PointD>& points, bool closed, mt::project::GraphicStrokeJoin join,
                     mt::project::GraphicStrokeCap cap, double h, double miterLimit, Visit&& visit) {
  size_t n = points.size();
  if (n < 2 || !(h > 0.0)) return;
  for (size_t i = 0; i + 1 < n; ++i) visit(MakeStrip(points[i], points[i + 1], h, 0.0, 0.0));
  if (closed && points[n - 1] == points[0]) --n;
  const double limit = std::isnan(miterLimit) ? 1.0 : std::max(miterLimit, 1.0);
  const auto joinAt = [&](const PointD& p, const PointD& w, const PointD& q) {
    const double l1 = std::hypot(w.x - p.x, w.y - p.y);
    const double l2 = std::hypot(q.x - w.x, q.y - w.y);
    if (l1 <= 1e-7 || l2 <= 1e-7) return;
    const PointD u{(w.x - p.x) / l1, (w.y - p.y) / l1};
    const PointD v{(q.x - w.x) / l2, (q.y - w.y) / l2};
    const double k = u.x * v.y - v.x * u.y;
    if (std::fabs(k) <= 1e-7) {
      if (u.x * v.x + u.y * v.y < 0.0) visit(MakeCircle(w, h));
      return;
    }
    const double s = k > 0.0 ? -1.0 : 1.0;
    const PointD K{w.x + s * h * -u.y, w.y + s * h * u.x};
    const PointD M{w.x + s * h * -v.y, w.y + s * h * v.x};
    visit(MakeTriangle(w, K, M));
    if (join == mt::project::GraphicStrokeJoin::Bevel) return;
    if (join == mt::project::GraphicStrokeJoin::Round) {
      visit(MakeCircle(w, h));
      return;
    }
    const double t = ((M.x - K.x) * v.y - (M.y - K.y) * v.x) / k;
    const PointD T{K.x + t * u.x, K.y + t * u.y};
    const double ratio = std::hypot(T.x - w.x, T.y - w.y) / h;
    if (std::isfinite(ratio) && ratio <= limit) {
      visit(MakeTriangle(K, T, M));
      visit(MakeTriangle(w, K, T));
      visit(MakeTriangle(w, T, M));
    }
  };
  if (closed) {
    if (n >= 2) {
      for (size_t i = 0; i < n; ++i) joinAt(points[(i + n - 1) % n], points[i], points[(i + 1) % n]);
    }
  } else {
    for (size_t i = 1; i + 1 < n; ++i) joinAt(points[i - 1], points[i], points[i + 1]);
    if (cap == mt::project::GraphicStrokeCap::Square) {
      visit(MakeStrip(points[0], points[1], h, h, 0.0));
      visit(MakeStrip(points[n - 2], points[n - 1], h, 0.0, h));
    } else if (cap == mt::project::GraphicStrokeCap::Round) {
      visit(MakeCircle(points[0], h));
      visit(MakeCircle(points[n - 1], h));
    }
  }
}

// Every stroke part of the raster's stroke with half width strokeWidth / 2: the dash
// pieces when dashed (a two-point dot with square caps is one square turned along the
// piece), else the path contours. Empty for a rectangle or ellipse that is not dashed, a
// stroke of width 0, or a stroke paint that paints nothing.
std::vector<StrokePart> ExpandStroke(const ShapeRaster& raster);

struct GpuShapeDraw {
  struct PathContour {
    std::vector<PointD> points;
    bool closed = false;
  };
  struct StrokeContour {
    std::vector<PointD> points;
    bool closed = false;
    PointD startTangent;
  };
  int32_t kind = 0;  // 2 rectangle, 3 ellipse, 4 path
  Affine transform;  // shape units to plate pixels
  int32_t width = 0;
  int32_t height = 0;
  double halfWidth = 0.0;
  double halfHeight = 0.0;
  double cornerRadius = 0.0;
  double strokeWidth = 0.0;
  double miterLimit = 1.0;
  mt::project::GraphicStrokeJoin join = mt::project::GraphicStrokeJoin::Miter;
  mt::project::GraphicStrokeCap cap = mt::project::GraphicStrokeCap::Butt;
  bool nonzeroFill = false;
  std::vector<PathContour> contours;
  bool dashed = false;
  std::vector<StrokeContour> strokeContours;
  bool hasStrokeParts = false;  // every path and every dashed stroke with a positive width
  std::vector<StrokePart> strokeParts;
  ResolvedPaint fill;
  ResolvedPaint stroke;
};

// The draw of a resolved shape. Never fails; what the kernel cannot draw it refuses.
GpuShapeDraw ToGpuDraw(const ShapeRaster& raster);

}  // namespace mt::gfx
