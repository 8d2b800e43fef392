#include "gfx/raster/ShapeCoverage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/raster/Canvas.h"
#include "gfx/raster/ShapeDrawList.h"

namespace mt::gfx {
namespace {

namespace raster = zk::ui::raster;

std::atomic<bool> gCoverageThreadsEnabled{true};

constexpr int kBandRows = 64;
constexpr int64_t kThreadedPixels = 131072;
// Largest distance a flattened arc strays from the true one, in pixels.
constexpr double kArcTolerance = 0.02;

PointD Apply(const Affine& m, PointD p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// Points per quarter turn so that an arc of `pixelRadius` strays at most the tolerance.
int QuarterSteps(double pixelRadius) {
  if (!(pixelRadius > kArcTolerance)) return 1;
  const double step = std::acos(std::max(-1.0, 1.0 - kArcTolerance / pixelRadius));
  const double n = std::ceil((std::numbers::pi / 2.0) / std::max(step, 1e-4));
  return static_cast<int>(std::clamp(n, 1.0, 1024.0));
}

class OutlineBuilder {
 public:
  explicit OutlineBuilder(const Affine& m) : m_(m), scale_(std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d))) {}

  // A closed polygon from shape points; `orient` makes its pixel-space area positive.
  void Polygon(const std::vector<PointD>& shapePoints, bool orient = false, bool reverse = false) {
    if (shapePoints.size() < 3) return;
    std::vector<zk::Point> pts;
    pts.reserve(shapePoints.size());
    double area = 0.0;
    PointD previous = Apply(m_, shapePoints.back());
    for (const PointD& p : shapePoints) {
      const PointD q = Apply(m_, p);
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
      area += previous.x * q.y - q.x * previous.y;
      previous = q;
      pts.push_back({static_cast<float>(q.x), static_cast<float>(q.y)});
    }
    if ((orient && area < 0.0) != reverse) std::reverse(pts.begin(), pts.end());
    path_.AddPolygon(pts.data(), pts.size(), true);
    any_ = true;
  }

  // A rounded box about the origin (radius limited to the half sizes).
  void RoundedBox(double hw, double hh, double radius, bool reverse) {
    if (!(hw > 0.0) || !(hh > 0.0)) return;
    const double r = std::clamp(radius, 0.0, std::min(hw, hh));
    std::vector<PointD> pts;
    if (r <= 0.0) {
      pts = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    } else {
      const int steps = QuarterSteps(r * scale_);
      const PointD centres[4] = {{hw - r, hh - r}, {r - hw, hh - r}, {r - hw, r - hh}, {hw - r, r - hh}};
      for (int q = 0; q < 4; ++q) {
        for (int j = 0; j <= steps; ++j) {
          const double theta = (static_cast<double>(j) / steps + q) * std::numbers::pi / 2.0;
          pts.push_back({centres[q].x + r * std::cos(theta), centres[q].y + r * std::sin(theta)});
        }
      }
    }
    Polygon(pts, true, reverse);
  }

  void Ellipse(double hw, double hh, bool reverse) {
    if (!(hw > 0.0) || !(hh > 0.0)) return;
    const int steps = QuarterSteps(std::max(hw, hh) * scale_) * 4;
    std::vector<PointD> pts;
    pts.reserve(static_cast<size_t>(steps));
    for (int k = 0; k < steps; ++k) {
      const double a = 2.0 * std::numbers::pi * k / steps;
      pts.push_back({hw * std::cos(a), hh * std::sin(a)});
    }
    Polygon(pts, true, reverse);
  }

  void Part(const StrokePart& part) {
    switch (part.kind) {
      case StrokePartKind::Strip: {
        if (part.length <= 1e-7) return;
        const PointD n{-part.c.y * part.halfWidth, part.c.x * part.halfWidth};
        const PointD s{part.a.x - part.c.x * part.startExtension, part.a.y - part.c.y * part.startExtension};
        const double reach = part.length + part.endExtension;
        const PointD e{part.a.x + part.c.x * reach, part.a.y + part.c.y * reach};
        Polygon({{s.x + n.x, s.y + n.y}, {e.x + n.x, e.y + n.y}, {e.x - n.x, e.y - n.y}, {s.x - n.x, s.y - n.y}}, true);
        return;
      }
      case StrokePartKind::Triangle:
        if (!part.degenerate) Polygon({part.a, part.b, part.c}, true);
        return;
      case StrokePartKind::Circle: {
        if (!(part.halfWidth > 0.0)) return;
        const int steps = QuarterSteps(part.halfWidth * scale_) * 4;
        std::vector<PointD> pts;
        for (int k = 0; k < steps; ++k) {
          const double a = 2.0 * std::numbers::pi * k / steps;
          pts.push_back({part.a.x + part.halfWidth * std::cos(a), part.a.y + part.halfWidth * std::sin(a)});
        }
        Polygon(pts, true);
        return;
      }
    }
  }

