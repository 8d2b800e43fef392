#pragma once
// Renders one Graphic (a motion-graphic definition placed on a clip as an instance) at one
// time into one texture of a requested size. The definition's nodes are resolved at the
// sampled time; each visible shape, text, text unit and video slot becomes a composite
// layer (shapes through resolution, the shape caches and either the shape kernel or
// processor coverage; text through the text plate provider; slots as placed pictures);
// isolated groups and a letterboxed canvas are drawn on surfaces of their own; the
// rasterizer's own compositor composites the surfaces and then the whole.
//
// Failures: Rasterize answers nothing and LastError() holds one sentence (cleared at the
// start of every call). Of a failed call only cache entries and statistics remain.
//
// Threads: one rasterizer is used by one thread at a time; every caller owns its own.
// Processor coverage may use worker threads inside a call and waits for them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/GraphicSlots.h"
#include "gfx/raster/GraphicTextPlates.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::gfx {

// 0: interactive rendering (text plates may be cached); any other value renders without.
using GraphicRasterQuality = int32_t;

struct GraphicRenderRequest {
  int32_t width = 0;  // output pixels; both must be positive
  int32_t height = 0;
  int64_t time = 0;  // ticks of the instance's own timeline
  GraphicRasterQuality quality = 0;
  bool gpuShapes = true;  // shapes on the shape kernel, processor coverage as fallback
  const mt::project::GraphicDefinition* definition = nullptr;
  const mt::project::GraphicInstance* instance = nullptr;
  std::vector<GraphicMediaFrame> mediaFrames;
  bool compositeOption = true;  // the composites keep a transparent background
};

// The rendered Graphic: BGRA 8-bit premultiplied, sRGB, of the request's size.
struct GraphicSurface {
  zk::ui::Texture* texture = nullptr;
  std::shared_ptr<void> owner;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t matrix = 1;     // rgb
  uint8_t range = 2;      // full
  uint8_t transfer = 1;   // srgb
  uint8_t primaries = 2;  // bt709
  int32_t bitDepth = 8;
};

// Counters that accumulate over calls until reset; times in microseconds.
struct GraphicShapeRasterStats {
  int64_t cpu_shapes = 0;      // rasterized on the processor and uploaded
  int64_t gpu_shapes = 0;      // drawn by the shape kernel
  int64_t gpu_shape_hits = 0;  // served from the kernel plate cache
  int64_t shape_bounds_us = 0;
  int64_t shape_resolve_us = 0;
  int64_t shape_lookup_us = 0;
  int64_t shape_record_us = 0;
  int64_t shape_flush_us = 0;
  int64_t shape_cpufill_us = 0;
  int64_t group_comp_us = 0;
  int64_t final_comp_us = 0;
  int64_t isolated_groups = 0;
  int64_t flattened_groups = 0;
};

class GraphicRasterizer {
 public:
  GraphicRasterizer();
  ~GraphicRasterizer();
  GraphicRasterizer(const GraphicRasterizer&) = delete;
  GraphicRasterizer& operator=(const GraphicRasterizer&) = delete;

  // Another device than the one held empties the shape caches and the transparent
  // texture, then configures the compositor, the text plates and the shape kernel.
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);
  // The text plate provider (the title renderer); without one, text nodes fail.
  void SetTextPlates(std::unique_ptr<GraphicTextPlates> textPlates);

  std::optional<GraphicSurface> Rasterize(const GraphicRenderRequest& request);
  // The same from nodes the caller resolved at `request.time` (paint order, groups before
  // their children); the definition supplies canvas, fit and media parameters.
  std::optional<GraphicSurface> RasterizeNodes(const GraphicRenderRequest& request,
                                               const std::vector<mt::project::GraphicNode>& nodes);

  const std::string& LastError() const;
  GraphicShapeRasterStats GetShapeRasterStats() const;
  void ResetShapeRasterStats();

  // Diagnostics for tests: cache sizes and compositor calls so far.
  size_t CachedShapeCount() const;
  size_t CachedGpuShapeCount() const;
  uint64_t CompositeCalls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mt::gfx
