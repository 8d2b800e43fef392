#pragma once
// 2-D affine matrices of graphic nodes: a point (x, y) maps to (a·x + c·y + tx,
// b·x + d·y + ty); the identity is (1, 0, 0, 1, 0, 0). A node's transform at a time
// becomes such a matrix (move the anchor to the origin, scale, skew, rotate, move to the
// position), and a matrix decomposes back into transform fields. Angles in degrees,
// scales in percent, positions in canvas units with y down, so a positive rotation turns
// clockwise on screen. Pure functions; non-finite values propagate and never fail.
//
// The world transform of a node is ComposeAffine(world of its transform parent,
// GraphicTransformAt(its transform, t)), the identity above a root.

#include <cstdint>
#include <optional>

#include "project/graphics/GraphicNode.h"

namespace mt::project {

struct GraphicAffine {
  double a = 1.0;  // image of the unit x vector
  double b = 0.0;
  double c = 0.0;  // image of the unit y vector
  double d = 1.0;
  double tx = 0.0;
  double ty = 0.0;

  friend bool operator==(const GraphicAffine&, const GraphicAffine&) = default;
};

// outer · inner: inner applies first.
GraphicAffine ComposeAffine(const GraphicAffine& outer, const GraphicAffine& inner) noexcept;

// No result when the determinant is not finite or its magnitude is below 1e-7.
std::optional<GraphicAffine> InvertAffine(const GraphicAffine& m) noexcept;

// The node's local-to-parent matrix at `t` (ticks).
GraphicAffine GraphicTransformAt(const GraphicTransform& transform, int64_t t) noexcept;

// A keyless transform whose GraphicTransformAt gives back `m` (position, scale, rotation
// and skewX; anchor, skewY and skewAxis 0). A matrix with a zero first column or a zero
// turned y scale loses what it cannot express.
GraphicTransform GraphicTransformFromAffine(const GraphicAffine& m);

}  // namespace mt::project
