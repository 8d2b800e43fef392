#include "project/graphics/OutlineGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt::project {

namespace {

double NonNegative(double value) noexcept {
  return value > 0.0 ? value : 0.0;
}  // NaN gives 0

OutlineVertex Sharp(double x, double y) noexcept {
  return {{x, y}, {x, y}, {x, y}};
}

OutlineVertex Vertex(OutlinePoint point, OutlinePoint in, OutlinePoint out) noexcept {
  return {point, in, out};
}

double FiniteOrZero(double value) noexcept {
  return std::isfinite(value) ? value : 0.0;
}

OutlinePoint Lerp(OutlinePoint from, OutlinePoint to, double f) noexcept {
  return {from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)};
}

double Distance(OutlinePoint p, OutlinePoint q) noexcept {
  return std::hypot(q.x - p.x, q.y - p.y);
}

}  // namespace

OutlineContour RectangleOutline(double width, double height, double cornerRadius, bool reversed) {
  const double hx = NonNegative(width / 2.0);
  const double hy = NonNegative(height / 2.0);
  const double r = std::min(NonNegative(cornerRadius), std::min(hx, hy));
  OutlineContour contour;
  contour.closed = true;
  if (r == 0.0) {
    if (!reversed) {
      contour.vertices = {Sharp(hx, -hy), Sharp(hx, hy), Sharp(-hx, hy), Sharp(-hx, -hy)};
    } else {
      contour.vertices = {Sharp(hx, -hy), Sharp(-hx, -hy), Sharp(-hx, hy), Sharp(hx, hy)};
    }
    return contour;
  }
  const double g = (1.0 - kOutlineCircleHandle) * r;
  if (!reversed) {
    contour.vertices = {
        Vertex({hx, r - hy}, {hx, g - hy}, {hx, r - hy}),    Vertex({hx, hy - r}, {hx, hy - r}, {hx, hy - g}),
        Vertex({hx - r, hy}, {hx - g, hy}, {hx - r, hy}),    Vertex({r - hx, hy}, {r - hx, hy}, {g - hx, hy}),
        Vertex({-hx, hy - r}, {-hx, hy - g}, {-hx, hy - r}), Vertex({-hx, r - hy}, {-hx, r - hy}, {-hx, g - hy}),
        Vertex({r - hx, -hy}, {g - hx, -hy}, {r - hx, -hy}), Vertex({hx - r, -hy}, {hx - r, -hy}, {hx - g, -hy}),
    };
  } else {
    contour.vertices = {
        Vertex({hx, r - hy}, {hx, r - hy}, {hx, g - hy}),    Vertex({hx - r, -hy}, {hx - g, -hy}, {hx - r, -hy}),
        Vertex({r - hx, -hy}, {r - hx, -hy}, {g - hx, -hy}), Vertex({-hx, r - hy}, {-hx, g - hy}, {-hx, r - hy}),
        Vertex({-hx, hy - r}, {-hx, hy - r}, {-hx, hy - g}), Vertex({r - hx, hy}, {g - hx, hy}, {r - hx, hy}),
        Vertex({hx - r, hy}, {hx - r, hy}, {hx - g, hy}),    Vertex({hx, hy - r}, {hx, hy - g}, {hx, hy - r}),
    };
  }
  return contour;
}

OutlineContour EllipseOutline(double width, double height, bool reversed) {
  const double rx = NonNegative(width / 2.0);
  const double ry = NonNegative(height / 2.0);
  const double kx = kOutlineCircleHandle * rx;
  const double ky = kOutlineCircleHandle * ry;
  OutlineContour contour;
  contour.closed = true;
  if (!reversed) {
    contour.vertices = {Vertex({0, -ry}, {-kx, -ry}, {kx, -ry}), Vertex({rx, 0}, {rx, -ky}, {rx, ky}),
                        Vertex({0, ry}, {kx, ry}, {-kx, ry}), Vertex({-rx, 0}, {-rx, ky}, {-rx, -ky})};
  } else {
    contour.vertices = {Vertex({0, -ry}, {kx, -ry}, {-kx, -ry}), Vertex({-rx, 0}, {-rx, -ky}, {-rx, ky}),
                        Vertex({0, ry}, {-kx, ry}, {kx, ry}), Vertex({rx, 0}, {rx, ky}, {rx, -ky})};
  }
  return contour;
}

