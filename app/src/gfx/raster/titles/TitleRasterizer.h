#pragma once
// Titles drawn into textures of the graphics device: one request's text laid out
// (TitleLayout.h), drawn with its fill, outline, drop shadow, background plates and
// per-unit animation at the request's output size. Program frames and exports, clip
// posters, the motion-graphic text plates, the automation image tools and the title
// editor each own one.
//
// Two paths over the same layout:
//  - the scene path (default): glyphs become flattened polygons (TitleSceneInks.h),
//    packed into a title scene (TitleSceneBuild.h) and drawn by the scene drawer
//    (TitleSceneGpu.h);
//  - the reference path, when the environment variable MT_TITLE_REFERENCE starts with
//    "1" (read at every call): the immediate drawing engine fills the glyph outlines
//    into processor pixels, uploaded into a texture taken by size from the rasterizer's
//    own pool. It shares no drawing code with the scene path, so each checks the other.
//
// Failures: an empty result with one sentence in LastError(), cleared on entry:
// "The title raster request is empty or invalid." (no device, or a size not above 0),
// "The shared GPU does not expose a Metal title device.", "Core Text could not lay out
// the title text.", "Metal could not allocate the title texture.", the scene builder's
// sentences, and "The shared GPU could not render the title texture.".
//
// Threads: one thread at a time per rasterizer; surfaces and their tokens may travel and
// be released on any thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/titles/TitleLayout.h"
#include "gfx/raster/titles/TitleRenderRequest.h"
#include "gfx/raster/titles/TitleTexturePool.h"

namespace mt::gfx {

class TitleRasterizer {
 public:
  TitleRasterizer();
  ~TitleRasterizer();
  TitleRasterizer(const TitleRasterizer&) = delete;
  TitleRasterizer& operator=(const TitleRasterizer&) = delete;

  // Binds the rasterizer to a device. Another device than the one held gets new, empty
  // texture pools (surfaces of the old device still out are released, never pooled).
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);
  std::optional<TitleSurface> Rasterize(const TitleRenderRequest& request);
  std::optional<TitleLayoutMetrics> Measure(const TitleRenderRequest& request,
                                            const std::vector<TitleTextRange>& ranges);
  const std::string& LastError() const;
  // This rasterizer's pool and the scene drawer's, summed.
  TitleTextureCounters Diagnostics() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when MT_TITLE_REFERENCE starts with "1".
bool TitleReferencePathSelected();

}  // namespace mt::gfx
