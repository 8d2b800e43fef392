#include "gfx/raster/GraphicShapeGpu.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#include "framework/ui/render/device/GpuWrites.h"

namespace mt::gfx {
namespace {

constexpr uint64_t kMaxListings = 4194304;
constexpr uint64_t kMaxWords = 16777216;
constexpr size_t kPoolPlates = 64;
constexpr size_t kDrawsPerCommit = 200;

uint32_t Bits(double v) {
  return std::bit_cast<uint32_t>(static_cast<float>(v));
}
float Word(const std::vector<uint32_t>& words, uint32_t i) {
  return std::bit_cast<float>(words[i]);
}

// An index clamped to [0, count - 1] in double before it becomes an integer.
uint32_t ClampedIndex(double v, uint32_t count) {
  const double t = std::trunc(v);
  if (!(t >= 0.0)) return 0;
  if (t > static_cast<double>(count - 1)) return count - 1;
  return static_cast<uint32_t>(t);
}

uint32_t PaintKind(int32_t kind) {
  return kind >= 1 && kind <= 3 ? static_cast<uint32_t>(kind) : 0u;
}

bool FillPaint(const ResolvedPaint& paint, uint32_t kind, float colour[4], float gradient[4], float* radius,
               uint32_t* stopCount, float stops[kShapeMaxStops], float stopColors[kShapeMaxStops][4]) {
  colour[0] = paint.colour.r;
  colour[1] = paint.colour.g;
  colour[2] = paint.colour.b;
  colour[3] = paint.colour.a;
  gradient[0] = static_cast<float>(paint.startX);
  gradient[1] = static_cast<float>(paint.startY);
  gradient[2] = static_cast<float>(paint.endX);
  gradient[3] = static_cast<float>(paint.endY);
  *radius = static_cast<float>(std::hypot(paint.endX - paint.startX, paint.endY - paint.startY));
  *stopCount = 0;
  if (kind < 2 || paint.stopOffsets.empty()) return true;
  const size_t n = std::min(paint.stopOffsets.size(), paint.stopColors.size());
  if (n < 1 || n > kShapeMaxStops) return false;
  *stopCount = static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    stops[i] = static_cast<float>(paint.stopOffsets[i]);
    stopColors[i][0] = paint.stopColors[i].r;
    stopColors[i][1] = paint.stopColors[i].g;
    stopColors[i][2] = paint.stopColors[i].b;
    stopColors[i][3] = paint.stopColors[i].a;
  }
  return true;
}

struct Float2 {
  float x = 0;
  float y = 0;
};

void ReferencePaint(uint32_t kind, const float colour[4], const float gradient[4], uint32_t stopCount,
                    const float stops[kShapeMaxStops], const float stopColors[kShapeMaxStops][4], bool normalized,
                    float hw, float hh, Float2 p, float out[4]) {
  if (kind == 0) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return;
  }
  const auto copy = [out](const float c[4]) { std::copy(c, c + 4, out); };
  if (kind == 1) return copy(colour);
  if (normalized) {
    p.x = (p.x + hw) / std::max(2.0f * hw, 1.0f);
    p.y = (p.y + hh) / std::max(2.0f * hh, 1.0f);
  }
  const float dx = gradient[2] - gradient[0];
  const float dy = gradient[3] - gradient[1];
  const float ux = p.x - gradient[0];
  const float uy = p.y - gradient[1];
  float position = 0.0f;
  if (kind == 2) {
    const float m = dx * dx + dy * dy;
    if (m > 1e-7f) position = (ux * dx + uy * dy) / m;
  } else {
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len > 1e-7f) position = std::sqrt(ux * ux + uy * uy) / len;
  }
  position = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
  if (stopCount == 0) return copy(colour);
  if (position <= stops[0]) return copy(stopColors[0]);
  for (uint32_t i = 1; i < stopCount; ++i) {
    if (position <= stops[i]) {
      const float span = stops[i] - stops[i - 1];
      if (span <= 1e-7f) return copy(stopColors[i]);
      const float f = std::clamp((position - stops[i - 1]) / span, 0.0f, 1.0f);
      for (int c = 0; c < 4; ++c) out[c] = stopColors[i - 1][c] + (stopColors[i][c] - stopColors[i - 1][c]) * f;
      return;
    }
  }
  copy(stopColors[stopCount - 1]);
}

