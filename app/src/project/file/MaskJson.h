#pragma once
// A clip's mask in the form the project file stores it, for automation's mask
// operations and readback.
//
// The full form holds everything, score images and tracked frames packed as text. The
// summary form leaves those two bulky parts out: an object contour's "scores" is the
// empty string and a tracked contour's "frames" an empty array ("frameCount" and
// "reviewFrames" still tell the real counts), so a summary does not read back.
//
// Pure functions; any thread.

#include <string>

#include "framework/platform/Json.h"
#include "project/Mask.h"

namespace mt::project {

zk::platform::Json SerializeMask(const Mask& mask);
zk::platform::Json SerializeMaskSummary(const Mask& mask);

// Replaces *out whole on success; on failure leaves it and gives one sentence in
// `error` (when given). The mask's own limits apply (64 contours, 4096 points, 65536
// curve keys, 8192 tracked frames and 2^27 frame scores, score images of at most
// 1024 x 1024), and the result passes ValidateMask.
bool DeserializeMask(const zk::platform::Json& value, Mask* out, std::string* error);

}  // namespace mt::project