std::vector<OutlineContour> PolystarOutline(GraphicPolystarType type, double points, double outerRadius,
                                            double innerRadius, double outerRoundness, double innerRoundness,
                                            bool reversed) {
  if (!std::isfinite(points)) return {};
  const int p = static_cast<int>(std::floor(std::clamp(points, 0.0, 1000.0)));
  if (p < 1) return {};
  const bool star = type == GraphicPolystarType::Star;
  const int n = star ? 2 * p : p;
  const double dir = reversed ? -1.0 : 1.0;
  const double step = 2.0 * std::numbers::pi / n;
  const double outerBase = outerRadius * 2.0 * std::numbers::pi / (4.0 * p);
  const double innerBase = innerRadius * 2.0 * std::numbers::pi / (4.0 * p);
  OutlineContour contour;
  contour.closed = true;
  contour.vertices.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const bool outer = !star || i % 2 == 0;
    const double angle = -std::numbers::pi / 2.0 + dir * step * i;
    const double radius = outer ? outerRadius : innerRadius;
    const double roundness = outer ? outerRoundness : innerRoundness;
    const OutlinePoint point{radius * std::cos(angle), radius * std::sin(angle)};
    const double length = std::hypot(point.x, point.y);
    const OutlinePoint tangent = length == 0.0 ? OutlinePoint{} : OutlinePoint{point.y / length, -point.x / length};
    const double s = dir * (outer ? outerBase : innerBase) * roundness / 100.0;
    contour.vertices.push_back({point,
                                {point.x + s * tangent.x, point.y + s * tangent.y},
                                {point.x - s * tangent.x, point.y - s * tangent.y}});
  }
  return {contour};
}

std::vector<OutlineContour> PathOutline(const GraphicPathNode& path, int64_t t) {
  std::vector<OutlineContour> outline;
  for (const GraphicPathContour& source : path.contours) {
    if (source.segments.empty()) continue;
    OutlineContour contour;
    contour.closed = source.closed;
    contour.vertices.push_back(Sharp(source.startX.Evaluate(t), source.startY.Evaluate(t)));
    for (const GraphicPathSegment& segment : source.segments) {
      contour.vertices.back().out = {segment.control1X.Evaluate(t), segment.control1Y.Evaluate(t)};
      const OutlinePoint end{segment.endX.Evaluate(t), segment.endY.Evaluate(t)};
      contour.vertices.push_back({end, {segment.control2X.Evaluate(t), segment.control2Y.Evaluate(t)}, end});
    }
    // A closed contour authored to end on its start folds the duplicate back, so the
    // closing segment arrives along the authored handle.
    if (contour.closed && contour.vertices.size() > 1 && contour.vertices.back().point == contour.vertices[0].point) {
      contour.vertices[0].in = contour.vertices.back().in;
      contour.vertices.pop_back();
    }
    outline.push_back(std::move(contour));
  }
  return outline;
}

std::vector<OutlineContour> NodeOutline(const GraphicNode& node, int64_t t) {
  const GraphicShapeNode& shape = node.shape;
  switch (node.kind) {
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Video:
      return {RectangleOutline(shape.width.Evaluate(t), shape.height.Evaluate(t), shape.cornerRadius.Evaluate(t),
                               shape.reversed)};
    case GraphicNodeKind::Ellipse:
      return {EllipseOutline(shape.width.Evaluate(t), shape.height.Evaluate(t), shape.reversed)};
    case GraphicNodeKind::Path:
      return PathOutline(node.path, t);
    case GraphicNodeKind::Polystar: {
      const GraphicPolystarNode& star = node.polystar;
      return PolystarOutline(star.type, FiniteOrZero(star.points.Evaluate(t)),
                             FiniteOrZero(star.outerRadius.Evaluate(t)), FiniteOrZero(star.innerRadius.Evaluate(t)),
                             FiniteOrZero(star.outerRoundness.Evaluate(t)),
                             FiniteOrZero(star.innerRoundness.Evaluate(t)), star.reversed);
    }
    case GraphicNodeKind::Group:
    case GraphicNodeKind::Text:
      break;
  }
  return {};
}

