#pragma once
// Points and 2-D affine transforms shared by the drawing code. Plain values,
// constexpr where they cannot fail; any thread.

#include <algorithm>

#include "framework/core/Color.h"

namespace zk {

// A position (x, y), in the units of whoever holds it.
struct Point {
  float x = 0.0f;
  float y = 0.0f;

  friend bool operator==(const Point&, const Point&) = default;
};

// A width and a height, in the units of whoever holds it.
struct Size {
  float width = 0.0f;
  float height = 0.0f;

  friend bool operator==(const Size&, const Size&) = default;
};

// Four edge widths in the order left, top, right, bottom (padding, margins,
// borders and insets), in the units of whoever holds it.
struct Thickness {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  friend bool operator==(const Thickness&, const Thickness&) = default;
};

// A 2-D affine transform in the row-vector convention: a point (x, y) maps to
//   (m11·x + m21·y + m31, m12·x + m22·y + m32).
// The default value is the identity.
struct Matrix3x2 {
  float m11 = 1.0f;
  float m12 = 0.0f;
  float m21 = 0.0f;
  float m22 = 1.0f;
  float m31 = 0.0f;
  float m32 = 0.0f;

  friend bool operator==(const Matrix3x2&, const Matrix3x2&) = default;

  constexpr bool IsIdentity() const noexcept { return *this == Matrix3x2{}; }

  constexpr Point Apply(Point p) const noexcept { return {m11 * p.x + m21 * p.y + m31, m12 * p.x + m22 * p.y + m32}; }

  // The product that applies this matrix first and `other` second.
  constexpr Matrix3x2 operator*(const Matrix3x2& other) const noexcept {
    return {m11 * other.m11 + m12 * other.m21,
            m11 * other.m12 + m12 * other.m22,
            m21 * other.m11 + m22 * other.m21,
            m21 * other.m12 + m22 * other.m22,
            m31 * other.m11 + m32 * other.m21 + other.m31,
            m31 * other.m12 + m32 * other.m22 + other.m32};
  }

  // The axis-aligned bounding rectangle of the rectangle's four corners after
  // the transform.
  constexpr Rect TransformBounds(const Rect& r) const noexcept {
    const Point corners[4] = {Apply({r.x, r.y}), Apply({r.x + r.width, r.y}), Apply({r.x, r.y + r.height}),
                              Apply({r.x + r.width, r.y + r.height})};
    float left = corners[0].x;
    float top = corners[0].y;
    float right = corners[0].x;
    float bottom = corners[0].y;
    for (const Point& c : corners) {
      left = std::min(left, c.x);
      top = std::min(top, c.y);
      right = std::max(right, c.x);
      bottom = std::max(bottom, c.y);
    }
    return {left, top, right - left, bottom - top};
  }
};

}  // namespace zk
