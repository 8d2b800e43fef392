#pragma once
// One video layer of a program frame turned into the compositor's layer
// record: the layer plan (the clip, its media item and what the plan builder
// derived) and the picture made for it (a decoded frame, or a picture the
// program drew: a title raster, a solid, a nested sequence's render) become
// the source with its colour description, the placement, follow-camera
// reframing, UV transform, crop, border, opacity, a title's entrance or
// marquee motion, the reveal, alpha and field handling and the effect stack.
// The frame worker then attaches the alpha mask, the time-code stamp and the
// generated plates and hands the layer to the compositor.
//
// The picture: the frame's native surface when it is a drawable one (hardware,
// BGRA8, a native buffer that is a device texture kept alive by `retained`,
// the form a compositor surface is wrapped in); a CPU frame is uploaded by the
// caller first, and without a surface the layer has no source texture.
//
// Sizes: canvas (Wc x Hc, the sequence frame the motion is authored in) and
// output (Wo x Ho, the pixels rendered), as in LayerPlacement.h. T is the
// program time in ticks. A layer plan without a clip gives a layer whose
// `error` fails the frame.
//
// Pure apart from the follow-camera and stabilization path stores; runs on
// the frame worker, any thread.

#include <cstdint>

#include "engine/frames/ProgramFramePlan.h"
#include "gfx/compositor/CompositeLayer.h"
#include "media/VideoFrame.h"
#include "project/effects/Effect.h"

namespace mt::engine {

// `previewEffect`: the frame plan's preview effect when this clip is one of its
// targets, else null.
gfx::CompositeLayer BuildCompositeLayer(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                                        std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t outputWidth,
                                        std::int32_t outputHeight, std::int64_t programTime,
                                        const project::Effect* previewEffect);

// A layer plan draws a picture the program made at output resolution: a
// title, graphic, solid, backdrop, particle layer or an issue slate.
bool IsGeneratedLayer(const ProgramVideoLayerPlan& layer);

// The compositor's transfer and primaries for a colour description's codes
// (sRGB and Rec. 709 for "auto" and unknown codes).
gfx::CompositeTransfer CompositeTransferOf(std::uint8_t transferCode);
gfx::CompositePrimaries CompositePrimariesOf(std::uint8_t primariesCode);

}  // namespace mt::engine
