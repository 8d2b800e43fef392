#pragma once
// Generated clips have no media of their own; their picture is a plate made on demand.
// The plate rasterizer makes solid colour, particle and music visualization plates as
// textures on the graphics device. The visualization painter (the GPU program that draws
// a VisualizationGpuData block) is reached through the small interface below.
//
// Failures: an empty result and one sentence in LastError() (a success leaves it as it
// was). Threads: one thread at a time per rasterizer; no locks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/PlatePainters.h"
#include "gfx/raster/VisualizationInput.h"

namespace mt::gfx {

struct PlateSurface {
  zk::ui::Texture* texture = nullptr;
  std::shared_ptr<zk::ui::GraphicsTexture> graphicsTexture;
  int32_t width = 0;
  int32_t height = 0;
};

// What draws a visualization plate from its input.
class VisualizationPlatePainter {
 public:
  virtual ~VisualizationPlatePainter() = default;
  virtual void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) = 0;
  virtual std::optional<PlateSurface> Render(const VisualizationInput& input, int32_t width, int32_t height) = 0;
  virtual const std::string& LastError() const = 0;
};

class PlateRasterizer {
 public:
  explicit PlateRasterizer(std::unique_ptr<VisualizationPlatePainter> visualizations = nullptr);
  ~PlateRasterizer();
  PlateRasterizer(const PlateRasterizer&) = delete;
  PlateRasterizer& operator=(const PlateRasterizer&) = delete;

  // Keeps the device and hands it to the visualization painter.
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device);

  std::optional<PlateSurface> Solid(const zk::Color& color, int32_t width, int32_t height);
  std::optional<PlateSurface> Particles(const mt::project::ParticleSettings& settings, double time, bool additive,
                                        int32_t width, int32_t height);
  std::optional<PlateSurface> Visualization(const VisualizationInput& input, int32_t width, int32_t height);

  const std::string& LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mt::gfx
