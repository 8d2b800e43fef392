#pragma once

// The one mapping from FFmpeg's colour signalling to the project's colour
// description (project/exporting/ColorInfo.h), with the named codes of that
// description. Where a stream leaves a field unspecified, the picture size,
// its pixel format and whether it is a still decide, as broadcast practice
// does: HD and larger is BT.709, SD is BT.601, RGB formats and stills are
// full range sRGB.

#include "project/exporting/ColorInfo.h"

#include <cstdint>

namespace mt::media {

// Codes of project::ColorInfo (0 is "unspecified" in each).
// The colour codes, named where ColorInfo is defined.
namespace color_code = project::color_code;

// Arguments are FFmpeg's AVColorSpace, AVColorRange, AVColorTransferCharacteristic,
// AVColorPrimaries and AVPixelFormat codes. `width` is not used.
project::ColorInfo ReadMediaColorInfo(int colorSpace, int colorRange, int transfer, int primaries, int pixelFormat,
                                      int width, int height, bool isStill);

}  // namespace mt::media
