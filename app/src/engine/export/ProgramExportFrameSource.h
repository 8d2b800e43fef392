#pragma once
// The export's frame source over the program frame road: for each exported
// time it builds the sequence's frame plan, records the request's treatments
// and overlays on it (ApplyToneMapping .. ApplyCaptionBurnIn), and renders it
// on a program frame queue of its own at the export's output size, rotation
// and surface depth. The picture handed back is the composite texture itself
// (the encoder reads it back), kept alive by the frame it travels in.
//
// Rendering runs on `lanes` program frame queues, frame i on lane i mod
// lanes. While the export encodes frame i, the frames after it (up to one a
// lane) are already rendering: at least frame i + 1, the look-ahead the run
// asks for. A request for a frame that is not the one expected (the second
// pass of a two-pass export starts again at 0) drops whatever is in flight
// and starts over there. Each lane keeps its decoders from frame to frame,
// so one lane reads each source in order.
//
// A layer the road could not draw (offline or missing media, a decode error)
// comes back as an issue of the frame; the export run turns it into its
// source failure.
//
// Threads: as ExportFrameSource (Request, Wait and Diagnostics on the export
// worker); the lanes render on their own threads.

#include "engine/export/ExportFrameSource.h"

#include <cstdint>
#include <memory>

namespace mt::engine {

// Lanes used when the factory is given 0.
inline constexpr int32_t kDefaultExportRenderLanes = 1;

std::unique_ptr<ExportFrameSource> MakeProgramExportFrameSource(const ExportFrameSourceSetup& setup, int32_t lanes);

// The factory the export queue uses unless told otherwise; `lanes` 0 means
// kDefaultExportRenderLanes, and any count is held within 1 .. 8.
ExportFrameSourceFactory MakeProgramExportFrameSourceFactory(int32_t lanes = 0);

}  // namespace mt::engine