float ReferenceDistance(const ShapeConstants& s, Float2 p) {
  if (s.shapeKind == kShapeEllipse) {
    if (!(s.halfWidth > 0.0f) || !(s.halfHeight > 0.0f)) return 1.0f;
    const float x = p.x / s.halfWidth;
    const float y = p.y / s.halfHeight;
    return (std::sqrt(x * x + y * y) - 1.0f) * std::min(s.halfWidth, s.halfHeight);
  }
  const float r = s.shapeKind == kShapeRoundedRect ? s.cornerRadius : 0.0f;
  const float qx = std::fabs(p.x) - (s.halfWidth - r);
  const float qy = std::fabs(p.y) - (s.halfHeight - r);
  const float ox = std::max(qx, 0.0f);
  const float oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

bool InsideFill(const PackedShape& k, Float2 p) {
  const PathConstants& c = k.path;
  if (c.bandCount == 0) return false;
  const float bandF = std::floor((p.y - c.bandTop) * c.bandScale);
  if (!(bandF >= 0.0f) || bandF > static_cast<float>(c.bandCount - 1)) return false;
  const auto band = static_cast<uint32_t>(bandF);
  const uint32_t first = k.words[c.bandOffset + band * 2];
  const uint32_t count = k.words[c.bandOffset + band * 2 + 1];
  bool inside = false;
  int winding = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t e = c.edgeOffset + k.words[c.bandIndexOffset + first + i] * 4;
    const Float2 a{Word(k.words, e), Word(k.words, e + 1)};
    const Float2 b{Word(k.words, e + 2), Word(k.words, e + 3)};
    if ((a.y > p.y) != (b.y > p.y)) {
      float dy = b.y - a.y;
      if (dy == 0.0f) dy = 0.0000001f;
      const float x = (b.x - a.x) * (p.y - a.y) / dy + a.x;
      if (p.x < x) {
        inside = !inside;
        winding += b.y > a.y ? 1 : -1;
      }
    }
  }
  return c.nonzeroFill != 0 ? winding != 0 : inside;
}

bool PartContains(const PackedShape& k, uint32_t part, Float2 p) {
  const uint32_t w = k.path.partOffset + part * 12;
  const Float2 a{Word(k.words, w), Word(k.words, w + 1)};
  const Float2 b{Word(k.words, w + 2), Word(k.words, w + 3)};
  const Float2 c{Word(k.words, w + 4), Word(k.words, w + 5)};
  const float halfWidth = Word(k.words, w + 6);
  const float length = Word(k.words, w + 7);
  const float startExtension = Word(k.words, w + 8);
  const float endExtension = Word(k.words, w + 9);
  switch (k.words[w + 10]) {
    case 0: {
      const Float2 r{p.x - a.x, p.y - a.y};
      const float along = r.x * c.x + r.y * c.y;
      return length > 0.0000001f && along >= -startExtension && along <= length + endExtension &&
             std::fabs(c.x * r.y - c.y * r.x) <= halfWidth;
    }
    case 1: {
      const auto cross = [](Float2 u, Float2 v) { return u.x * v.y - u.y * v.x; };
      const float d1 = cross({b.x - a.x, b.y - a.y}, {p.x - a.x, p.y - a.y});
      const float d2 = cross({c.x - b.x, c.y - b.y}, {p.x - b.x, p.y - b.y});
      const float d3 = cross({a.x - c.x, a.y - c.y}, {p.x - c.x, p.y - c.y});
      const float hi = std::max({d1, d2, d3});
      const float lo = std::min({d1, d2, d3});
      return !(lo < -0.0000001f && hi > 0.0000001f);
    }
    default: {
      const float dx = p.x - a.x, dy = p.y - a.y;
      return std::sqrt(dx * dx + dy * dy) <= halfWidth;
    }
  }
}

