#include "project/graphics/GraphicColor.h"

#include <algorithm>

#include "project/graphics/GraphicValidation.h"

namespace mt::project {

namespace {

float Channel(const zk::Curve& curve, int64_t time) noexcept {
  const double value = curve.Evaluate(time);
  // NaN stays NaN through clamp; it is no number a colour can hold, so it reads as 0.
  if (!(value == value)) return 0.0f;
  return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

}  // namespace

zk::Color GraphicColor::Evaluate(int64_t time) const noexcept {
  return {Channel(red, time), Channel(green, time), Channel(blue, time), Channel(alpha, time)};
}

bool GraphicColor::IsFinite() const noexcept {
  return IsFiniteCurve(red) && IsFiniteCurve(green) && IsFiniteCurve(blue) && IsFiniteCurve(alpha);
}

}  // namespace mt::project
