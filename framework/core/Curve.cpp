#include "framework/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zk {
namespace {

struct EaseResult {
  double value;  // eased fraction (may leave 0..1 when Y handles do)
  double slope;  // dy/dx at that fraction
};

// The segment's cubic Bezier in the unit square through P0 = (0, 0), P1 = (ox, oy),
// P2 = (1 - ix, 1 - iy), P3 = (1, 1), with the X coordinates clamped so that X stays
// monotonic. x(s) = u is solved by a fixed 24-step bisection so that every evaluation
// of the same segment takes the same steps (deterministic across platforms).
EaseResult BezierEase(double u, double ox, double oy, double ix, double iy) noexcept {
  const double p1x = std::clamp(ox, 0.0, 1.0);
  const double p1y = oy;
  const double p2x = std::clamp(1.0 - ix, 0.0, 1.0);
  const double p2y = 1.0 - iy;
  auto bez = [](double s, double c1, double c2) {
    return s * s * s + 3.0 * s * (1.0 - s) * (1.0 - s) * c1 + 3.0 * s * s * (1.0 - s) * c2;
  };
  auto dbez = [](double s, double c1, double c2) {
    return 3.0 * (1.0 - s) * (1.0 - s) * c1 + 6.0 * s * (1.0 - s) * (c2 - c1) + 3.0 * s * s * (1.0 - c2);
  };
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 24; ++i) {
    const double mid = (lo + hi) / 2.0;
    // Written as selects: the outcome is data-dependent, and a mispredicted branch
    // per step would cost more than the evaluation.
    const bool below = bez(mid, p1x, p2x) < u;
    lo = below ? mid : lo;
    hi = below ? hi : mid;
  }
  const double s = (lo + hi) / 2.0;
  const double dx = dbez(s, p1x, p2x);
  const double dy = dbez(s, p1y, p2y);
  return {bez(s, p1y, p2y), std::fabs(dx) <= 1e-12 ? 0.0 : dy / dx};
}

// Values read from files may lie outside the named interpolations; they hold.
bool Holds(Interpolation interpolation) noexcept {
  return interpolation != Interpolation::Linear && interpolation != Interpolation::Bezier;
}

// b - a for b >= a without signed overflow, as a double.
double Span(int64_t a, int64_t b) noexcept {
  return static_cast<double>(static_cast<uint64_t>(b) - static_cast<uint64_t>(a));
}

auto LowerBound(std::vector<Keyframe>& keys, int64_t time) {
  return std::lower_bound(keys.begin(), keys.end(), time, [](const Keyframe& k, int64_t t) { return k.time < t; });
}

auto LowerBound(const std::vector<Keyframe>& keys, int64_t time) {
  return std::lower_bound(keys.begin(), keys.end(), time, [](const Keyframe& k, int64_t t) { return k.time < t; });
}

auto UpperBound(const std::vector<Keyframe>& keys, int64_t time) {
  return std::upper_bound(keys.begin(), keys.end(), time, [](int64_t t, const Keyframe& k) { return t < k.time; });
}

void SwapHandles(Keyframe& k) noexcept {
  std::swap(k.outHandleX, k.inHandleX);
  std::swap(k.outHandleY, k.inHandleY);
}

}  // namespace

double Curve::Evaluate(int64_t time) const noexcept {
  if (keys.empty()) return constant;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto b = UpperBound(keys, time);
  const auto a = b - 1;
  if (b->time <= a->time) return b->value;
  double u = Span(a->time, time) / Span(a->time, b->time);
  switch (a->interpolation) {
    case Interpolation::Linear:
      break;
    case Interpolation::Bezier:
      u = BezierEase(u, a->outHandleX, a->outHandleY, b->inHandleX, b->inHandleY).value;
      break;
    default:
      return a->value;
  }
  return std::fma(b->value - a->value, u, a->value);
}

double Curve::EvaluateVelocity(int64_t time) const noexcept {
  if (keys.size() < 2 || time < keys.front().time || time > keys.back().time) return 0.0;
  auto b = UpperBound(keys, time);
  if (b == keys.end()) --b;
  const auto a = b - 1;
  if (b->time <= a->time || Holds(a->interpolation)) return 0.0;
  const double seconds = Span(a->time, b->time) / static_cast<double>(kTicksPerSecond);
  if (!(seconds > 0.0)) return 0.0;
  const double slope = (b->value - a->value) / seconds;
  if (a->interpolation == Interpolation::Linear) return slope;
  const double u = std::clamp(Span(a->time, time) / Span(a->time, b->time), 0.0, 1.0);
  return slope * BezierEase(u, a->outHandleX, a->outHandleY, b->inHandleX, b->inHandleY).slope;
}

