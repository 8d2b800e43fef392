#pragma once
// The animatable number of the editor. A curve is either a constant or a list of
// keyframes sorted by tick time; between two keys the value is held, interpolated
// linearly or shaped by a cubic Bezier whose handles are stored on the keys.
// Curves are plain values (copyable, compared by value), owned by the record that holds
// them. Times are in ticks of whatever frame the owner uses (clip-local for clips).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/Time.h"

namespace zk {

// How the segment from a key to the next key is drawn. Values read from files may lie
// outside the three named ones; evaluation treats any such value as Hold.
enum class Interpolation : int32_t {
  Hold = 0,  // the key's value until the next key
  Linear = 1,
  Bezier = 2,  // shaped by this key's out handle and the next key's in handle
};

// Default handle of keys made by the editing members: with both handles at (0.33, 0)
// a Bezier segment is the S-shaped ease through (0.33, 0) and (0.67, 1).
inline constexpr double kDefaultHandleX = 0.33;
inline constexpr double kDefaultHandleY = 0.0;

struct Keyframe {
  int64_t time = 0;  // ticks
  double value = 0.0;
  Interpolation interpolation = Interpolation::Linear;  // toward the next key
  // Handle leaving this key toward the next one, as fractions of the next segment:
  // X of its duration, Y of its value change, measured from this key.
  double outHandleX = kDefaultHandleX;
  double outHandleY = kDefaultHandleY;
  // Handle arriving at this key from the previous one, as fractions of the previous
  // segment, measured back from this key.
  double inHandleX = kDefaultHandleX;
  double inHandleY = kDefaultHandleY;

  friend bool operator==(const Keyframe&, const Keyframe&) noexcept = default;
};

struct Curve {
  // Value of the curve while it has no keys; ignored by evaluation and equality once
  // it has keys.
  double constant = 0.0;
  // Sorted by strictly increasing time: no two keys share a time. Insertions find their
  // place by binary search and replace a key at the same time.
  std::vector<Keyframe> keys;

  // Value at `time`: the constant without keys, the first/last key's value before/after
  // the keys, otherwise the segment's interpolation.
  double Evaluate(int64_t time) const noexcept;
  // Rate of change at `time` in value units per second; 0 with fewer than two keys,
  // outside the keys and on Hold segments.
  double EvaluateVelocity(int64_t time) const noexcept;

  // Sets the key at `time` (a new key, or a full replacement of the key there) with the
  // default handles. Returns its index.
  size_t SetKey(int64_t time, double value, Interpolation interpolation);
  // As above with the given key, handles included. Returns its index.
  size_t SetKey(const Keyframe& key);
  // Changes only the value of the key at `time`, keeping its interpolation and handles;
  // without a key there, adds a Linear key with default handles. Returns its index.
  size_t SetKeyValue(int64_t time, double value);
  // The key at exactly `time`, or null. The pointer lives until the keys change.
  const Keyframe* KeyAt(int64_t time) const noexcept;
  // Removes the key at exactly `time`; true when one was removed.
  bool RemoveKeyAt(int64_t time);
  // Removes the key at `index`; false when the index is out of range.
  bool RemoveKeyIndex(size_t index);
  // Removes the key at exactly `time`; when it was the only key the curve becomes the
  // constant it evaluated to at `time`. True when one was removed.
  bool RemoveKeyHolding(int64_t time);
  // Without keys: adds a Linear key at `time` holding `constant`. Nothing with keys.
  void EnableAnimation(int64_t time);
  // With keys: `constant` takes the value at `time` and every key is removed; returns
  // that value. Without keys: changes nothing and returns 0.
  double DisableAnimation(int64_t time);

  // Whether the keys at `times` can all move by `delta` (or, with `duplicate`, be copied
  // there while the sources stay) without leaving the tick range or landing on a key that
  // stays. False when `times` is empty, the curve has no keys or a time has no key.
  bool CanMoveKeys(std::span<const int64_t> times, int64_t delta, bool duplicate) const noexcept;
  // Adds `delta` to every key time; callers keep the result in range.
  void ShiftKeys(int64_t delta) noexcept;
  // Multiplies every key time by `factor` (rounded half away from zero). A negative
  // factor mirrors the curve in time, keeping its shape; keys whose times collide after
  // rounding collapse to the first. Nothing happens for a zero numerator or denominator.
  void ScaleKeys(Rational factor);
  // Multiplies `constant` and every key value by `factor` (handles are relative and stay).
  void ScaleValues(double factor) noexcept;
};

// A curve without keys holding `value`: the default of an animatable field.
inline Curve ConstantCurve(double value) {
  Curve curve;
  curve.constant = value;
  return curve;
}

// Equal when both have no keys and equal constants, or both have the same keys field by
// field (constants ignored). A curve with keys never equals one without.
bool operator==(const Curve& a, const Curve& b) noexcept;

}  // namespace zk