  const raster::Path& Path() const { return path_; }
  bool Any() const { return any_; }

 private:
  Affine m_;
  double scale_;
  raster::Path path_;
  bool any_ = false;
};

bool PaintsSomething(const ResolvedPaint& paint) {
  return paint.kind == 2 || paint.kind == 3 || (paint.kind == 1 && paint.colour.a > 0.0f);
}

// Coverage of `path` over rows [y0, y1) into `mask` (one byte per pixel of the box).
void CoverBand(const raster::Path& path, raster::FillRule rule, int width, int y0, int y1, uint8_t* mask) {
  const int rows = y1 - y0;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * rows, 0u);
  raster::Canvas canvas(pixels.data(), width, rows, static_cast<size_t>(width));
  zk::Matrix3x2 shift;
  shift.m32 = static_cast<float>(-y0);
  canvas.SetTransform(shift);
  canvas.FillPath(path, rule, zk::Color{1.0f, 1.0f, 1.0f, 1.0f});
  for (size_t i = 0; i < pixels.size(); ++i) mask[i] = static_cast<uint8_t>(pixels[i] >> 24);
}

// Stroke parts overlap one another (caps over segments, discs over joins), and the
// accumulated area of overlapping outlines over-covers the pixels their shared edges cross.
// Their coverage is therefore measured on a grid four times finer and averaged, which
// leaves that excess to the finer pixels along the edge (at most an eighth of a pixel).
constexpr int kPartScale = 4;

void CoverBandFine(const raster::Path& path, int width, int y0, int y1, uint8_t* mask) {
  const int fineWidth = width * kPartScale;
  const int fineRows = (y1 - y0) * kPartScale;
  std::vector<uint8_t> fine(static_cast<size_t>(fineWidth) * fineRows, 0);
  CoverBand(path, raster::FillRule::NonZero, fineWidth, y0 * kPartScale, y1 * kPartScale, fine.data());
  for (int y = 0; y < y1 - y0; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int j = 0; j < kPartScale; ++j) {
        const uint8_t* row = fine.data() + static_cast<size_t>(y * kPartScale + j) * fineWidth + x * kPartScale;
        for (int i = 0; i < kPartScale; ++i) sum += row[i];
      }
      mask[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((sum + kPartScale * kPartScale / 2) / (kPartScale * kPartScale));
    }
  }
}

uint8_t ToByte(double v) {
  return static_cast<uint8_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
}

}  // namespace

void SetGraphicCoverageThreadsEnabledForTesting(bool enabled) {
  gCoverageThreadsEnabled.store(enabled);
}
bool GraphicCoverageThreadsEnabled() {
  return gCoverageThreadsEnabled.load();
}