size_t Curve::SetKey(int64_t time, double value, Interpolation interpolation) {
  Keyframe key;
  key.time = time;
  key.value = value;
  key.interpolation = interpolation;
  return SetKey(key);
}

size_t Curve::SetKey(const Keyframe& key) {
  auto it = LowerBound(keys, key.time);
  if (it != keys.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys.insert(it, key);
  }
  return static_cast<size_t>(it - keys.begin());
}

size_t Curve::SetKeyValue(int64_t time, double value) {
  auto it = LowerBound(keys, time);
  if (it != keys.end() && it->time == time) {
    it->value = value;
    return static_cast<size_t>(it - keys.begin());
  }
  return SetKey(time, value, Interpolation::Linear);
}

const Keyframe* Curve::KeyAt(int64_t time) const noexcept {
  const auto it = LowerBound(keys, time);
  return it != keys.end() && it->time == time ? &*it : nullptr;
}

bool Curve::RemoveKeyAt(int64_t time) {
  const auto it = LowerBound(keys, time);
  if (it == keys.end() || it->time != time) return false;
  keys.erase(it);
  return true;
}

bool Curve::RemoveKeyIndex(size_t index) {
  if (index >= keys.size()) return false;
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool Curve::RemoveKeyHolding(int64_t time) {
  const double value = Evaluate(time);
  if (!RemoveKeyAt(time)) return false;
  if (keys.empty()) constant = value;
  return true;
}

void Curve::EnableAnimation(int64_t time) {
  if (keys.empty()) SetKey(time, constant, Interpolation::Linear);
}

double Curve::DisableAnimation(int64_t time) {
  if (keys.empty()) return 0.0;
  constant = Evaluate(time);
  keys.clear();
  return constant;
}

bool Curve::CanMoveKeys(std::span<const int64_t> times, int64_t delta, bool duplicate) const noexcept {
  if (times.empty() || keys.empty()) return false;
  // Sorted copy of the moving times, so that checking "this key moves too" stays fast
  // when a whole envelope of keys is dragged.
  std::vector<int64_t> moving;
  if (!duplicate) {
    moving.assign(times.begin(), times.end());
    std::sort(moving.begin(), moving.end());
  }
  for (const int64_t g : times) {
    if (KeyAt(g) == nullptr) return false;
    if (delta > 0 && g > INT64_MAX - delta) return false;
    if (delta < 0 && g < INT64_MIN - delta) return false;
    const int64_t target = g + delta;
    if (KeyAt(target) == nullptr) continue;
    if (duplicate) return false;
    if (!std::binary_search(moving.begin(), moving.end(), target)) return false;
  }
  return true;
}

void Curve::ShiftKeys(int64_t delta) noexcept {
  for (Keyframe& k : keys) k.time += delta;
}

void Curve::ScaleKeys(Rational factor) {
  if (factor.num == 0 || factor.den == 0) return;
  for (Keyframe& k : keys) k.time = detail::MulDivRound(k.time, factor.num, factor.den);

  if ((factor.num < 0) != (factor.den < 0) && !keys.empty()) {
    // Time runs backwards now: the segment that ran from key i-1 to key i runs from key i
    // to key i-1, so key i takes key i-1's interpolation and handles swap ends.
    const std::vector<Keyframe> before = keys;
    std::vector<Keyframe> added;
    SwapHandles(keys[0]);
    keys[0].interpolation = Interpolation::Linear;
    for (size_t i = 1; i < keys.size(); ++i) {
      Keyframe& k = keys[i];
      SwapHandles(k);
      k.interpolation = before[i - 1].interpolation;
      const int64_t h = k.time;
      const int64_t l = before[i - 1].time;
      if (Holds(k.interpolation) && static_cast<__int128>(h) + 1 < l) {
        // Forward, key i-1's value held up to key i; backwards it must hold from just
        // after key i down to key i-1, while key i keeps its value for one tick.
        Keyframe hold = k;
        hold.time = h + 1;
        hold.value = before[i - 1].value;
        hold.interpolation = Interpolation::Hold;
        added.push_back(hold);
      }
    }
    keys.insert(keys.end(), added.begin(), added.end());
  }

  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys.erase(
      std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
      keys.end());
}

void Curve::ScaleValues(double factor) noexcept {
  constant *= factor;
  for (Keyframe& k : keys) k.value *= factor;
}

bool operator==(const Curve& a, const Curve& b) noexcept {
  if (a.keys.empty() != b.keys.empty()) return false;
  if (a.keys.empty()) return a.constant == b.constant;
  return a.keys == b.keys;
}

}  // namespace zk
