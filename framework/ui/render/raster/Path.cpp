#include "framework/ui/render/raster/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zk::ui::raster {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Cross(zk::Point a, zk::Point b) {
  return a.x * b.y - a.y * b.x;
}
float Length(zk::Point v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

float SignedArea(const std::vector<zk::Point>& points) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const zk::Point& a = points[i];
    const zk::Point& b = points[(i + 1) % points.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// Adds a closed piece wound the same way as every other piece of a stroke.
void AddPiece(Path& out, std::vector<zk::Point> points) {
  if (points.size() < 3) return;
  if (SignedArea(points) < 0.0f) std::reverse(points.begin(), points.end());
  out.AddPolygon(points.data(), points.size());
}

void AddDisc(Path& out, zk::Point centre, float radius) {
  if (radius <= 0.0f) return;
  out.AddEllipse({centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius});
}

std::vector<zk::Point> WithoutRepeats(const Contour& contour) {
  std::vector<zk::Point> points;
  points.reserve(contour.points.size());
  for (const zk::Point& p : contour.points) {
    if (points.empty() || std::fabs(p.x - points.back().x) > 1e-6f || std::fabs(p.y - points.back().y) > 1e-6f) {
      points.push_back(p);
    }
  }
  if (contour.closed && points.size() > 1 && std::fabs(points.front().x - points.back().x) <= 1e-6f &&
      std::fabs(points.front().y - points.back().y) <= 1e-6f) {
    points.pop_back();
  }
  return points;
}

void StrokeContour(Path& out, const std::vector<zk::Point>& points, bool closed, const StrokeStyle& style) {
  const float hw = style.width * 0.5f;
  if (hw <= 0.0f || points.empty()) return;
  if (points.size() == 1) {
    const zk::Point p = points[0];
    if (style.cap == LineCap::Round) AddDisc(out, p, hw);
    if (style.cap == LineCap::Square) out.AddRect({p.x - hw, p.y - hw, 2.0f * hw, 2.0f * hw});
    return;
  }
  const std::size_t n = points.size();
  const std::size_t segments = closed ? n : n - 1;
  auto direction = [&](std::size_t i) {
    const zk::Point a = points[i];
    const zk::Point b = points[(i + 1) % n];
    const float length = Length({b.x - a.x, b.y - a.y});
    return zk::Point{(b.x - a.x) / length, (b.y - a.y) / length};
  };
  for (std::size_t i = 0; i < segments; ++i) {
    const zk::Point a = points[i];
    const zk::Point b = points[(i + 1) % n];
    const zk::Point d = direction(i);
    const zk::Point nrm{-d.y * hw, d.x * hw};
    AddPiece(out, {{a.x + nrm.x, a.y + nrm.y},
                   {b.x + nrm.x, b.y + nrm.y},
                   {b.x - nrm.x, b.y - nrm.y},
                   {a.x - nrm.x, a.y - nrm.y}});
  }
  // Joins at the inner vertices (every vertex of a closed contour).
  for (std::size_t v = closed ? 0 : 1; v < (closed ? n : n - 1); ++v) {
    const std::size_t before = (v + segments - 1) % segments;
    const zk::Point d0 = direction(closed ? (v + n - 1) % n : before);
    const zk::Point d1 = direction(v);
    const float turn = Cross(d0, d1);
    if (std::fabs(turn) < 1e-6f && d0.x * d1.x + d0.y * d1.y > 0.0f) continue;  // straight on
    const zk::Point p = points[v];
    if (style.join == LineJoin::Round) {
      AddDisc(out, p, hw);
      continue;
    }
    // The outer side is the one the path turns away from.
    const float side = turn > 0.0f ? -1.0f : 1.0f;
    const zk::Point n0{-d0.y * side, d0.x * side};
    const zk::Point n1{-d1.y * side, d1.x * side};
    const zk::Point a{p.x + n0.x * hw, p.y + n0.y * hw};
    const zk::Point b{p.x + n1.x * hw, p.y + n1.y * hw};
    const zk::Point sum{n0.x + n1.x, n0.y + n1.y};
    const float sumLength = Length(sum);
    if (style.join == LineJoin::Miter && sumLength > 1e-6f && 2.0f / sumLength <= style.miterLimit) {
      const float reach = hw * 2.0f / (sumLength * sumLength);
      AddPiece(out, {p, a, {p.x + sum.x * reach, p.y + sum.y * reach}, b});
    } else {
      AddPiece(out, {p, a, b});
    }
  }
  if (closed) return;
  for (int end = 0; end < 2; ++end) {
    const zk::Point p = end == 0 ? points.front() : points.back();
    const zk::Point d = end == 0 ? direction(0) : direction(n - 2);
    const float sign = end == 0 ? -1.0f : 1.0f;  // outward along the line
    if (style.cap == LineCap::Round) {
      AddDisc(out, p, hw);
    } else if (style.cap == LineCap::Square) {
      const zk::Point far{p.x + sign * d.x * hw, p.y + sign * d.y * hw};
      const zk::Point nrm{-d.y * hw, d.x * hw};
      AddPiece(out, {{p.x + nrm.x, p.y + nrm.y},
                     {far.x + nrm.x, far.y + nrm.y},
                     {far.x - nrm.x, far.y - nrm.y},
                     {p.x - nrm.x, p.y - nrm.y}});
    }
  }
}

}  // namespace

void Path::MoveTo(zk::Point p) {
  contours_.push_back({{p}, false});
}

void Path::LineTo(zk::Point p) {
  if (contours_.empty() || contours_.back().closed) {
    MoveTo(p);
    return;
  }
  contours_.back().points.push_back(p);
}

void Path::Close() {
  if (!contours_.empty()) contours_.back().closed = true;
}

int Path::ArcSegments(float radius, float sweep) const {
  const float a = std::fabs(sweep);
  if (radius <= tolerance_) return std::max(1, static_cast<int>(std::ceil(a / (kPi / 2.0f))));
  const float step = 2.0f * std::acos(std::max(1.0f - tolerance_ / radius, -1.0f));
  const int n = static_cast<int>(std::ceil(a / std::max(step, 1e-3f)));
  return std::clamp(n, 1, 1024);
}

void Path::ArcTo(zk::Point c, float radius, float a0, float a1) {
  const int n = ArcSegments(radius, a1 - a0);
  const zk::Point start{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
  if (contours_.empty() || contours_.back().closed) {
    MoveTo(start);
  } else {
    contours_.back().points.push_back(start);
  }
  for (int i = 1; i <= n; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    contours_.back().points.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
  }
}

void Path::AddRect(const zk::Rect& r) {
  contours_.push_back(
      {{{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}}, true});
}

void Path::AddRoundedRect(const zk::Rect& r, float radius) {
  radius = std::clamp(radius, 0.0f, std::max(0.0f, std::min(r.width, r.height) * 0.5f));
  if (radius <= 0.0f) {
    AddRect(r);
    return;
  }
  const float left = r.x;
  const float top = r.y;
  const float right = r.x + r.width;
  const float bottom = r.y + r.height;
  contours_.push_back({{}, false});
  ArcTo({right - radius, top + radius}, radius, -kPi / 2.0f, 0.0f);
  ArcTo({right - radius, bottom - radius}, radius, 0.0f, kPi / 2.0f);
  ArcTo({left + radius, bottom - radius}, radius, kPi / 2.0f, kPi);
  ArcTo({left + radius, top + radius}, radius, kPi, kPi * 1.5f);
  Close();
}

void Path::AddEllipse(const zk::Rect& r) {
  const float rx = r.width * 0.5f;
  const float ry = r.height * 0.5f;
  if (rx <= 0.0f || ry <= 0.0f) return;
  const int n = std::max(8, ArcSegments(std::max(rx, ry), 2.0f * kPi));
  Contour contour;
  contour.closed = true;
  contour.points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    contour.points.push_back({r.x + rx + rx * std::cos(a), r.y + ry + ry * std::sin(a)});
  }
  contours_.push_back(std::move(contour));
}

void Path::AddPolygon(const zk::Point* points, std::size_t count, bool closed) {
  if (points == nullptr || count == 0) return;
  contours_.push_back({{points, points + count}, closed});
}

void Path::Append(const Path& other) {
  contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
}

zk::Rect Path::Bounds() const {
  bool any = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  for (const Contour& c : contours_) {
    for (const zk::Point& p : c.points) {
      if (!any) {
        left = right = p.x;
        top = bottom = p.y;
        any = true;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  return {left, top, right - left, bottom - top};
}

std::vector<Contour> DashContours(const std::vector<Contour>& contours, const std::vector<float>& dashes, float phase) {
  std::vector<Contour> out;
  float period = 0.0f;
  for (float d : dashes) period += std::max(d, 0.0f);
  if (dashes.empty() || period <= 0.0f) {
    out = contours;
    for (Contour& c : out) {
      if (c.closed && !c.points.empty()) c.points.push_back(c.points.front());
      c.closed = false;
    }
    return out;
  }
  for (const Contour& contour : contours) {
    std::vector<zk::Point> points = contour.points;
    if (contour.closed && !points.empty()) points.push_back(points.front());
    // Where in the pattern the contour starts.
    float offset = std::fmod(phase, period);
    if (offset < 0.0f) offset += period;
    std::size_t index = 0;
    while (offset >= std::max(dashes[index], 0.0f)) {
      offset -= std::max(dashes[index], 0.0f);
      index = (index + 1) % dashes.size();
    }
    float remaining = std::max(dashes[index], 0.0f) - offset;
    bool on = index % 2 == 0;
    Contour current;
    if (on && !points.empty()) current.points.push_back(points[0]);
    std::size_t guard = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      zk::Point a = points[i];
      const zk::Point b = points[i + 1];
      float length = Length({b.x - a.x, b.y - a.y});
      while (length > 0.0f && ++guard < 1000000) {
        if (remaining >= length) {
          remaining -= length;
          if (on) current.points.push_back(b);
          break;
        }
        const float t = remaining / length;
        const zk::Point cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        if (on) {
          current.points.push_back(cut);
          out.push_back(std::move(current));
          current = Contour{};
        } else {
          current.points = {cut};
        }
        on = !on;
        length -= remaining;
        a = cut;
        index = (index + 1) % dashes.size();
        remaining = std::max(dashes[index], 0.0f);
      }
    }
    if (on && current.points.size() > 1) out.push_back(std::move(current));
  }
  return out;
}

Path StrokePath(const Path& path, const StrokeStyle& style) {
  Path out(path.Tolerance());
  if (style.dashes.empty()) {
    for (const Contour& c : path.Contours()) StrokeContour(out, WithoutRepeats(c), c.closed, style);
    return out;
  }
  for (const Contour& c : DashContours(path.Contours(), style.dashes, style.dashPhase)) {
    StrokeContour(out, WithoutRepeats(c), false, style);
  }
  return out;
}

}  // namespace zk::ui::raster
