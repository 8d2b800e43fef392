#include "framework/ui/render/RectilinearOutline.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zk::ui {
namespace {

constexpr float kMergeTolerance = 0.25f;

void MergeSortedUniques(std::vector<float>& values, float tolerance) {
  if (values.size() < 2) return;
  std::sort(values.begin(), values.end());
  std::vector<float> merged;
  for (float v : values) {
    if (merged.empty() || v > merged.back() + tolerance) {
      merged.push_back(v);
    } else {
      merged.back() = (merged.back() + v) * 0.5f;
    }
  }
  values = std::move(merged);
}

struct Edge {
  int x0, y0, x1, y1;
  bool taken = false;
};

}  // namespace

std::vector<std::vector<zk::Point>> RectilinearUnionOutlineLoops(const zk::Rect* rects, std::size_t count) {
  std::vector<std::vector<zk::Point>> loops;
  if (rects == nullptr || count == 0) return loops;
  std::vector<float> xs, ys;
  std::vector<zk::Rect> used;
  for (std::size_t i = 0; i < count; ++i) {
    const zk::Rect& r = rects[i];
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) continue;
    used.push_back(r);
    xs.insert(xs.end(), {r.x, r.x + r.width});
    ys.insert(ys.end(), {r.y, r.y + r.height});
  }
  if (used.empty()) return loops;
  MergeSortedUniques(xs, kMergeTolerance);
  MergeSortedUniques(ys, kMergeTolerance);
  if (xs.size() < 2 || ys.size() < 2) return loops;
  const int columns = static_cast<int>(xs.size()) - 1;
  const int rows = static_cast<int>(ys.size()) - 1;
  std::vector<char> filled(static_cast<std::size_t>(columns * rows), 0);
  auto cell = [&](int j, int k) -> bool {
    if (j < 0 || k < 0 || j >= columns || k >= rows) return false;
    return filled[static_cast<std::size_t>(k * columns + j)] != 0;
  };
  for (int j = 0; j < columns; ++j) {
    const float cx = (xs[static_cast<std::size_t>(j)] + xs[static_cast<std::size_t>(j) + 1]) * 0.5f;
    for (int k = 0; k < rows; ++k) {
      const float cy = (ys[static_cast<std::size_t>(k)] + ys[static_cast<std::size_t>(k) + 1]) * 0.5f;
      for (const zk::Rect& r : used) {
        if (r.x <= cx && cx < r.x + r.width && r.y <= cy && cy < r.y + r.height) {
          filled[static_cast<std::size_t>(k * columns + j)] = 1;
          break;
        }
      }
    }
  }
  std::vector<Edge> edges;
  std::map<std::pair<int, int>, std::vector<std::size_t>> byStart;
  auto add = [&](int x0, int y0, int x1, int y1) {
    byStart[{x0, y0}].push_back(edges.size());
    edges.push_back({x0, y0, x1, y1});
  };
  for (int j = 0; j < columns; ++j) {
    for (int k = 0; k < rows; ++k) {
      if (!cell(j, k)) continue;
      if (!cell(j, k - 1)) add(j, k, j + 1, k);
      if (!cell(j + 1, k)) add(j + 1, k, j + 1, k + 1);
      if (!cell(j, k + 1)) add(j + 1, k + 1, j, k + 1);
      if (!cell(j - 1, k)) add(j, k + 1, j, k);
    }
  }
  for (;;) {
    std::size_t start = edges.size();
    for (std::size_t i = 0; i < edges.size(); ++i) {
      if (edges[i].taken) continue;
      if (start == edges.size()) {
        start = i;
        continue;
      }
      const Edge& a = edges[i];
      const Edge& b = edges[start];
      if (a.x0 < b.x0 || (a.x0 == b.x0 && (a.y0 < b.y0 || (a.y0 == b.y0 && a.x1 > b.x1)))) start = i;
    }
    if (start == edges.size()) break;
    std::vector<zk::Point> walked;
    std::size_t current = start;
    for (;;) {
      Edge& e = edges[current];
      e.taken = true;
      walked.push_back({xs[static_cast<std::size_t>(e.x0)], ys[static_cast<std::size_t>(e.y0)]});
      const auto& next = byStart[{e.x1, e.y1}];
      if (walked.size() >= 2 && std::find(next.begin(), next.end(), start) != next.end()) break;
      const int dx = e.x1 - e.x0;
      const int dy = e.y1 - e.y0;
      std::size_t best = edges.size();
      int bestCross = 0;
      for (std::size_t candidate : next) {
        if (edges[candidate].taken) continue;
        const int cx = edges[candidate].x1 - edges[candidate].x0;
        const int cy = edges[candidate].y1 - edges[candidate].y0;
        const int cross = dx * cy - dy * cx;
        if (best == edges.size() || cross > bestCross) {
          best = candidate;
          bestCross = cross;
        }
      }
      if (best == edges.size()) break;
      current = best;
    }
    if (walked.size() < 3) continue;
    std::vector<zk::Point> loop;
    const std::size_t n = walked.size();
    for (std::size_t i = 0; i < n; ++i) {
      const zk::Point prev = walked[(i + n - 1) % n];
      const zk::Point p = walked[i];
      const zk::Point next = walked[(i + 1) % n];
      const float cross = (p.x - prev.x) * (next.y - p.y) - (p.y - prev.y) * (next.x - p.x);
      if (std::fabs(cross) > 0.05f) loop.push_back(p);
    }
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

std::vector<zk::Point> RectilinearUnionOutline(const zk::Rect* rects, std::size_t count) {
  std::vector<std::vector<zk::Point>> loops = RectilinearUnionOutlineLoops(rects, count);
  if (loops.empty()) return {};
  return std::move(loops.front());
}

bool ClosedOutlineIsRect(const zk::Point* points, std::size_t count, zk::Rect& rect) {
  if (points == nullptr || count != 4) return false;
  float xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = points[i].x;
    ys[i] = points[i].y;
  }
  std::sort(xs, xs + 4);
  std::sort(ys, ys + 4);
  if (xs[1] - xs[0] > 0.05f || xs[3] - xs[2] > 0.05f || ys[1] - ys[0] > 0.05f || ys[3] - ys[2] > 0.05f) return false;
  if (xs[3] - xs[0] < 0.5f || ys[3] - ys[0] < 0.5f) return false;
  rect = {xs[0], ys[0], xs[3] - xs[0], ys[3] - ys[0]};
  return true;
}

std::vector<zk::Point> InsetRectilinearOutline(const zk::Point* points, std::size_t count, float d) {
  if (points == nullptr || count <= 2) return {};
  std::vector<zk::Point> in(points, points + count);
  if (!(d > 0.0f)) return in;
  float shortest = 1e9f;
  for (std::size_t i = 0; i < count; ++i) {
    const zk::Point a = in[i], b = in[(i + 1) % count];
    shortest = std::min(shortest, std::hypot(b.x - a.x, b.y - a.y));
  }
  if (2.2f * d > shortest) {
    d = shortest / 2.2f;
    if (d < 0.25f) return in;
  }
  auto unit = [](zk::Point from, zk::Point to) {
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    if (length <= 0.000001f) return zk::Point{0, 0};
    return zk::Point{(to.x - from.x) / length, (to.y - from.y) / length};
  };
  std::vector<zk::Point> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const zk::Point u = unit(in[(i + count - 1) % count], in[i]);
    const zk::Point w = unit(in[i], in[(i + 1) % count]);
    out[i] = {in[i].x + d * (-u.y - w.y), in[i].y + d * (u.x + w.x)};
  }
  return out;
}

}  // namespace zk::ui
