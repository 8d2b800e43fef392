#pragma once
// An animatable colour of a graphic: one curve a channel, each channel 0..1. Default
// opaque white. A plain value.

#include <cstdint>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"

namespace mt::project {

struct GraphicColor {
  zk::Curve red = zk::ConstantCurve(1.0);
  zk::Curve green = zk::ConstantCurve(1.0);
  zk::Curve blue = zk::ConstantCurve(1.0);
  zk::Curve alpha = zk::ConstantCurve(1.0);

  // The channels at `time`, each clamped to 0..1 and narrowed to float.
  zk::Color Evaluate(int64_t time) const noexcept;
  // All four curves are finite curves (IsFiniteCurve in GraphicValidation.h).
  bool IsFinite() const noexcept;

  friend bool operator==(const GraphicColor&, const GraphicColor&) = default;
};

}  // namespace mt::project
