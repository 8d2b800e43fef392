#pragma once
// Outlines for the coverage rasterizer: contours of straight segments, with
// curves (arcs, rounded corners, ellipses) flattened when they are added, to
// within `tolerance` of the true curve in the path's own units. A path holds
// no transform; the canvas maps its points when it fills or clips.
//
// Stroking turns a polyline into such an outline: every piece (segment quads,
// joins, caps) winds the same way, so filling the result with the non-zero
// rule paints the union of the pieces.
//
// Threads: plain values; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"

namespace zk::ui::raster {

enum class FillRule : std::uint8_t { NonZero = 0, EvenOdd = 1 };
enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };

struct Contour {
  std::vector<zk::Point> points;
  bool closed = false;
};

class Path {
 public:
  // `tolerance`: the largest distance a flattened curve may stray, in path units.
  explicit Path(float tolerance = 0.02f) : tolerance_(tolerance > 0.0f ? tolerance : 0.02f) {}

  void MoveTo(zk::Point p);
  void LineTo(zk::Point p);
  void Close();
  // Appends the arc of a circle around `centre` from angle a0 to a1 (radians,
  // y down, so positive angles turn clockwise on screen) to the open contour,
  // starting one when there is none.
  void ArcTo(zk::Point centre, float radius, float a0, float a1);
  // Closed contours, clockwise on screen: rectangle, rounded rectangle (radius
  // limited to half the smaller side), ellipse in a rectangle, polygon.
  void AddRect(const zk::Rect& rect);
  void AddRoundedRect(const zk::Rect& rect, float radius);
  void AddEllipse(const zk::Rect& rect);
  void AddPolygon(const zk::Point* points, std::size_t count, bool closed = true);
  void Append(const Path& other);

  float Tolerance() const { return tolerance_; }
  bool Empty() const { return contours_.empty(); }
  const std::vector<Contour>& Contours() const { return contours_; }
  // Bounds of every point; empty rectangle for an empty path.
  zk::Rect Bounds() const;

 private:
  int ArcSegments(float radius, float sweep) const;
  std::vector<Contour> contours_;
  float tolerance_;
};

struct StrokeStyle {
  float width = 1.0f;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  float miterLimit = 10.0f;
  // Alternating on and off lengths along the line (path units), starting at
  // `dashPhase` into the pattern; empty draws a solid line.
  std::vector<float> dashes;
  float dashPhase = 0.0f;
};

// The outline of every contour of `path` stroked with `style`; fill it with
// FillRule::NonZero.
Path StrokePath(const Path& path, const StrokeStyle& style);

// The contours cut into dashes: each dash an open contour.
std::vector<Contour> DashContours(const std::vector<Contour>& contours, const std::vector<float>& dashes, float phase);

}  // namespace zk::ui::raster
