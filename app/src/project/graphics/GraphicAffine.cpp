#include "project/graphics/GraphicAffine.h"

#include <cmath>
#include <numbers>

namespace mt::project {

GraphicAffine ComposeAffine(const GraphicAffine& o, const GraphicAffine& i) noexcept {
  return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
          o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

std::optional<GraphicAffine> InvertAffine(const GraphicAffine& m) noexcept {
  const double det = m.a * m.d - m.c * m.b;
  if (!std::isfinite(det) || std::fabs(det) < 1e-7) return std::nullopt;
  const double i = 1.0 / det;
  return GraphicAffine{
      m.d * i, -m.b * i, -m.c * i, m.a * i, (m.c * m.ty - m.d * m.tx) * i, (m.b * m.tx - m.a * m.ty) * i};
}

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

// Linear parts only; translation 0.
GraphicAffine Rotation(double radians) noexcept {
  const double cs = std::cos(radians);
  const double sn = std::sin(radians);
  return {cs, sn, -sn, cs, 0.0, 0.0};
}

}  // namespace

GraphicAffine GraphicTransformAt(const GraphicTransform& transform, int64_t t) noexcept {
  const double anchorX = transform.anchorX.Evaluate(t);
  const double anchorY = transform.anchorY.Evaluate(t);
  const double kx = std::tan(transform.skewX.Evaluate(t) * kRadians);
  const double ky = std::tan(transform.skewY.Evaluate(t) * kRadians);
  const double axis = transform.skewAxis.Evaluate(t) * kRadians;
  const double theta = transform.rotation.Evaluate(t) * kRadians;
  const double sx = transform.scaleX.Evaluate(t) / 100.0;
  const double sy = transform.scaleY.Evaluate(t) / 100.0;

  GraphicAffine skew{1.0, ky, kx, 1.0, 0.0, 0.0};
  // The axis turns the shear only when there is a shear to turn.
  if (axis != 0.0 && (kx != 0.0 || ky != 0.0)) {
    skew = ComposeAffine(ComposeAffine(Rotation(axis), skew), Rotation(-axis));
  }
  GraphicAffine linear = ComposeAffine(ComposeAffine(Rotation(theta), skew), GraphicAffine{sx, 0.0, 0.0, sy, 0.0, 0.0});
  linear.tx = transform.positionX.Evaluate(t) - (linear.a * anchorX + linear.c * anchorY);
  linear.ty = transform.positionY.Evaluate(t) - (linear.b * anchorX + linear.d * anchorY);
  return linear;
}

GraphicTransform GraphicTransformFromAffine(const GraphicAffine& m) {
  const double h = std::hypot(m.a, m.b);
  const double theta = h > 0.0 ? std::atan2(m.b, m.a) : 0.0;
  const double cs = std::cos(theta);
  const double sn = std::sin(theta);
  const double s = m.d * cs - m.c * sn;
  const double k = s != 0.0 ? std::atan((m.c * cs + m.d * sn) / s) / kRadians : 0.0;
  GraphicTransform transform;
  transform.positionX = zk::ConstantCurve(m.tx);
  transform.positionY = zk::ConstantCurve(m.ty);
  transform.scaleX = zk::ConstantCurve(100.0 * h);
  transform.scaleY = zk::ConstantCurve(100.0 * s);
  transform.rotation = zk::ConstantCurve(theta / kRadians);
  transform.skewX = zk::ConstantCurve(k);
  return transform;
}

}  // namespace mt::project
