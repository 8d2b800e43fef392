#pragma once
// Outlines of graphic shapes: contours of cubic Bezier segments at one time, free of
// keys. Segment i runs from vertex i to vertex i + 1 (modulo n) with the control points
// vertex[i].point, vertex[i].out, vertex[i+1].in, vertex[i+1].point; an open contour of n
// vertices has n − 1 segments, a closed one n. A handle equal to its point leaves that end
// straight; a vertex whose handles both equal its point is a sharp corner. Canvas units,
// y down. Pure functions; non-finite sizes fall back as each function says.

#include <cstdint>
#include <vector>

#include "project/graphics/GraphicAffine.h"
#include "project/graphics/GraphicNode.h"

namespace mt::project {

struct OutlinePoint {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

struct OutlineVertex {
  OutlinePoint point;
  OutlinePoint in;   // control point of the segment arriving here (absolute)
  OutlinePoint out;  // control point of the segment leaving here (absolute)

  friend bool operator==(const OutlineVertex&, const OutlineVertex&) = default;
};

struct OutlineContour {
  std::vector<OutlineVertex> vertices;
  bool closed = false;

  friend bool operator==(const OutlineContour&, const OutlineContour&) = default;
};

// Handle length of a quarter arc relative to its radius.
inline constexpr double kOutlineCircleHandle = 0.5519;

// One closed contour centred on the origin, starting on the right edge; the radius is
// limited to half the shorter side. Negative or NaN sizes and radii count as 0.
OutlineContour RectangleOutline(double width, double height, double cornerRadius, bool reversed);
// Four vertices starting at the top.
OutlineContour EllipseOutline(double width, double height, bool reversed);
// Star (2p vertices) or polygon (p vertices) for p = points rounded down within 0..1000,
// the first vertex straight up; nothing when p < 1 or points is not finite. Roundness in
// percent bulges the edges along the direction of travel.
std::vector<OutlineContour> PolystarOutline(GraphicPolystarType type, double points, double outerRadius,
                                            double innerRadius, double outerRoundness, double innerRoundness,
                                            bool reversed);
// One contour per path contour with segments, at `t`.
std::vector<OutlineContour> PathOutline(const GraphicPathNode& path, int64_t t);
// The node's own shape at `t`: rectangle and video slot as rectangles, ellipse, path,
// polystar; nothing for groups and text.
std::vector<OutlineContour> NodeOutline(const GraphicNode& node, int64_t t);
// Rectangles, ellipses, paths and polystars have outlines of their own.
bool GraphicNodeHasOutline(const GraphicNode& node) noexcept;
// Every point and handle mapped through `m`.
void TransformOutline(std::vector<OutlineContour>& contours, const GraphicAffine& m);
// Sharp corners (interior ones, or any of a closed contour) replaced by arcs cutting at
// most half of each neighbouring chord. A zero or non-finite radius copies the input.
std::vector<OutlineContour> RoundOutlineCorners(const std::vector<OutlineContour>& contours, double radius);
// The path's contours replaced by the outline as constant curves (empty contours and open
// single vertices skipped); nonzeroFill and sources are kept.
void AssignOutline(GraphicPathNode& path, const std::vector<OutlineContour>& contours);

}  // namespace mt::project
