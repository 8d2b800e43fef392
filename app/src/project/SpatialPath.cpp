// The position path of a motion: spatial keys bend the straight line between
// two position keys into a cubic Bezier curve with tangent handles.

#include <algorithm>
#include <cmath>
#include <optional>

#include "project/Motion.h"

namespace mt::project {

namespace {

struct Neighbors {
  bool atKey = false;
  std::optional<int64_t> previous;
  std::optional<int64_t> next;
};

Neighbors FindPositionKeyNeighbors(const Motion& m, int64_t t) {
  Neighbors n;
  for (const zk::Curve* curve : {&m.positionX, &m.positionY}) {
    for (const zk::Keyframe& key : curve->keys) {
      if (key.time == t) n.atKey = true;
      if (key.time < t && (!n.previous || key.time > *n.previous)) n.previous = key.time;
      if (key.time > t && (!n.next || key.time < *n.next)) n.next = key.time;
    }
  }
  return n;
}

struct Vec {
  double x = 0.0;
  double y = 0.0;
};

double Length(Vec v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

Vec Unit(Vec v) {
  const double l = Length(v);
  return l <= 1e-12 ? Vec{} : Vec{v.x / l, v.y / l};
}

SpatialTangents AutoTangentsAt(const Motion& m, int64_t t) {
  SpatialTangents r;
  const Neighbors n = FindPositionKeyNeighbors(m, t);
  if (!n.atKey) return r;
  const double a = m.positionSpatialAspect;
  const auto point = [&](int64_t time) { return Vec{m.positionX.Evaluate(time) / a, m.positionY.Evaluate(time)}; };
  const Vec p = point(t);
  Vec u;
  if (n.previous && n.next) {
    const Vec pp = point(*n.previous);
    const Vec pn = point(*n.next);
    u = Unit({pn.x - pp.x, pn.y - pp.y});
  } else if (n.previous) {
    const Vec pp = point(*n.previous);
    u = Unit({p.x - pp.x, p.y - pp.y});
  } else if (n.next) {
    const Vec pn = point(*n.next);
    u = Unit({pn.x - p.x, pn.y - p.y});
  }
  if (n.previous) {
    const Vec pp = point(*n.previous);
    const double l = Length({p.x - pp.x, p.y - pp.y}) / 3.0;
    r.hasIn = true;
    r.inX = -u.x * l * a;
    r.inY = -u.y * l;
  }
  if (n.next) {
    const Vec pn = point(*n.next);
    const double l = Length({pn.x - p.x, pn.y - p.y}) / 3.0;
    r.hasOut = true;
    r.outX = u.x * l * a;
    r.outY = u.y * l;
  }
  return r;
}

SpatialPositionKey* MutableKeyAt(Motion& m, int64_t t) {
  auto it = std::lower_bound(m.positionSpatial.begin(), m.positionSpatial.end(), t,
                             [](const SpatialPositionKey& k, int64_t time) { return k.time < time; });
  return it != m.positionSpatial.end() && it->time == t ? &*it : nullptr;
}

SpatialPositionKey& EnsureKeyAt(Motion& m, int64_t t) {
  auto it = std::lower_bound(m.positionSpatial.begin(), m.positionSpatial.end(), t,
                             [](const SpatialPositionKey& k, int64_t time) { return k.time < time; });
  if (it != m.positionSpatial.end() && it->time == t) return *it;
  SpatialPositionKey key;
  key.time = t;
  return *m.positionSpatial.insert(it, key);
}

bool IsFlatLinear(const SpatialPositionKey& k) {
  return k.interpolation == SpatialInterpolation::Linear && k.outTangentX == 0.0 && k.outTangentY == 0.0 &&
         k.inTangentX == 0.0 && k.inTangentY == 0.0;
}

}  // namespace

const SpatialPositionKey* Motion::SpatialKeyAt(int64_t time) const {
  auto it = std::lower_bound(positionSpatial.begin(), positionSpatial.end(), time,
                             [](const SpatialPositionKey& k, int64_t t) { return k.time < t; });
  return it != positionSpatial.end() && it->time == time ? &*it : nullptr;
}

SpatialTangents Motion::SpatialTangentsAt(int64_t time) const {
  SpatialTangents r;
  const SpatialPositionKey* key = SpatialKeyAt(time);
  const Neighbors n = FindPositionKeyNeighbors(*this, time);
  if (!key || !n.atKey) return r;
  if (key->interpolation == SpatialInterpolation::AutoBezier) return AutoTangentsAt(*this, time);
  const bool curved = key->interpolation != SpatialInterpolation::Linear;
  if (n.previous && (curved || key->inTangentX != 0.0 || key->inTangentY != 0.0)) {
    r.hasIn = true;
    r.inX = key->inTangentX;
    r.inY = key->inTangentY;
  }
  if (n.next && (curved || key->outTangentX != 0.0 || key->outTangentY != 0.0)) {
    r.hasOut = true;
    r.outX = key->outTangentX;
    r.outY = key->outTangentY;
  }
  return r;
}

std::pair<double, double> Motion::EvaluatePosition(int64_t t) const {
  const double x = positionX.Evaluate(t);
  const double y = positionY.Evaluate(t);
  if (positionSpatial.empty()) return {x, y};
  std::optional<int64_t> t0;
  std::optional<int64_t> t1;
  for (const zk::Curve* curve : {&positionX, &positionY}) {
    for (const zk::Keyframe& key : curve->keys) {
      if (key.time <= t && (!t0 || key.time > *t0)) t0 = key.time;
      if (key.time > t && (!t1 || key.time < *t1)) t1 = key.time;
    }
  }
  if (!t0 || !t1) return {x, y};
  const SpatialTangents a = SpatialTangentsAt(*t0);
  const SpatialTangents b = SpatialTangentsAt(*t1);
  if (!a.hasOut && !b.hasIn) return {x, y};
  const Vec p0{positionX.Evaluate(*t0), positionY.Evaluate(*t0)};
  const Vec p3{positionX.Evaluate(*t1), positionY.Evaluate(*t1)};
  const double dx = p3.x - p0.x;
  const double dy = p3.y - p0.y;
  // The path parameter follows the curves' own timing.
  double s;
  if (std::fabs(dx) > 1e-12 && std::fabs(dx) / positionSpatialAspect >= std::fabs(dy)) {
    s = (x - p0.x) / dx;
  } else if (std::fabs(dy) > 1e-12) {
    s = (y - p0.y) / dy;
  } else {
    s = static_cast<double>(t - *t0) / static_cast<double>(*t1 - *t0);
  }
  s = std::clamp(s, 0.0, 1.0);
  const Vec p1{p0.x + a.outX, p0.y + a.outY};
  const Vec p2{p3.x + b.inX, p3.y + b.inY};
  const double r = 1.0 - s;
  const double w0 = r * r * r;
  const double w1 = 3.0 * r * r * s;
  const double w2 = 3.0 * r * s * s;
  const double w3 = s * s * s;
  return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

bool Motion::SetPositionSpatialInterpolation(int64_t t, SpatialInterpolation mode) {
  const Neighbors n = FindPositionKeyNeighbors(*this, t);
  const SpatialPositionKey* existing = SpatialKeyAt(t);
  const SpatialInterpolation current = existing ? existing->interpolation : SpatialInterpolation::Linear;
  if (!n.atKey || mode == current) return false;
  if (mode == SpatialInterpolation::Linear) {
    SpatialPositionKey& key = EnsureKeyAt(*this, t);
    key = SpatialPositionKey{t};
    if (n.previous) {
      if (SpatialPositionKey* p = MutableKeyAt(*this, *n.previous);
          p && p->interpolation == SpatialInterpolation::Linear)
        p->outTangentX = p->outTangentY = 0.0;
    }
    if (n.next) {
      if (SpatialPositionKey* q = MutableKeyAt(*this, *n.next); q && q->interpolation == SpatialInterpolation::Linear)
        q->inTangentX = q->inTangentY = 0.0;
    }
    std::erase_if(positionSpatial, IsFlatLinear);
    return true;
  }
  SpatialTangents tangents = SpatialTangentsAt(t);
  if (!tangents.hasIn && !tangents.hasOut) tangents = AutoTangentsAt(*this, t);
  if (mode == SpatialInterpolation::Bezier && current == SpatialInterpolation::Linear) {
    // Handles a third of the way toward each neighbour.
    const double x = positionX.Evaluate(t);
    const double y = positionY.Evaluate(t);
    if (n.previous) {
      tangents.hasIn = true;
      tangents.inX = (positionX.Evaluate(*n.previous) - x) / 3.0;
      tangents.inY = (positionY.Evaluate(*n.previous) - y) / 3.0;
      EnsureKeyAt(*this, *n.previous);
    }
    if (n.next) {
      tangents.hasOut = true;
      tangents.outX = (positionX.Evaluate(*n.next) - x) / 3.0;
      tangents.outY = (positionY.Evaluate(*n.next) - y) / 3.0;
      EnsureKeyAt(*this, *n.next);
    }
  }
  SpatialPositionKey& key = EnsureKeyAt(*this, t);
  key.interpolation = mode;
  key.outTangentX = tangents.hasOut ? tangents.outX : 0.0;
  key.outTangentY = tangents.hasOut ? tangents.outY : 0.0;
  key.inTangentX = tangents.hasIn ? tangents.inX : 0.0;
  key.inTangentY = tangents.hasIn ? tangents.inY : 0.0;
  const SpatialPositionKey written = key;
  if (mode == SpatialInterpolation::Bezier && current == SpatialInterpolation::Linear) {
    // The facing sides of linear neighbours mirror the new handles.
    if (n.previous) {
      SpatialPositionKey* p = MutableKeyAt(*this, *n.previous);
      if (p && p->interpolation == SpatialInterpolation::Linear && p->outTangentX == 0.0 && p->outTangentY == 0.0) {
        p->outTangentX = -written.inTangentX;
        p->outTangentY = -written.inTangentY;
      }
    }
    if (n.next) {
      SpatialPositionKey* q = MutableKeyAt(*this, *n.next);
      if (q && q->interpolation == SpatialInterpolation::Linear && q->inTangentX == 0.0 && q->inTangentY == 0.0) {
        q->inTangentX = -written.outTangentX;
        q->inTangentY = -written.outTangentY;
      }
    }
  } else if (mode == SpatialInterpolation::ContinuousBezier) {
    SpatialPositionKey& k = *MutableKeyAt(*this, t);
    double lo = tangents.hasOut ? Length({k.outTangentX, k.outTangentY}) : 0.0;
    const double li = tangents.hasIn ? Length({k.inTangentX, k.inTangentY}) : 0.0;
    Vec u;
    if (tangents.hasOut) {
      u = Unit({k.outTangentX, k.outTangentY});
    } else if (tangents.hasIn) {
      u = Unit({-k.inTangentX, -k.inTangentY});
      lo = 0.0;
    }
    k.outTangentX = u.x * lo;
    k.outTangentY = u.y * lo;
    k.inTangentX = -u.x * li;
    k.inTangentY = -u.y * li;
  } else if (mode == SpatialInterpolation::AutoBezier) {
    SpatialPositionKey& k = *MutableKeyAt(*this, t);
    k.outTangentX = k.outTangentY = k.inTangentX = k.inTangentY = 0.0;
  }
  return true;
}

bool Motion::SetPositionSpatialTangent(int64_t t, bool incoming, double x, double y, bool breakContinuity) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const SpatialTangents reported = SpatialTangentsAt(t);
  if (incoming ? !reported.hasIn : !reported.hasOut) return false;
  SpatialPositionKey* key = MutableKeyAt(*this, t);
  if (!key) return false;
  bool changed = false;
  if (key->interpolation == SpatialInterpolation::AutoBezier) {
    key->inTangentX = reported.hasIn ? reported.inX : 0.0;
    key->inTangentY = reported.hasIn ? reported.inY : 0.0;
    key->outTangentX = reported.hasOut ? reported.outX : 0.0;
    key->outTangentY = reported.hasOut ? reported.outY : 0.0;
    key->interpolation = breakContinuity ? SpatialInterpolation::Bezier : SpatialInterpolation::ContinuousBezier;
    changed = true;
  } else if (key->interpolation == SpatialInterpolation::Linear ||
             (key->interpolation == SpatialInterpolation::ContinuousBezier && breakContinuity)) {
    key->interpolation = SpatialInterpolation::Bezier;
    changed = true;
  }
  double& sx = incoming ? key->inTangentX : key->outTangentX;
  double& sy = incoming ? key->inTangentY : key->outTangentY;
  if (sx != x || sy != y) {
    sx = x;
    sy = y;
    changed = true;
  }
  if (key->interpolation == SpatialInterpolation::ContinuousBezier) {
    double& ox = incoming ? key->outTangentX : key->inTangentX;
    double& oy = incoming ? key->outTangentY : key->inTangentY;
    const double l = Length({x, y});
    double lo = Length({ox, oy});
    if (lo <= 1e-12) lo = l;
    if (l <= 1e-12) {
      ox = oy = 0.0;
    } else {
      ox = -x / l * lo;
      oy = -y / l * lo;
    }
  }
  return changed;
}

}  // namespace mt::project
