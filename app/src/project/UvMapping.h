#pragma once
// The UV transform of a clip's motion at work: evaluated at a time into a
// sample (scroll velocities integrated from the clip's start), and the
// mapping of one point of the clip rectangle to the source coordinate it
// samples, the same mapping the compositor's layer kernel applies per pixel.
// Pure functions; any thread.

#include <cstdint>
#include <string_view>

#include "framework/core/Curve.h"
#include "project/Motion.h"

namespace mt::project {

// The transform at one time.
struct UvSample {
  double offsetU = 0.0;  // fractions of the picture
  double offsetV = 0.0;
  double tileU = 1.0;  // repetitions across the rectangle
  double tileV = 1.0;
  double rotation = 0.0;  // degrees
  UvWrap wrap = UvWrap::Repeat;
  friend bool operator==(const UvSample&, const UvSample&) = default;
};

// Where one point samples; `outside` only for the Transparent wrap.
struct UvLookup {
  double u = 0.0;
  double v = 0.0;
  bool outside = false;
};

// The wrap named exactly (case matters); Repeat for any other text.
// UvWrapDisplayName (Motion.h) gives the names.
UvWrap UvWrapFromName(std::wstring_view name);

// The integral of the curve's value over [from, to) ticks, in value x seconds:
// exact for constants, Simpson's rule with 32 steps over each stretch
// between keys otherwise; 0 when from is not before to.
double IntegrateCurve(const zk::Curve& curve, int64_t from, int64_t to);

// The transform at `time` (ticks from the clip start; negative reads as 0).
// A disabled transform gives the identity sample with its wrap.
UvSample EvaluateUvTransform(const UvTransform& uv, int64_t time);

// The source coordinate of the point (u, v) of a rectangle `aspect` times as
// wide as high (the turn is made in square pixels).
UvLookup ApplyUvTransform(const UvSample& sample, double aspect, double u, double v);

}  // namespace mt::project
