#include "gfx/raster/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt::gfx {
namespace {

using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;

// max(v, floor) where an undefined v counts as absent.
double AtLeast(double v, double floor) {
  return std::isnan(v) ? floor : std::max(v, floor);
}

PointD Apply(const Affine& m, PointD p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// An edge clamped to [lo, hi] in double before it becomes an integer; undefined gives lo.
int32_t ClampedInt(double v, int32_t lo, int32_t hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int32_t>(v);
}

PointD Cubic(PointD p0, PointD p1, PointD p2, PointD p3, double t) {
  const double u = 1.0 - t;
  const double a = u * u * u;
  const double b = 3.0 * u * u * t;
  const double c = 3.0 * u * t * t;
  const double d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

struct Outline {
  std::vector<PointD> points;
  bool closed = false;
};

Outline RectangleOutline(double hw, double hh, double radius) {
  const double r = std::clamp(radius, 0.0, std::min(hw, hh));
  const PointD centres[4] = {{hw - r, hh - r}, {r - hw, hh - r}, {r - hw, r - hh}, {hw - r, r - hh}};
  Outline o;
  o.closed = true;
  o.points.push_back({hw, r - hh});
  for (int q = 0; q < 4; ++q) {
    for (int j = 0; j <= 32; ++j) {
      const double theta = (j / 32.0 + q) * std::numbers::pi / 2.0;
      o.points.push_back({centres[q].x + r * std::cos(theta), centres[q].y + r * std::sin(theta)});
    }
  }
  o.points.push_back(o.points.front());
  return o;
}

Outline EllipseOutline(double hw, double hh) {
  Outline o;
  o.closed = true;
  for (int k = 0; k <= 128; ++k) {
    const double alpha = -std::numbers::pi / 2.0 + k * std::numbers::pi / 64.0;
    o.points.push_back({hw * std::cos(alpha), hh * std::sin(alpha)});
  }
  o.points.back() = o.points.front();
  return o;
}

// Walks the dash pattern along the outlines into raster.strokeContours; false on overflow.
class Dasher {
 public:
  Dasher(ShapeRaster& raster, std::vector<double> pattern, double sum, double offset)
      : raster_(raster), pattern_(std::move(pattern)), sum_(sum), offset_(offset) {}

  bool Dash(const Outline& outline) {
    if (counter_ + static_cast<int64_t>(outline.points.size()) > kDashWorkLimit) return false;
    std::vector<PointD> pts = Simplify(outline.points);
    if (pts.size() < 2) return true;
    // A step too small to lengthen the running total (an arc's last point a rounding error
    // away from the point that closes the outline) is merged into the previous point; any
    // other step that does not lengthen the outline is a fault.
    std::vector<double> lengths(1, 0.0);
    size_t kept = 1;
    for (size_t i = 1; i < pts.size(); ++i) {
      const double step = std::hypot(pts[i].x - pts[kept - 1].x, pts[i].y - pts[kept - 1].y);
      const double next = lengths.back() + step;
      if (!(next > lengths.back())) {
        if (std::isfinite(step) && step < 1e-6) {
          if (i + 1 == pts.size()) pts[kept - 1] = pts[i];  // keep the exact closing point
          continue;
        }
        return false;
      }
      pts[kept++] = pts[i];
      lengths.push_back(next);
    }
    pts.resize(kept);
    if (pts.size() < 2) return true;
    const double total = lengths.back();
    if (!std::isfinite(total) || total <= 0.0) return false;
    const double offset = std::fmod(offset_, sum_);
    if (!std::isfinite(offset)) return false;
    double t = offset >= 0.0 ? -offset : -(offset + sum_);
    counter_ += static_cast<int64_t>(pts.size());

    const size_t firstPiece = raster_.strokeContours.size();
    double firstStart = -1.0;
    double lastEnd = -1.0;
    if (t <= total) {
      size_t i = 0;
      while (true) {
        if (++counter_ > kDashWorkLimit) return false;
        const double entry = pattern_[i];
        const double e = t + entry;
        const double end = std::min(e, total);
        if (i % 2 == 0 && e >= 0.0) {
          const double s = std::max(t, 0.0);
          if (s < end || (t >= 0.0 && entry == 0.0)) {
            StrokeContour piece;
            size_t k = 0;
            piece.points.push_back(PointAt(pts, lengths, s, &k));
            const PointD d{pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y};
            const double len = std::hypot(d.x, d.y);
            piece.startTangent = len > 0.0 ? PointD{d.x / len, d.y / len} : PointD{};
            for (size_t j = 0; j < pts.size(); ++j) {
              if (lengths[j] > s && lengths[j] < end) {
                if (counter_ >= kDashWorkLimit) return false;
                ++counter_;
                piece.points.push_back(pts[j]);
              }
            }
            if (counter_ >= kDashWorkLimit - 1) return false;
            counter_ += 2;
            piece.points.push_back(PointAt(pts, lengths, end, &k));
            if (firstStart < 0.0) firstStart = s;
            auto& pieces = raster_.strokeContours;
            const bool join = pieces.size() > firstPiece && lastEnd == s && end > s &&
                              !(pieces.back().points.front() == pieces.back().points.back());
            if (join) {
              pieces.back().points.insert(pieces.back().points.end(), piece.points.begin() + 1, piece.points.end());
            } else {
              pieces.push_back(std::move(piece));
            }
            lastEnd = end;
          }
        }
        i = (i + 1) % pattern_.size();
        t = e;
        if (!(e <= total)) break;
      }
    }
    auto& pieces = raster_.strokeContours;
    const size_t made = pieces.size() - firstPiece;
    if (outline.closed && firstStart == 0.0 && lastEnd == total && made > 0) {
      if (made == 1) {
        pieces.back().closed = true;
      } else {
        StrokeContour removed = std::move(pieces.back());
        pieces.pop_back();
        StrokeContour& first = pieces[firstPiece];
        const auto dot = [](const StrokeContour& p) { return p.points.size() == 2 && p.points[0] == p.points[1]; };
        if (!(dot(first) && dot(removed))) {
          std::vector<PointD> joined = std::move(removed.points);
          joined.insert(joined.end(), first.points.begin() + 1, first.points.end());
          first.points = std::move(joined);
          first.startTangent = removed.startTangent;
        }
      }
    }
    return true;
  }

 private:
  static std::vector<PointD> Simplify(const std::vector<PointD>& points) {
    std::vector<PointD> out;
    out.reserve(points.size());
    for (const PointD& p : points) {
      if (!out.empty() && p == out.back()) continue;
      while (out.size() >= 2) {
        const PointD& a = out[out.size() - 2];
        const PointD& b = out.back();
        const double ux = b.x - a.x, uy = b.y - a.y, vx = p.x - b.x, vy = p.y - b.y;
        if (ux * vy - uy * vx == 0.0 && ux * vx + uy * vy >= 0.0) {
          out.pop_back();
        } else {
          break;
        }
      }
      out.push_back(p);
    }
    return out;
  }

  // The point at arc length u; *segment receives the segment index (at least 1).
  static PointD PointAt(const std::vector<PointD>& pts, const std::vector<double>& lengths, double u, size_t* segment) {
    size_t k = pts.size() - 1;
    for (size_t j = 1; j < pts.size(); ++j) {
      if (lengths[j] > u) {
        k = j;
        break;
      }
    }
    *segment = k;
    const double span = lengths[k] - lengths[k - 1];
    const double f = std::clamp(u - lengths[k - 1], 0.0, span) / span;
    return {pts[k - 1].x + (pts[k].x - pts[k - 1].x) * f, pts[k - 1].y + (pts[k].y - pts[k - 1].y) * f};
  }

  ShapeRaster& raster_;
  std::vector<double> pattern_;
  double sum_;
  double offset_;
  int64_t counter_ = 0;
};

void DashStroke(const GraphicNode& node, int64_t time, ShapeRaster& raster) {
  const auto& curves = node.stroke.dashPattern;
  if (static_cast<int64_t>(curves.size()) > kDashWorkLimit) {
    raster.dashOverflow = true;
    return;
  }
  std::vector<double> pattern;
  double sum = 0.0;
  for (const auto& curve : curves) {
    const double v = curve.Evaluate(time);
    if (!std::isfinite(v) || v < 0.0) return;
    pattern.push_back(v);
    sum += v;
  }
  if (pattern.size() % 2 == 1) {
    const std::vector<double> once = pattern;
    pattern.insert(pattern.end(), once.begin(), once.end());
    sum *= 2.0;
  }
  if (!std::isfinite(sum) || sum <= 0.0) return;

  std::vector<Outline> outlines;
  if (raster.kind == 2) {
    outlines.push_back(RectangleOutline(raster.halfWidth, raster.halfHeight, raster.cornerRadius));
  } else if (raster.kind == 3) {
    outlines.push_back(EllipseOutline(raster.halfWidth, raster.halfHeight));
  } else if (raster.kind == 4) {
    for (const PathContour& c : raster.contours) outlines.push_back({c.points, c.closed});
  } else {
    return;
  }
  if (raster.reversed && raster.kind != 4) {
    for (Outline& o : outlines) {
      if (o.points.size() > 3) std::reverse(o.points.begin() + 1, o.points.end() - 1);
    }
  }
  raster.dashed = true;
  Dasher dasher(raster, std::move(pattern), sum, node.stroke.dashOffset.Evaluate(time));
  for (const Outline& o : outlines) {
    if (!dasher.Dash(o)) {
      raster.dashOverflow = true;
      return;
    }
  }
}

}  // namespace

std::vector<PointD> FlattenPath(const mt::project::GraphicPathContour& contour, int64_t time) {
  std::vector<PointD> points;
  points.reserve(1 + contour.segments.size() * 16);
  PointD previous{contour.startX.Evaluate(time), contour.startY.Evaluate(time)};
  points.push_back(previous);
  for (const auto& segment : contour.segments) {
    const PointD c1{segment.control1X.Evaluate(time), segment.control1Y.Evaluate(time)};
    const PointD c2{segment.control2X.Evaluate(time), segment.control2Y.Evaluate(time)};
    const PointD end{segment.endX.Evaluate(time), segment.endY.Evaluate(time)};
    for (int i = 1; i < 16; ++i) points.push_back(Cubic(previous, c1, c2, end, i / 16.0));
    points.push_back(end);
    previous = end;
  }
  if (contour.closed && points.size() >= 2) {
    const PointD& first = points.front();
    const PointD& last = points.back();
    if (std::fabs(last.x - first.x) <= 1e-9 && std::fabs(last.y - first.y) <= 1e-9) {
      points.back() = first;
    } else {
      points.push_back(first);
    }
  }
  return points;
}

std::vector<PointD> FlattenPathPoints(const GraphicNode& path, int64_t time) {
  std::vector<PointD> points;
  for (const auto& contour : path.path.contours) {
    const std::vector<PointD> flat = FlattenPath(contour, time);
    points.insert(points.end(), flat.begin(), flat.end());
  }
  return points;
}

ShapeBox ShapePixelBounds(const GraphicNode& node, int64_t time, const Affine& transform, int32_t outputWidth,
                          int32_t outputHeight) {
  std::vector<PointD> points;
  if (node.kind == GraphicNodeKind::Path) {
    points = FlattenPathPoints(node, time);
  } else {
    const double hw = AtLeast(node.shape.width.Evaluate(time) * 0.5, 0.0);
    const double hh = AtLeast(node.shape.height.Evaluate(time) * 0.5, 0.0);
    points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  }
  if (points.empty()) return {};
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const PointD& p : points) {
    const PointD q = Apply(transform, p);
    minX = std::fmin(minX, q.x);
    maxX = std::fmax(maxX, q.x);
    minY = std::fmin(minY, q.y);
    maxY = std::fmax(maxY, q.y);
  }
  const double scale = std::max(std::hypot(transform.a, transform.b), std::hypot(transform.c, transform.d));
  double h = node.stroke.enabled ? AtLeast(node.stroke.width.Evaluate(time), 0.0) * 0.5 : 0.0;
  if (node.kind == GraphicNodeKind::Path && node.stroke.join == mt::project::GraphicStrokeJoin::Miter) {
    h *= AtLeast(node.stroke.miterLimit.Evaluate(time), 1.0);
  }
  double extent = scale * h;
  for (const auto& filter : node.filters) {
    if (!filter.enabled) continue;
    double shadow = 0.0;
    if (filter.kind == mt::project::GraphicFilterKind::DropShadow) {
      shadow = std::hypot(filter.offsetX.Evaluate(time), filter.offsetY.Evaluate(time));
    }
    extent = std::fmax(extent, scale * (AtLeast(filter.radius.Evaluate(time), 0.0) + shadow));
  }
  const double margin = std::fmin(2.0 * std::max(outputWidth, outputHeight), std::isnan(extent) ? 1.0 : extent + 1.0);
  const int32_t x0 = ClampedInt(std::floor(minX - margin), 0, outputWidth);
  const int32_t x1 = ClampedInt(std::ceil(maxX + margin), 0, outputWidth);
  const int32_t y0 = ClampedInt(std::floor(minY - margin), 0, outputHeight);
  const int32_t y1 = ClampedInt(std::ceil(maxY + margin), 0, outputHeight);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

ShapeRaster ResolveShape(const GraphicNode& node, int64_t time, const Affine& transform, const ShapeBox& box) {
  ShapeRaster r;
  r.kind = node.kind == GraphicNodeKind::Video ? 2 : static_cast<int32_t>(node.kind);
  r.transform = transform;
  r.boxX = box.x;
  r.boxY = box.y;
  r.boxWidth = box.width;
  r.boxHeight = box.height;
  r.halfWidth = AtLeast(node.shape.width.Evaluate(time) * 0.5, 0.0);
  r.halfHeight = AtLeast(node.shape.height.Evaluate(time) * 0.5, 0.0);
  r.cornerRadius = AtLeast(node.shape.cornerRadius.Evaluate(time), 0.0);
  r.strokeWidth = node.stroke.enabled ? AtLeast(node.stroke.width.Evaluate(time), 0.0) : 0.0;
  r.miterLimit = AtLeast(node.stroke.miterLimit.Evaluate(time), 1.0);
  r.join = node.stroke.join;
  r.cap = node.stroke.cap;
  r.nonzeroFill = node.path.nonzeroFill;
  r.reversed = node.shape.reversed;
  if (node.kind == GraphicNodeKind::Path) {
    for (const auto& contour : node.path.contours) r.contours.push_back({FlattenPath(contour, time), contour.closed});
  }
  r.fill = ResolvePaint(node.fill, time);
  if (r.strokeWidth > 0.0) r.stroke = ResolvePaint(node.stroke.paint, time);
  if (node.kind == GraphicNodeKind::Rectangle || node.kind == GraphicNodeKind::Ellipse) {
    const double px = node.transform.positionX.Evaluate(time);
    const double py = node.transform.positionY.Evaluate(time);
    for (ResolvedPaint* paint : {&r.fill, &r.stroke}) {
      if (!paint->localCoordinates) continue;
      paint->startX -= px;
      paint->startY -= py;
      paint->endX -= px;
      paint->endY -= py;
    }
  }
  if (!node.stroke.dashPattern.empty() && r.strokeWidth > 0.0) DashStroke(node, time, r);
  return r;
}

void NormalizeShapeRaster(ShapeRaster& raster) {
  constexpr double kGrid = 1048576.0;  // 2^20
  raster.transform.tx = std::round((raster.transform.tx - raster.boxX) * kGrid) / kGrid;
  raster.transform.ty = std::round((raster.transform.ty - raster.boxY) * kGrid) / kGrid;
  raster.boxX = 0;
  raster.boxY = 0;
}

}  // namespace mt::gfx