std::vector<uint8_t> RasterizeShape(const ShapeRaster& shape) {
  const int width = std::max(shape.boxWidth, 0);
  const int height = std::max(shape.boxHeight, 0);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4, 0);
  if (out.empty()) return out;
  Affine m = shape.transform;
  m.tx -= shape.boxX;
  m.ty -= shape.boxY;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return out;
  if (shape.kind < 2 || shape.kind > 4) return out;

  OutlineBuilder fill(m);
  if (PaintsSomething(shape.fill)) {
    if (shape.kind == 2) {
      fill.RoundedBox(shape.halfWidth, shape.halfHeight, shape.cornerRadius, false);
    } else if (shape.kind == 3) {
      fill.Ellipse(shape.halfWidth, shape.halfHeight, false);
    } else {
      for (const PathContour& c : shape.contours) {
        std::vector<PointD> pts = c.points;
        if (pts.size() >= 2 && pts.back() == pts.front()) pts.pop_back();
        fill.Polygon(pts);
      }
    }
  }
  const double h = shape.strokeWidth / 2.0;
  const bool strokeParts = shape.dashed || shape.kind == 4;
  Affine fineM = m;
  if (strokeParts) {
    for (double* v : {&fineM.a, &fineM.b, &fineM.c, &fineM.d, &fineM.tx, &fineM.ty}) *v *= kPartScale;
  }
  OutlineBuilder stroke(fineM);
  if (shape.strokeWidth > 0.0 && PaintsSomething(shape.stroke)) {
    if (!shape.dashed && shape.kind == 2) {
      stroke.RoundedBox(shape.halfWidth + h, shape.halfHeight + h,
                        std::min(shape.cornerRadius, std::min(shape.halfWidth, shape.halfHeight)) + h, false);
      stroke.RoundedBox(shape.halfWidth - h, shape.halfHeight - h,
                        std::min(shape.cornerRadius, std::min(shape.halfWidth, shape.halfHeight)) - h, true);
    } else if (!shape.dashed && shape.kind == 3) {
      const double mn = std::min(shape.halfWidth, shape.halfHeight);
      if (mn > 0.0) {
        stroke.Ellipse(shape.halfWidth * (1.0 + h / mn), shape.halfHeight * (1.0 + h / mn), false);
        if (h < mn) stroke.Ellipse(shape.halfWidth * (1.0 - h / mn), shape.halfHeight * (1.0 - h / mn), true);
      }
    } else {
      for (const StrokePart& part : ExpandStroke(shape)) stroke.Part(part);
    }
  }
  if (!fill.Any() && !stroke.Any()) return out;

  const bool uniform = PaintIsUniform(shape.fill) && PaintIsUniform(shape.stroke);
  const auto inverse = mt::project::InvertAffine(m);
  const raster::FillRule fillRule =
      shape.kind == 4 && !shape.nonzeroFill ? raster::FillRule::EvenOdd : raster::FillRule::NonZero;
  const int bands = (height + kBandRows - 1) / kBandRows;

  const auto drawBand = [&](int band) {
    const int y0 = band * kBandRows;
    const int y1 = std::min(height, y0 + kBandRows);
    const size_t count = static_cast<size_t>(width) * (y1 - y0);
    std::vector<uint8_t> fillMask(count, 0);
    std::vector<uint8_t> strokeMask(count, 0);
    if (fill.Any()) CoverBand(fill.Path(), fillRule, width, y0, y1, fillMask.data());
    if (stroke.Any()) {
      if (strokeParts) {
        CoverBandFine(stroke.Path(), width, y0, y1, strokeMask.data());
      } else {
        CoverBand(stroke.Path(), raster::FillRule::NonZero, width, y0, y1, strokeMask.data());
      }
    }
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y - y0) * width + x;
        const double cf = fillMask[i] / 255.0;
        const double cs = strokeMask[i] / 255.0;
        if (cf <= 0.0 && cs <= 0.0) continue;
        zk::Color f = shape.fill.colour;
        zk::Color s = shape.stroke.colour;
        if (!uniform && inverse) {
          const PointD p = Apply(*inverse, {x + 0.5, y + 0.5});
          if (!PaintIsUniform(shape.fill)) f = PaintColor(shape.fill, p.x, p.y, shape.halfWidth, shape.halfHeight);
          if (!PaintIsUniform(shape.stroke)) {
            s = PaintColor(shape.stroke, p.x, p.y, shape.halfWidth, shape.halfHeight);
          }
        }
        if (shape.fill.kind == 0) f = {};
        if (shape.stroke.kind == 0) s = {};
        const double fa = std::clamp(static_cast<double>(f.a), 0.0, 1.0) * cf;
        const double sa = std::clamp(static_cast<double>(s.a), 0.0, 1.0) * cs;
        const double a = sa + fa * (1.0 - sa);
        const auto channel = [&](float sc, float fc) {
          return std::clamp(static_cast<double>(sc), 0.0, 1.0) * sa +
                 std::clamp(static_cast<double>(fc), 0.0, 1.0) * fa * (1.0 - sa);
        };
        uint8_t* px = out.data() + (static_cast<size_t>(y) * width + x) * 4;
        px[0] = ToByte(std::min(channel(s.b, f.b), a));
        px[1] = ToByte(std::min(channel(s.g, f.g), a));
        px[2] = ToByte(std::min(channel(s.r, f.r), a));
        px[3] = ToByte(a);
      }
    }
  };

  const bool threaded = gCoverageThreadsEnabled.load() && static_cast<int64_t>(width) * height >= kThreadedPixels;
  if (threaded && bands > 1) {
    zk::platform::WorkerPool::Interactive().ForRange(static_cast<size_t>(bands), 1, [&](size_t begin, size_t end) {
      for (size_t b = begin; b < end; ++b) drawBand(static_cast<int>(b));
    });
  } else {
    for (int b = 0; b < bands; ++b) drawBand(b);
  }
  return out;
}

bool PointInPathStroke(const std::vector<PointD>& points, bool closed, mt::project::GraphicStrokeJoin join,
                       mt::project::GraphicStrokeCap cap, double h, double miterLimit, double x, double y) {
  bool inside = false;
  VisitPathStroke(points, closed, join, cap, h, miterLimit, [&](const StrokePart& part) {
    if (!inside && part.Contains({x, y})) inside = true;
  });
  return inside;
}

}  // namespace mt::gfx