bool InsideStroke(const PackedShape& k, Float2 p) {
  const PathConstants& c = k.path;
  for (uint32_t i = 0; i < c.globalPartCount; ++i) {
    if (PartContains(k, i, p)) return true;
  }
  if (c.gridSide == 0) return false;
  const float cx = (p.x - c.gridOrigin[0]) * c.gridScale[0];
  const float cy = (p.y - c.gridOrigin[1]) * c.gridScale[1];
  const auto side = static_cast<float>(c.gridSide);
  if (!(cx >= 0.0f) || !(cy >= 0.0f) || cx > side || cy > side) return false;
  const uint32_t ix = std::min(static_cast<uint32_t>(cx), c.gridSide - 1);
  const uint32_t iy = std::min(static_cast<uint32_t>(cy), c.gridSide - 1);
  const uint32_t cell = c.cellOffset + (iy * c.gridSide + ix) * 2;
  const uint32_t first = k.words[cell];
  const uint32_t count = k.words[cell + 1];
  for (uint32_t i = 0; i < count; ++i) {
    if (PartContains(k, k.words[c.cellIndexOffset + first + i], p)) return true;
  }
  return false;
}

struct Plate {
  std::shared_ptr<zk::ui::Texture> texture;
  int32_t width = 0;
  int32_t height = 0;
};

struct PlatePool {
  std::mutex mutex;
  std::vector<std::shared_ptr<Plate>> free;
};

uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

