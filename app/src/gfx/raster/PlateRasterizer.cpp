#include "gfx/raster/PlateRasterizer.h"

#include <algorithm>

namespace mt::gfx {

struct PlateRasterizer::Impl {
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  ParticlePlatePainter particles;
  std::unique_ptr<VisualizationPlatePainter> visualizations;
  std::vector<uint8_t> pixels;
  std::string lastError;

  bool Ready(int32_t width, int32_t height) {
    if (!device) {
      lastError = "The graphics device is not available for a plate.";
      return false;
    }
    if (width <= 0 || height <= 0) {
      lastError = "A plate needs a size.";
      return false;
    }
    return true;
  }

  std::optional<PlateSurface> Upload(int32_t width, int32_t height, const char* failure) {
    auto texture = device->CreateBgra8Texture(pixels.data(), width, height);
    if (!texture) {
      lastError = failure;
      return std::nullopt;
    }
    return PlateSurface{texture->NativeTexture(), texture, width, height};
  }
};

PlateRasterizer::PlateRasterizer(std::unique_ptr<VisualizationPlatePainter> visualizations)
    : impl_(std::make_unique<Impl>()) {
  impl_->visualizations = std::move(visualizations);
}
PlateRasterizer::~PlateRasterizer() = default;

void PlateRasterizer::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  impl_->device = device;
  if (impl_->visualizations) impl_->visualizations->Configure(std::move(device));
}

std::optional<PlateSurface> PlateRasterizer::Solid(const zk::Color& color, int32_t width, int32_t height) {
  Impl& d = *impl_;
  if (!d.Ready(width, height)) return std::nullopt;
  d.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  PaintSolidPlate(color, d.pixels.data(), width, height);
  return d.Upload(width, height, "The graphics device could not upload a color plate.");
}

std::optional<PlateSurface> PlateRasterizer::Particles(const mt::project::ParticleSettings& settings, double time,
                                                       bool additive, int32_t width, int32_t height) {
  Impl& d = *impl_;
  if (!d.Ready(width, height)) return std::nullopt;
  d.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  d.particles.Paint(settings, time, additive, d.pixels.data(), width, height);
  return d.Upload(width, height, "The graphics device could not upload a particle plate.");
}

std::optional<PlateSurface> PlateRasterizer::Visualization(const VisualizationInput& input, int32_t width,
                                                           int32_t height) {
  Impl& d = *impl_;
  if (!d.Ready(width, height)) return std::nullopt;
  if (!d.visualizations) {
    d.lastError = "Music visualizations cannot be drawn, because this build has no visualization painter.";
    return std::nullopt;
  }
  auto surface = d.visualizations->Render(input, width, height);
  if (!surface) {
    d.lastError = d.visualizations->LastError();
    return std::nullopt;
  }
  surface->width = width;
  surface->height = height;
  return surface;
}

const std::string& PlateRasterizer::LastError() const {
  return impl_->lastError;
}

}  // namespace mt::gfx
