#include "gfx/raster/ShapeDrawList.h"

#include <algorithm>

namespace mt::gfx {
namespace {

double Cross(PointD a, PointD b) {
  return a.x * b.y - a.y * b.x;
}
PointD Sub(PointD a, PointD b) {
  return {a.x - b.x, a.y - b.y};
}

bool PaintsSomething(const ResolvedPaint& paint) {
  return paint.kind == 2 || paint.kind == 3 || (paint.kind == 1 && paint.colour.a > 0.0f);
}

}  // namespace

bool StrokePart::Contains(PointD p) const {
  switch (kind) {
    case StrokePartKind::Strip: {
      if (length <= 1e-7) return false;
      const PointD r = Sub(p, a);
      const double along = r.x * c.x + r.y * c.y;
      if (along < -startExtension || along > length + endExtension) return false;
      return std::fabs(c.x * r.y - c.y * r.x) <= halfWidth;
    }
    case StrokePartKind::Triangle: {
      const double d1 = Cross(Sub(b, a), Sub(p, a));
      const double d2 = Cross(Sub(c, b), Sub(p, b));
      const double d3 = Cross(Sub(a, c), Sub(p, c));
      const double hi = std::max({d1, d2, d3});
      const double lo = std::min({d1, d2, d3});
      return !(hi > 1e-7 && lo < -1e-7);
    }
    case StrokePartKind::Circle:
      return std::hypot(p.x - a.x, p.y - a.y) <= halfWidth;
  }
  return false;
}

StrokePart MakeStrip(PointD a, PointD b, double halfWidth, double startExtension, double endExtension) {
  StrokePart part;
  part.kind = StrokePartKind::Strip;
  part.a = a;
  part.b = b;
  part.length = std::hypot(b.x - a.x, b.y - a.y);
  part.c = part.length > 1e-7 ? PointD{(b.x - a.x) / part.length, (b.y - a.y) / part.length} : PointD{};
  part.halfWidth = halfWidth;
  part.startExtension = startExtension;
  part.endExtension = endExtension;
  return part;
}

StrokePart MakeTriangle(PointD a, PointD b, PointD c) {
  StrokePart part;
  part.kind = StrokePartKind::Triangle;
  part.a = a;
  part.b = b;
  part.c = c;
  part.degenerate = std::fabs(Cross(Sub(b, a), Sub(c, a))) < 1e-6;
  return part;
}

StrokePart MakeCircle(PointD centre, double radius) {
  StrokePart part;
  part.kind = StrokePartKind::Circle;
  part.a = centre;
  part.halfWidth = radius;
  return part;
}

std::vector<StrokePart> ExpandStroke(const ShapeRaster& raster) {
  std::vector<StrokePart> parts;
  if (!(raster.strokeWidth > 0.0) || !(raster.dashed || raster.kind == 4)) return parts;
  if (!PaintsSomething(raster.stroke)) return parts;
  const double h = raster.strokeWidth / 2.0;
  const auto keep = [&parts](const StrokePart& part) { parts.push_back(part); };
  if (raster.dashed) {
    for (const StrokeContour& piece : raster.strokeContours) {
      if (piece.points.size() == 2 && piece.points[0] == piece.points[1] &&
          raster.cap == mt::project::GraphicStrokeCap::Square) {
        StrokePart square;
        square.kind = StrokePartKind::Strip;
        square.a = square.b = piece.points[0];
        square.c = piece.startTangent;
        square.halfWidth = square.startExtension = square.length = h;
        parts.push_back(square);
        continue;
      }
      VisitPathStroke(piece.points, piece.closed, raster.join, raster.cap, h, raster.miterLimit, keep);
    }
  } else {
    for (const PathContour& contour : raster.contours) {
      VisitPathStroke(contour.points, contour.closed, raster.join, raster.cap, h, raster.miterLimit, keep);
    }
  }
  return parts;
}

GpuShapeDraw ToGpuDraw(const ShapeRaster& raster) {
  GpuShapeDraw draw;
  draw.kind = raster.kind;
  draw.transform = raster.transform;
  draw.transform.tx -= raster.boxX;
  draw.transform.ty -= raster.boxY;
  draw.width = raster.boxWidth;
  draw.height = raster.boxHeight;
  draw.halfWidth = raster.halfWidth;
  draw.halfHeight = raster.halfHeight;
  draw.cornerRadius = raster.cornerRadius;
  draw.strokeWidth = raster.strokeWidth;
  draw.miterLimit = raster.miterLimit;
  draw.join = raster.join;
  draw.cap = raster.cap;
  draw.nonzeroFill = raster.nonzeroFill;
  draw.dashed = raster.dashed;
  for (const StrokeContour& piece : raster.strokeContours) {
    draw.strokeContours.push_back({piece.points, piece.closed, piece.startTangent});
  }
  draw.hasStrokeParts = raster.strokeWidth > 0.0 && (raster.dashed || raster.kind == 4);
  if (draw.hasStrokeParts) draw.strokeParts = ExpandStroke(raster);
  for (const PathContour& contour : raster.contours) draw.contours.push_back({contour.points, contour.closed});
  draw.fill = raster.fill;
  draw.stroke = raster.stroke;
  return draw;
}

}  // namespace mt::gfx