bool PackShape(const GpuShapeDraw& draw, PackedShape& k) {
  k = PackedShape{};
  if (draw.width < 1 || draw.width > kShapeMaxPlateSide || draw.height < 1 || draw.height > kShapeMaxPlateSide) {
    return false;
  }
  const Affine& m = draw.transform;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  k.width = draw.width;
  k.height = draw.height;
  ShapeConstants& s = k.shape;
  s.plateSize[0] = static_cast<float>(draw.width);
  s.plateSize[1] = static_cast<float>(draw.height);
  const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  s.inverseRow0[0] = static_cast<float>(ia);
  s.inverseRow0[1] = static_cast<float>(ic);
  s.inverseRow0[2] = static_cast<float>(-(ia * m.tx + ic * m.ty));
  s.inverseRow1[0] = static_cast<float>(ib);
  s.inverseRow1[1] = static_cast<float>(id);
  s.inverseRow1[2] = static_cast<float>(-(ib * m.tx + id * m.ty));
  const bool path = draw.kind == 4;
  double radius = std::min({draw.cornerRadius, draw.halfWidth, draw.halfHeight});
  if (!(radius > 0.0)) radius = 0.0;
  s.shapeKind = draw.kind == 3 ? kShapeEllipse : path ? kShapePath : radius > 0.0 ? kShapeRoundedRect : kShapeRect;
  s.halfWidth = static_cast<float>(draw.halfWidth);
  s.halfHeight = static_cast<float>(draw.halfHeight);
  s.cornerRadius = static_cast<float>(radius);
  s.fillKind = PaintKind(draw.fill.kind);
  s.strokeKind = PaintKind(draw.stroke.kind);
  s.strokeWidth = s.strokeKind != 0 && draw.strokeWidth > 0.0 ? static_cast<float>(draw.strokeWidth) : 0.0f;
  if (s.strokeWidth == 0.0f) s.strokeKind = 0;
  if (!FillPaint(draw.fill, s.fillKind, s.fillColor, s.fillGradient, &s.fillRadialRadius, &s.fillStopCount, s.fillStops,
                 s.fillStopColors) ||
      !FillPaint(draw.stroke, s.strokeKind, s.strokeColor, s.strokeGradient, &s.strokeRadialRadius, &s.strokeStopCount,
                 s.strokeStops, s.strokeStopColors)) {
    return false;
  }
  s.normalizedPaints = (draw.fill.localCoordinates ? 0u : 1u) | (draw.stroke.localCoordinates ? 0u : 2u);
  PathConstants& c = k.path;
  c.nonzeroFill = draw.nonzeroFill ? 1 : 0;

  struct Edge {
    double x0, y0, x1, y1;
  };
  std::vector<Edge> edges;
  if (path && s.fillKind != 0) {
    for (const auto& contour : draw.contours) {
      const auto& pts = contour.points;
      if (pts.size() < 3) continue;
      for (size_t i = 0; i < pts.size(); ++i) {
        const PointD& p = pts[i];
        const PointD& q = pts[i == 0 ? pts.size() - 1 : i - 1];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) return false;
        edges.push_back({p.x, p.y, q.x, q.y});
      }
    }
  }
  std::vector<std::vector<uint32_t>> bands;
  uint64_t bandListings = 0;
  {
    double minY = INFINITY, maxY = -INFINITY;
    size_t sloped = 0;
    for (const Edge& e : edges) {
      if (e.y0 == e.y1) continue;
      ++sloped;
      minY = std::min({minY, e.y0, e.y1});
      maxY = std::max({maxY, e.y0, e.y1});
    }
    if (sloped > 0 && maxY > minY) {
      const double pad = (maxY - minY) * 0.001 + 0.0001;
      c.bandTop = static_cast<float>(minY - pad);
      c.bandCount = static_cast<uint32_t>(std::min<size_t>(sloped, 1024));
      const double scale = c.bandCount / (maxY + pad - static_cast<double>(c.bandTop));
      if (!std::isfinite(scale) || scale <= 0.0) return false;
      c.bandScale = static_cast<float>(scale);
      bands.resize(c.bandCount);
      for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        if (e.y0 == e.y1) continue;
        const uint32_t b0 = ClampedIndex(scale * (std::min(e.y0, e.y1) - c.bandTop) - 0.01, c.bandCount);
        const uint32_t b1 = ClampedIndex(scale * (std::max(e.y0, e.y1) - c.bandTop) + 0.01, c.bandCount);
        for (uint32_t b = b0; b <= b1; ++b) {
          if (++bandListings > kMaxListings) return false;
          bands[b].push_back(static_cast<uint32_t>(i));
        }
      }
    }
  }

  std::vector<const StrokePart*> globals;
  std::vector<const StrokePart*> boxed;
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  if (s.strokeKind != 0 && s.strokeWidth > 0.0f && draw.hasStrokeParts && !draw.strokeParts.empty()) {
    for (const StrokePart& part : draw.strokeParts) {
      for (double v : {part.a.x, part.a.y, part.b.x, part.b.y, part.c.x, part.c.y, part.halfWidth, part.length,
                       part.startExtension, part.endExtension}) {
        if (!std::isfinite(v)) return false;
      }
      if (part.degenerate) {
        globals.push_back(&part);
        continue;
      }
      const double grow = part.halfWidth + std::max(part.startExtension, part.endExtension) + 0.00001;
      Box box{part.a.x, part.a.y, part.a.x, part.a.y};
      const auto add = [&box](PointD p) {
        box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
      };
      if (part.kind == StrokePartKind::Strip) add(part.b);
      if (part.kind == StrokePartKind::Triangle) {
        add(part.b);
        add(part.c);
      }
      boxes.push_back({box.x0 - grow, box.y0 - grow, box.x1 + grow, box.y1 + grow});
      boxed.push_back(&part);
    }
  }
  std::vector<std::vector<uint32_t>> cells;
  uint64_t cellListings = 0;
  if (!boxed.empty()) {
    c.gridSide =
        static_cast<uint32_t>(std::clamp(std::trunc(2.0 * std::sqrt(static_cast<double>(boxed.size()))), 1.0, 64.0));
    Box all = boxes[0];
    for (const Box& b : boxes) {
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    const double padX = (all.x1 - all.x0) * 0.001 + 0.0001;
    const double padY = (all.y1 - all.y0) * 0.001 + 0.0001;
    c.gridOrigin[0] = static_cast<float>(all.x0 - padX);
    c.gridOrigin[1] = static_cast<float>(all.y0 - padY);
    const double sx = c.gridSide / (all.x1 + padX - static_cast<double>(c.gridOrigin[0]));
    const double sy = c.gridSide / (all.y1 + padY - static_cast<double>(c.gridOrigin[1]));
    if (!std::isfinite(sx) || sx <= 0.0 || !std::isfinite(sy) || sy <= 0.0) return false;
    c.gridScale[0] = static_cast<float>(sx);
    c.gridScale[1] = static_cast<float>(sy);
    cells.resize(static_cast<size_t>(c.gridSide) * c.gridSide);
    for (size_t i = 0; i < boxed.size(); ++i) {
      const Box& b = boxes[i];
      const uint32_t x0 = ClampedIndex(sx * (b.x0 - c.gridOrigin[0]) - 0.01, c.gridSide);
      const uint32_t x1 = ClampedIndex(sx * (b.x1 - c.gridOrigin[0]) + 0.01, c.gridSide);
      const uint32_t y0 = ClampedIndex(sy * (b.y0 - c.gridOrigin[1]) - 0.01, c.gridSide);
      const uint32_t y1 = ClampedIndex(sy * (b.y1 - c.gridOrigin[1]) + 0.01, c.gridSide);
      for (uint32_t y = y0; y <= y1; ++y) {
        for (uint32_t x = x0; x <= x1; ++x) {
          if (++cellListings > kMaxListings) return false;
          cells[static_cast<size_t>(y) * c.gridSide + x].push_back(static_cast<uint32_t>(globals.size() + i));
        }
      }
    }
  }
  const uint64_t partCount = globals.size() + boxed.size();
  const uint64_t total =
      edges.size() * 4 + bands.size() * 2 + bandListings + partCount * 12 + cells.size() * 2 + cellListings;
  if (total > kMaxWords) return false;
  auto& w = k.words;
  w.reserve(total);
  c.edgeOffset = 0;
  for (const Edge& e : edges) {
    for (double v : {e.x0, e.y0, e.x1, e.y1}) w.push_back(Bits(v));
  }
  c.bandOffset = static_cast<uint32_t>(w.size());
  uint32_t listed = 0;
  for (const auto& band : bands) {
    w.push_back(listed);
    w.push_back(static_cast<uint32_t>(band.size()));
    listed += static_cast<uint32_t>(band.size());
  }
  c.bandIndexOffset = static_cast<uint32_t>(w.size());
  for (const auto& band : bands) w.insert(w.end(), band.begin(), band.end());
  c.partOffset = static_cast<uint32_t>(w.size());
  const auto writePart = [&w](const StrokePart& p) {
    for (double v :
         {p.a.x, p.a.y, p.b.x, p.b.y, p.c.x, p.c.y, p.halfWidth, p.length, p.startExtension, p.endExtension}) {
      w.push_back(Bits(v));
    }
    w.push_back(static_cast<uint32_t>(p.kind));
    w.push_back(0);
  };
  for (const StrokePart* p : globals) writePart(*p);
  for (const StrokePart* p : boxed) writePart(*p);
  c.globalPartCount = static_cast<uint32_t>(globals.size());
  c.cellOffset = static_cast<uint32_t>(w.size());
  listed = 0;
  for (const auto& cell : cells) {
    w.push_back(listed);
    w.push_back(static_cast<uint32_t>(cell.size()));
    listed += static_cast<uint32_t>(cell.size());
  }
  c.cellIndexOffset = static_cast<uint32_t>(w.size());
  for (const auto& cell : cells) w.insert(w.end(), cell.begin(), cell.end());
  c.pathFlags = (c.bandCount != 0 ? kPathFillEdges : 0u) | (partCount != 0 ? kPathStrokeParts : 0u) |
                (draw.dashed ? kPathDashed : 0u);
  if (w.size() > 1024 && w.size() % 1024 != 0) w.resize((w.size() / 1024 + 1) * 1024, 0u);
  return true;
}

