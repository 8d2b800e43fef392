#pragma once
// Where a layer's picture lands in the output: a clip's motion and its media's
// display geometry turned into the compositor's quad (position, anchor, scale
// per axis, rotation), and the small operations around it: composing a nested
// placement into its host's, re-expressing a placement for a surface of
// another size, the raster sizes of vector media and reduced decodes, titles
// measured in output pixels, and a finished request turned with the output.
//
// Three sizes recur: the source (pixels of the picture drawn), the canvas
// (pixels of the sequence frame the motion is authored in) and the output
// (pixels rendered; the canvas divided for previews or scaled for export).
// kx = output width / max(canvas width, 1), ky likewise, convert canvas
// measurements to output pixels.
//
// Pure functions of their arguments; any thread.

#include <cstdint>
#include <utility>

#include "gfx/compositor/CompositeRequest.h"
#include "project/MediaItem.h"
#include "project/Motion.h"
#include "project/TitleText.h"

namespace mt::engine {

struct LayerPlacement {
  float positionX = 0.0f;  // output pixels, y downward: where the anchor lands
  float positionY = 0.0f;
  float anchorX = 0.0f;  // source pixels (canvas pixels for pictures drawn at output size)
  float anchorY = 0.0f;
  float scaleX = 1.0f;  // output pixels per source pixel, along the source's axes
  float scaleY = 1.0f;
  float rotation = 0.0f;  // degrees, about the anchor, after scaling

  friend bool operator==(const LayerPlacement&, const LayerPlacement&) = default;
};

// How a layer's picture was made.
struct PlacementSource {
  bool rasterizedAtOutput = false;  // drawn by the program at output size (titles, solids, generated)
  bool useMediaGeometry = false;    // decoded media: pixel aspect, rotation and proxies apply
};

struct RasterSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const RasterSize&, const RasterSize&) = default;
};

LayerPlacement PlaceVideoLayer(const project::Motion& motion, const project::MediaItem& media, std::int32_t sourceWidth,
                               std::int32_t sourceHeight, std::int32_t canvasWidth, std::int32_t canvasHeight,
                               std::int32_t outputWidth, std::int32_t outputHeight, std::int64_t time,
                               PlacementSource source);

// The inner placement (authored in a nested sequence's pixels) placed by the
// outer one (the nested clip's placement in its host).
LayerPlacement ComposeLayerPlacement(const LayerPlacement& outer, const LayerPlacement& inner);

// The same output area for a surface of surfaceWidth x surfaceHeight that was
// placed as placedWidth x placedHeight; unchanged when a size is below 1 or
// the sizes agree.
LayerPlacement RestatePlacementForSurface(const LayerPlacement& placement, std::int32_t placedWidth,
                                          std::int32_t placedHeight, std::int32_t surfaceWidth,
                                          std::int32_t surfaceHeight);

// A raster edge snapped up a ladder (32 ... 8192) so small zoom changes reuse
// a raster; 1 below 2, 8192 past 7680.
std::int32_t SnapVectorEdge(std::int32_t edge);

// The size at which vector media (SVG, Lottie) is drawn for a layer.
RasterSize VectorRasterTarget(const project::Motion& motion, const project::MediaItem& media, std::int32_t canvasWidth,
                              std::int32_t canvasHeight, std::int32_t outputWidth, std::int32_t outputHeight,
                              std::int64_t time);

// A reduced size to decode a source shown smaller than its native size;
// (0, 0) when the source size is not positive.
RasterSize LayerConversionTarget(const project::Motion& motion, const project::MediaItem& media,
                                 std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t canvasWidth,
                                 std::int32_t canvasHeight, std::int32_t outputWidth, std::int32_t outputHeight,
                                 std::int64_t time, PlacementSource source);

// A copy of the title with its measurements in output pixels.
project::TitleText ScaleTitleForOutput(const project::TitleText& title, std::int32_t canvasWidth,
                                       std::int32_t canvasHeight, std::int32_t outputWidth, std::int32_t outputHeight);

// Turns a finished request for an output rotated by `degrees` (only 90, 180
// and 270, after reduction into 0..359, change anything).
void ApplyProgramOutputRotation(gfx::CompositeRequest& request, std::int32_t degrees);

}  // namespace mt::engine
