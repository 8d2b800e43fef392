#pragma once
// How a source of one size fills a frame of another: the scale modes, and
// the framing chosen in the capture and narration tools turned into a clip's
// crop and motion. Pure functions of their arguments (ApplySourceFraming
// changes only the clip it is given); any thread that owns the values.

#include <cstdint>

#include "framework/core/SourceFraming.h"
#include "project/Clip.h"
#include "project/Motion.h"

namespace mt::project {

// The automatic fit factors of a source in a frame, applied before the
// motion's own scale: (1, 1) for None, for an unknown mode and for any size
// below 1; Stretch scales each axis to the frame, AspectFit by the smaller
// ratio, AspectFill by the larger.
zk::FramingScale EvaluateScaleFit(ScaleMode mode, int32_t width, int32_t height, int32_t sourceWidth,
                                  int32_t sourceHeight);

// The mode a picture is fitted by: Stretch while the UV transform is on (a
// UV-mapped picture always fills the clip rectangle), else the motion's own.
ScaleMode EffectiveScaleMode(const Motion& motion);

// Fill -> AspectFill, Stretch -> Stretch, anything else -> AspectFit; and back
// (AspectFill -> Fill, Stretch -> Stretch, anything else, None included -> Fit).
ScaleMode ScaleModeForFit(zk::FramingFit fit);
zk::FramingFit FramingFitForScaleMode(ScaleMode mode);

// Sets the clip's crop (percent of the source) and motion so that the kept
// part of a sourceWidth x sourceHeight source fills the framing's box of the
// width x height frame. A full-frame framing becomes a centred motion at 100 %
// with the matching scale mode; any other sets scale mode None and the scales
// that put the kept part into the box. Rotation and the UV transform stay.
void ApplySourceFraming(Clip& clip, const zk::SourceFraming& framing, int32_t width, int32_t height,
                        int32_t sourceWidth, int32_t sourceHeight);

}  // namespace mt::project