void ShadeShapePixel(const PackedShape& k, int32_t x, int32_t y, float out[4]) {
  const ShapeConstants& s = k.shape;
  const bool path = s.shapeKind == kShapePath;
  const bool fills = s.fillKind != 0 && (!path || (k.path.pathFlags & kPathFillEdges) != 0);
  const bool strokes = s.strokeKind != 0 && s.strokeWidth > 0.0f;
  const bool partStroke = path || (k.path.pathFlags & kPathDashed) != 0;
  float sum[4] = {0, 0, 0, 0};
  int count = 0;
  const float cx = std::floor(static_cast<float>(x)) + s.plateOrigin[0];
  const float cy = std::floor(static_cast<float>(y)) + s.plateOrigin[1];
  for (int sy = 0; sy < 2; ++sy) {
    for (int sx = 0; sx < 2; ++sx) {
      const float px = cx + (static_cast<float>(sx) + 0.5f) / 2.0f;
      const float py = cy + (static_cast<float>(sy) + 0.5f) / 2.0f;
      const Float2 p{s.inverseRow0[0] * px + s.inverseRow0[1] * py + s.inverseRow0[2],
                     s.inverseRow1[0] * px + s.inverseRow1[1] * py + s.inverseRow1[2]};
      bool fill = false;
      bool stroke = false;
      if (path) {
        fill = fills && InsideFill(k, p);
      } else {
        const float d = ReferenceDistance(s, p);
        fill = fills && d <= 0.0f;
        stroke = strokes && !partStroke && std::fabs(d) <= s.strokeWidth / 2.0f;
      }
      if (strokes && partStroke) stroke = (k.path.pathFlags & kPathStrokeParts) != 0 && InsideStroke(k, p);
      float colour[4] = {0, 0, 0, 0};
      if (fill) {
        ReferencePaint(s.fillKind, s.fillColor, s.fillGradient, s.fillStopCount, s.fillStops, s.fillStopColors,
                       (s.normalizedPaints & 1u) != 0, s.halfWidth, s.halfHeight, p, colour);
      }
      if (stroke) {
        float top[4];
        ReferencePaint(s.strokeKind, s.strokeColor, s.strokeGradient, s.strokeStopCount, s.strokeStops,
                       s.strokeStopColors, (s.normalizedPaints & 2u) != 0, s.halfWidth, s.halfHeight, p, top);
        const float alpha = top[3] + colour[3] * (1.0f - top[3]);
        if (alpha <= 0.000001f) {
          colour[0] = colour[1] = colour[2] = colour[3] = 0.0f;
        } else {
          for (int ch = 0; ch < 3; ++ch) {
            colour[ch] = (top[ch] * top[3] + colour[ch] * colour[3] * (1.0f - top[3])) / alpha;
          }
          colour[3] = alpha;
        }
      }
      if (colour[3] > 0.0f) {
        for (int ch = 0; ch < 4; ++ch) sum[ch] += colour[ch];
        ++count;
      }
    }
  }
  if (count == 0) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return;
  }
  const float n = static_cast<float>(count);
  const float alpha = std::clamp(sum[3] / n * n / 4.0f, 0.0f, 1.0f);
  out[0] = sum[0] / n * alpha;
  out[1] = sum[1] / n * alpha;
  out[2] = sum[2] / n * alpha;
  out[3] = alpha;
}