bool GraphicNodeHasOutline(const GraphicNode& node) noexcept {
  return node.kind == GraphicNodeKind::Rectangle || node.kind == GraphicNodeKind::Ellipse ||
         node.kind == GraphicNodeKind::Path || node.kind == GraphicNodeKind::Polystar;
}

void TransformOutline(std::vector<OutlineContour>& contours, const GraphicAffine& m) {
  const auto map = [&m](OutlinePoint& p) {
    const double x = p.x;
    p.x = m.a * x + m.c * p.y + m.tx;
    p.y = m.b * x + m.d * p.y + m.ty;
  };
  for (OutlineContour& contour : contours) {
    for (OutlineVertex& vertex : contour.vertices) {
      map(vertex.point);
      map(vertex.in);
      map(vertex.out);
    }
  }
}

std::vector<OutlineContour> RoundOutlineCorners(const std::vector<OutlineContour>& contours, double radius) {
  if (radius == 0.0 || !std::isfinite(radius)) return contours;
  std::vector<OutlineContour> result;
  result.reserve(contours.size());
  for (const OutlineContour& contour : contours) {
    OutlineContour rounded;
    rounded.closed = contour.closed;
    const std::vector<OutlineVertex>& v = contour.vertices;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
      const OutlineVertex& corner = v[i];
      const bool sharp = corner.in == corner.point && corner.out == corner.point;
      const bool interior = i > 0 && i + 1 < n;
      if (!sharp || !(interior || contour.closed)) {
        rounded.vertices.push_back(corner);
        continue;
      }
      const OutlinePoint c = corner.point;
      const OutlinePoint a = v[(i + n - 1) % n].point;
      const OutlinePoint b = v[(i + 1) % n].point;
      const double dA = Distance(c, a);
      const double dB = Distance(c, b);
      // Each cut takes at most half its chord, so the arcs at both ends of one edge meet
      // at most in its middle.
      const double fA = dA == 0.0 ? 0.0 : std::min(radius, dA / 2.0) / dA;
      const double fB = dB == 0.0 ? 0.0 : std::min(radius, dB / 2.0) / dB;
      const OutlinePoint e1 = Lerp(c, a, fA);
      const OutlinePoint e2 = Lerp(c, b, fB);
      rounded.vertices.push_back({e1, e1, Lerp(e1, c, kOutlineCircleHandle)});
      rounded.vertices.push_back({e2, Lerp(e2, c, kOutlineCircleHandle), e2});
    }
    result.push_back(std::move(rounded));
  }
  return result;
}

void AssignOutline(GraphicPathNode& path, const std::vector<OutlineContour>& contours) {
  path.contours.clear();
  for (const OutlineContour& contour : contours) {
    const size_t n = contour.vertices.size();
    if (n == 0 || (n == 1 && !contour.closed)) continue;
    GraphicPathContour written;
    written.startX = zk::ConstantCurve(contour.vertices[0].point.x);
    written.startY = zk::ConstantCurve(contour.vertices[0].point.y);
    written.closed = contour.closed;
    const size_t segments = contour.closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      const OutlineVertex& from = contour.vertices[i];
      const OutlineVertex& to = contour.vertices[(i + 1) % n];
      written.segments.push_back({zk::ConstantCurve(from.out.x), zk::ConstantCurve(from.out.y),
                                  zk::ConstantCurve(to.in.x), zk::ConstantCurve(to.in.y), zk::ConstantCurve(to.point.x),
                                  zk::ConstantCurve(to.point.y)});
    }
    path.contours.push_back(std::move(written));
  }
}

}  // namespace mt::project
