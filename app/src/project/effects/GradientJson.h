#pragma once
// The JSON form of a curve and of a gradient: the form the project file stores
// them in and the gradient preset file reuses. Writers build a zk::platform::Json
// tree (members come out in key order); readers never throw and, on failure,
// leave the destination as it was and write one sentence to `error` when given.
//
//   curve    {"constant": 0.5, "keys": [{"inHandleX", "inHandleY", "interpolation"
//            ("hold" | "linear" | "bezier"), "outHandleX", "outHandleY", "time", "value"}]}
//   gradient {"shape": "linear" | "radial" | "angular" | "reflected" | "diamond",
//            "repeat": "clamp" | "repeat" | "mirror", "space": "srgb" | "linear" | "oklab",
//            "reverse", "dither", "angle", "centerX", "centerY", "scale", "aspect" (curves),
//            "colorStops": [{"id", "offset", "red", "green", "blue", "midpoint",
//            "interpolation" ("linear" | "smooth" | "hold")}],
//            "opacityStops": [{"id", "offset", "alpha", "midpoint", "interpolation"}]}
//
// Pure functions; any thread.

#include <cstddef>
#include <string>

#include "framework/core/Curve.h"
#include "framework/platform/Json.h"
#include "project/effects/Gradient.h"

namespace mt::project {

// The most stops of either kind a stored gradient may carry.
inline constexpr std::size_t kMaxStoredGradientStops = 16;

zk::platform::Json CurveToJson(const zk::Curve& curve);
// Keys are put in time order (a repeated time keeps the later key). Messages:
// "Expected a curve object." (also for a null `out`), "A curve constant is not
// finite.", "Curve keys must be an array.", "A curve key is not an object.", "A
// curve key has an unknown interpolation.", "A curve key contains a non-finite value.".
bool CurveFromJson(const zk::platform::Json& value, zk::Curve* out, std::string* error);

zk::platform::Json GradientToJson(const Gradient& gradient);
// Replaces *out whole on success. A missing member takes the record default (a
// stop's midpoint 50, its interpolation linear); a shape, repeat or space word
// the reader does not know is refused as an invalid gradient. Messages:
// "Expected a gradient object.", "A gradient has an invalid geometry curve.",
// "Gradient stops must be arrays.", "A gradient color stop is invalid.", "A
// gradient opacity stop is invalid.", "A gradient repeats a stop id.", "A
// gradient carries too many stops." (more than 16 of either kind).
bool GradientFromJson(const zk::platform::Json& value, Gradient* out, std::string* error);

}  // namespace mt::project