struct GraphicShapeGpu::Impl {
  struct Pending {
    std::shared_ptr<zk::ui::Texture> texture;
    std::shared_ptr<void> owner;
  };
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  std::shared_ptr<zk::ui::CommandQueue> queue;
  std::shared_ptr<zk::ui::CommandBuffer> open;
  std::shared_ptr<PlatePool> pool = std::make_shared<PlatePool>();
  uint64_t drawn = 0;
  std::vector<Pending> pending;

  void ResetDeviceObjects() {
    pending.clear();
    open.reset();
    queue.reset();
    pool = std::make_shared<PlatePool>();
  }

  bool EnsureDevice() {
    if (queue) return true;
    if (!device || device->Device() == nullptr) return false;
    queue = device->Device()->NewCommandQueue();
    if (!queue) return false;
    queue->SetLabel("Vedir Udedez graphic shape");
    return true;
  }

  std::shared_ptr<Plate> TakePlate(int32_t width, int32_t height) {
    {
      std::lock_guard<std::mutex> lock(pool->mutex);
      auto& free = pool->free;
      for (auto it = free.begin(); it != free.end(); ++it) {
        if ((*it)->width == width && (*it)->height == height) {
          std::shared_ptr<Plate> plate = *it;
          free.erase(it);
          return plate;
        }
      }
    }
    zk::ui::TextureDescriptor descriptor;
    descriptor.format = zk::ui::PixelFormat::Bgra8Unorm;
    descriptor.width = static_cast<uint32_t>(width);
    descriptor.height = static_cast<uint32_t>(height);
    descriptor.usage = zk::ui::kUsageShaderRead | zk::ui::kUsageRenderTarget;
    auto texture = device->Device()->NewTexture(descriptor);
    if (!texture) return nullptr;
    auto plate = std::make_shared<Plate>();
    plate->texture = std::move(texture);
    plate->width = width;
    plate->height = height;
    return plate;
  }

