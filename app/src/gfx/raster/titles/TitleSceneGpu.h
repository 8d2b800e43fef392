#pragma once
// The drawer of built title scenes on the graphics device: walks the built steps in
// order in one pass of the device's command queue (rows spread over the device's
// worker pool; every pixel is computed by one thread from the same inputs, so one
// thread and fifteen give the same bytes) and publishes the write of its output
// texture, so readers wait for it.
//
// Per pass: clears write zero; fill coverage adds the exact area a shape encloses (the
// framework's coverage rasterizer, band by band) to the fill mask, at most 1; outline
// coverage writes max(area, clamp(width + 0.5 − distance to the nearest segment, 0, 1))
// to the outline mask; the shadow lays its taps over each other (bilinear samples of
// the fill mask less the tap offset, × weight × ink opacity; covered += a(1 − covered));
// the outline composite uses c(k + 1) / (ck + 1) with k the text contrast; the fill
// composite lifts coverage by c(1 − c) / 2, shapes it by 1/1.8 (light inks) or its
// complement (dark inks) weighted by luminance (0.299, 0.587, 0.114), mixed in by k;
// colour shapes shape their own area the same way; bitmaps are sampled bilinearly
// (transparent outside) at the inversely transformed pixel centre; the layer composite
// adds layer × opacity; plates cover clamp(0.5 − signed distance to the rounded
// rectangle, 0, 1). Everything composites source-over in premultiplied floats and is
// rounded to bytes once at the end.
//
// Threads: one drawer per title rasterizer, one thread at a time; surfaces may travel.

#include <memory>
#include <optional>
#include <string>

#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/titles/TitleSceneBuild.h"
#include "gfx/raster/titles/TitleTexturePool.h"

namespace mt::gfx {

namespace detail {
struct TitleScenePlanes;
}  // namespace detail

class TitleSceneGpu {
 public:
  TitleSceneGpu();
  ~TitleSceneGpu();
  TitleSceneGpu(const TitleSceneGpu&) = delete;
  TitleSceneGpu& operator=(const TitleSceneGpu&) = delete;

  // Binds the drawer to a device; textures made for an earlier one are never reused.
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);
  // The scene drawn at its size; empty with LastError on failure.
  std::optional<TitleSurface> Draw(const titlescene::Scene& scene, const titlescene::Built& built);
  const std::string& LastError() const { return lastError_; }
  TitleTextureCounters Diagnostics() const;

 private:
  std::shared_ptr<zk::ui::GraphicsDevice> device_;
  std::shared_ptr<zk::ui::CommandQueue> queue_;
  std::shared_ptr<TitleTexturePool> pool_;
  // Working planes of the passes, reused frame to frame (one queue runs one pass at a time).
  std::shared_ptr<detail::TitleScenePlanes> planes_;
  std::string lastError_;
};

}  // namespace mt::gfx
