#include "project/graphics/OutlineTrim.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mt::project {

namespace {

constexpr int kChords = 96;

struct SegmentTable {
  std::array<double, kChords + 1> lengths{};
  double total = 0.0;
};

struct Span {
  double start = 0.0;
  double end = 0.0;
};

struct Bezier {
  OutlinePoint p0, p1, p2, p3;
};

size_t SegmentCount(const OutlineContour& contour) noexcept {
  const size_t n = contour.vertices.size();
  if (n == 0) return 0;
  return contour.closed ? n : n - 1;
}

Bezier SegmentOf(const OutlineContour& contour, size_t i) noexcept {
  const size_t n = contour.vertices.size();
  const OutlineVertex& from = contour.vertices[i];
  const OutlineVertex& to = contour.vertices[(i + 1) % n];
  return {from.point, from.out, to.in, to.point};
}

OutlinePoint At(const Bezier& s, double u) noexcept {
  const double v = 1.0 - u;
  const double w0 = v * v * v;
  const double w1 = 3.0 * u * v * v;
  const double w2 = 3.0 * u * u * v;
  const double w3 = u * u * u;
  return {w0 * s.p0.x + w1 * s.p1.x + w2 * s.p2.x + w3 * s.p3.x, w0 * s.p0.y + w1 * s.p1.y + w2 * s.p2.y + w3 * s.p3.y};
}

std::vector<SegmentTable> MeasureContour(const OutlineContour& contour) {
  std::vector<SegmentTable> tables(SegmentCount(contour));
  for (size_t i = 0; i < tables.size(); ++i) {
    const Bezier segment = SegmentOf(contour, i);
    SegmentTable& table = tables[i];
    OutlinePoint previous = segment.p0;
    for (int k = 1; k <= kChords; ++k) {
      const OutlinePoint point = At(segment, static_cast<double>(k) / kChords);
      table.lengths[k] = table.lengths[k - 1] + std::hypot(point.x - previous.x, point.y - previous.y);
      previous = point;
    }
    table.total = table.lengths[kChords];
  }
  return tables;
}

using Tables = std::vector<std::vector<SegmentTable>>;

Tables Measure(const Outline& outline) {
  Tables tables;
  tables.reserve(outline.size());
  for (const OutlineContour& contour : outline) tables.push_back(MeasureContour(contour));
  return tables;
}

double TotalOf(const Tables& tables) noexcept {
  double total = 0.0;
  for (const auto& contour : tables) {
    for (const SegmentTable& table : contour) total += table.total;
  }
  return total;
}

double ParameterAt(const SegmentTable& table, double f) noexcept {
  if (!(f > 0.0)) return 0.0;
  if (f >= 1.0) return 1.0;
  const double target = f * table.total;
  size_t i =
      static_cast<size_t>(std::lower_bound(table.lengths.begin(), table.lengths.end(), target) - table.lengths.begin());
  i = std::clamp<size_t>(i, 1, kChords);
  const size_t j = i - 1;
  const double w =
      table.lengths[i] > table.lengths[j] ? (target - table.lengths[j]) / (table.lengths[i] - table.lengths[j]) : 0.0;
  return (static_cast<double>(j) + w) / kChords;
}

// The piece of the segment between the parameters u0 and u1.
Bezier Piece(const Bezier& s, double u0, double u1) noexcept {
  const double d = std::clamp(u1, 0.0, 1.0);
  if (d <= 0.0) return {s.p0, s.p0, s.p0, s.p0};
  const auto split = [](const Bezier& b, double u, bool keepFirst) {
    const OutlinePoint a = {b.p0.x + u * (b.p1.x - b.p0.x), b.p0.y + u * (b.p1.y - b.p0.y)};
    const OutlinePoint m = {b.p1.x + u * (b.p2.x - b.p1.x), b.p1.y + u * (b.p2.y - b.p1.y)};
    const OutlinePoint c = {b.p2.x + u * (b.p3.x - b.p2.x), b.p2.y + u * (b.p3.y - b.p2.y)};
    const OutlinePoint ab = {a.x + u * (m.x - a.x), a.y + u * (m.y - a.y)};
    const OutlinePoint bc = {m.x + u * (c.x - m.x), m.y + u * (c.y - m.y)};
    const OutlinePoint mid = {ab.x + u * (bc.x - ab.x), ab.y + u * (bc.y - ab.y)};
    return keepFirst ? Bezier{b.p0, a, ab, mid} : Bezier{mid, bc, c, b.p3};
  };
  const Bezier head = split(s, d, true);
  return split(head, std::clamp(u0, 0.0, 1.0) / d, false);
}

void AppendSegment(OutlineContour& piece, const Bezier& s) {
  if (piece.vertices.empty()) piece.vertices.push_back({s.p0, s.p0, s.p0});
  piece.vertices.back().out = s.p1;
  piece.vertices.push_back({s.p3, s.p2, s.p3});
}

// The pieces of the outline inside the span, continuing `continued` when given.
Outline TakeSpan(const Outline& outline, const Tables& tables, Span span, OutlineContour continued = {}) {
  Outline pieces;
  OutlineContour piece = std::move(continued);
  double b = 0.0;
  bool stopped = false;
  for (size_t c = 0; c < outline.size() && !stopped; ++c) {
    const OutlineContour& contour = outline[c];
    // The piece stays closed only while the whole closed contour lies inside the span.
    piece.closed = contour.closed;
    for (size_t i = 0; i < tables[c].size(); ++i) {
      const double length = tables[c][i].total;
      const double end = b + length;
      if (end < span.start) {
        piece.closed = false;
        b = end;
        continue;
      }
      if (b > span.end) {
        piece.closed = false;
        stopped = true;
        break;
      }
      const Bezier segment = SegmentOf(contour, i);
      if (b >= span.start && end <= span.end) {
        AppendSegment(piece, segment);
      } else if (length > 0.0) {
        const double u0 = ParameterAt(tables[c][i], (span.start - b) / length);
        const double u1 = ParameterAt(tables[c][i], (span.end - b) / length);
        AppendSegment(piece, Piece(segment, u0, u1));
        piece.closed = false;
      }
      b = end;
    }
    if (!piece.vertices.empty()) {
      // Open ends carry no handles.
      piece.vertices.front().in = piece.vertices.front().point;
      piece.vertices.back().out = piece.vertices.back().point;
      if (piece.closed) {
        if (piece.vertices.size() > 1 && piece.vertices.back().point == piece.vertices.front().point) {
          piece.vertices.front().in = piece.vertices.back().in;
          piece.vertices.pop_back();
        }
        if (!contour.vertices.empty()) {
          piece.vertices.front().in = contour.vertices.front().in;
          piece.vertices.back().out = contour.vertices.back().out;
        }
      }
    }
    if (stopped || b > span.end) break;
    if (!piece.vertices.empty()) pieces.push_back(std::move(piece));
    piece = OutlineContour{};
  }
  if (!piece.vertices.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

double FourDecimals(double x) noexcept {
  return std::round(x * 10000.0) * 0.0001;
}

void Append(Outline& to, Outline&& from) {
  for (OutlineContour& contour : from) to.push_back(std::move(contour));
}

}  // namespace

double OutlineLength(const Outline& outline) {
  return TotalOf(Measure(outline));
}

void TrimOutlines(const std::vector<Outline*>& targets, double start, double end, double offset, GraphicTrimMode mode) {
  if (targets.empty()) return;
  double o = std::fmod(offset, 360.0) / 360.0;
  if (!std::isfinite(o)) o = 0.0;
  if (o < 0.0) o += 1.0;
  const double s = std::clamp(start / 100.0, 0.0, 1.0) + o;
  const double e = std::clamp(end / 100.0, 0.0, 1.0) + o;
  const double lo = FourDecimals(std::min(s, e));
  const double hi = FourDecimals(std::max(s, e));
  if (lo == hi) {
    for (Outline* target : targets) {
      if (target != nullptr) target->clear();
    }
    return;
  }
  if (lo == 0.0 && hi == 1.0) return;

  std::vector<Tables> tables(targets.size());
  std::vector<double> lengths(targets.size(), 0.0);
  double sum = 0.0;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (targets[i] == nullptr) continue;
    tables[i] = Measure(*targets[i]);
    lengths[i] = TotalOf(tables[i]);
    sum += lengths[i];
  }
  const bool sequential = mode == GraphicTrimMode::Sequential && targets.size() > 1;

  double running = 0.0;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (targets[i] == nullptr) continue;
    const double k = lengths[i];
    std::vector<Span> fractions;
    if (!sequential) {
      fractions.push_back({lo, hi});
    } else if (k > 0.0) {
      std::vector<Span> global;
      if (hi <= 1.0) {
        global.push_back({lo, hi});
      } else if (lo >= 1.0) {
        global.push_back({lo - 1.0, hi - 1.0});
      } else {
        global.push_back({lo, 1.0});
        global.push_back({0.0, hi - 1.0});
      }
      for (const Span& g : global) {
        if (!(sum * g.end >= running && running + k >= sum * g.start)) continue;
        const double localStart = running >= sum * g.start ? 0.0 : (g.start * sum - running) / k;
        const double localEnd = running + k <= sum * g.end ? 1.0 : (g.end * sum - running) / k;
        fractions.push_back({localStart, localEnd});
      }
      if (fractions.empty()) fractions.push_back({0.0, 0.0});
    } else {
      fractions.push_back({0.0, 0.0});
    }
    running += k;

    const Outline source = std::move(*targets[i]);
    Outline result;
    for (const Span& f : fractions) {
      std::vector<Span> spans;
      if (f.end <= 1.0) {
        spans.push_back({k * f.start, k * f.end});
      } else if (f.start >= 1.0) {
        spans.push_back({k * (f.start - 1.0), k * (f.end - 1.0)});
      } else {
        spans.push_back({k * f.start, k});
        spans.push_back({0.0, k * (f.end - 1.0)});
      }
      if (spans[0].start == spans[0].end) continue;
      if (spans.size() == 1) {
        Append(result, TakeSpan(source, tables[i], spans[0]));
        continue;
      }
      Outline first = TakeSpan(source, tables[i], spans[0]);
      if (!source.empty() && source.back().closed && !first.empty()) {
        // A window across the start of a closed path comes out as one contour: the
        // piece before the end continues into the piece after the start.
        OutlineContour tail = std::move(first.back());
        first.pop_back();
        Append(result, std::move(first));
        if (tail.vertices.empty() || source.front().vertices.empty() ||
            tail.vertices.back().point != source.front().vertices.front().point) {
          result.push_back(std::move(tail));
          tail = OutlineContour{};
        }
        Append(result, TakeSpan(source, tables[i], spans[1], std::move(tail)));
      } else {
        Append(result, std::move(first));
        Append(result, TakeSpan(source, tables[i], spans[1]));
      }
    }
    std::erase_if(result, [](const OutlineContour& contour) { return contour.vertices.size() < 2; });
    *targets[i] = std::move(result);
  }
}

}  // namespace mt::project