  bool Submit() {
    std::shared_ptr<zk::ui::CommandBuffer> buffer = std::move(open);
    open.reset();
    if (!buffer) {
      const bool nothing = pending.empty();
      pending.clear();
      return nothing;
    }
    bool ok = true;
    for (const Pending& p : pending) {
      ok = zk::ui::PublishMetalGpuWrite(p.texture.get(), buffer.get(), p.owner) && ok;
    }
    pending.clear();
    buffer->Commit();
    return ok;
  }
};

GraphicShapeGpu::GraphicShapeGpu() : impl_(std::make_unique<Impl>()) {}
GraphicShapeGpu::~GraphicShapeGpu() = default;

void GraphicShapeGpu::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  if (device == impl_->device) return;
  impl_->ResetDeviceObjects();
  impl_->device = std::move(device);
}

std::optional<GpuShapePlate> GraphicShapeGpu::Rasterize(const GpuShapeDraw& draw) {
  auto packed = std::make_shared<PackedShape>();
  if (!PackShape(draw, *packed)) return std::nullopt;
  Impl& d = *impl_;
  if (!d.EnsureDevice()) return std::nullopt;
  std::shared_ptr<Plate> plate = d.TakePlate(draw.width, draw.height);
  if (!plate) return std::nullopt;
  if (!d.open) {
    d.open = d.queue->NewCommandBuffer();
    if (!d.open) return std::nullopt;
  }
  std::shared_ptr<zk::ui::Texture> texture = plate->texture;
  zk::ui::CommandBuffer* buffer = d.open.get();
  d.open->EncodePass([packed, texture, buffer] {
    auto image = zk::ui::TextureImage::Make(texture->Descriptor());
    if (!image) return false;
    uint8_t* bytes = image->MutableLevel(0);
    const int32_t width = packed->width;
    const bool ran = buffer->Pool().ForRange(static_cast<size_t>(packed->height), 4, [&](size_t begin, size_t end) {
      for (size_t y = begin; y < end; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          float c[4];
          ShadeShapePixel(*packed, x, static_cast<int32_t>(y), c);
          uint8_t* px = bytes + (y * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
          px[0] = ToByte(c[2]);
          px[1] = ToByte(c[1]);
          px[2] = ToByte(c[0]);
          px[3] = ToByte(c[3]);
        }
      }
    });
    return ran && texture->Publish(std::move(image));
  });
  std::weak_ptr<PlatePool> pool = d.pool;
  std::shared_ptr<void> owner(plate.get(), [plate, pool](void*) mutable {
    if (auto live = pool.lock()) {
      std::lock_guard<std::mutex> lock(live->mutex);
      if (live->free.size() < kPoolPlates) live->free.push_back(std::move(plate));
    }
  });
  d.pending.push_back({texture, owner});
  ++d.drawn;
  if (d.pending.size() >= kDrawsPerCommit && !d.Submit()) return std::nullopt;
  return GpuShapePlate{texture.get(), owner, draw.width, draw.height};
}

bool GraphicShapeGpu::Flush() {
  if (impl_->pending.empty()) return true;
  if (!impl_->device) {
    impl_->pending.clear();
    impl_->open.reset();
    return false;
  }
  return impl_->Submit();
}

uint64_t GraphicShapeGpu::Stats() const {
  return impl_->drawn;
}
void GraphicShapeGpu::ResetStats() {
  impl_->drawn = 0;
}

size_t GraphicShapeGpu::PooledPlatesForTesting() const {
  std::lock_guard<std::mutex> lock(impl_->pool->mutex);
  return impl_->pool->free.size();
}

}  // namespace mt::gfx
