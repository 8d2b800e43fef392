#pragma once
// The renderer's own state beside its public members: the immediate path's
// bitmap and drawing context, the backdrop and stills, and the caches of the
// immediate drawing operations. Only the renderer's sources include this.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/device/Texture.h"
#include "framework/ui/render/raster/Canvas.h"

namespace zk::ui {

struct Renderer::Impl {
  std::shared_ptr<render::DrawableLayer> view;

  // Immediate path: one bitmap, rowPitch bytes a row (width × 4 rounded up
  // to 256), and the context of the frame under way; the context stays open
  // after EndDraw until the next BeginDraw or Resize.
  std::vector<std::uint32_t> bitmap;
  std::size_t rowPitch = 0;
  std::unique_ptr<raster::Canvas> context;
  std::vector<float> cgOpacity{1.0f};
  std::uint64_t presentedFrames = 0;

  // Pictures to compose under the immediate bitmap this frame.
  struct PresentationDraw {
    std::shared_ptr<Texture> texture;
    std::array<zk::Point, 4> corners;  // points: top left, top right, bottom left, bottom right
    zk::Rect source;                   // fractions of the texture
    zk::Rect clip;                     // points, within the target
    float opacity = 1.0f;
    SurfaceRotation rotation = SurfaceRotation::None;
  };
  std::vector<PresentationDraw> presentationDraws;

  // Display-list path: the frame's clear colour.
  zk::Color clearColor;
  bool clearColorSet = false;

  // Backdrop: the native target, painted by a native pass, shown under the
  // interface.
  std::shared_ptr<Texture> backdropTexture;
  bool backdropRequested = false;
  bool backdropReusable = false;
  std::uint32_t presentationDrawsThisFrame = 0;
  std::uint32_t presentationDrawsLastFrame = 0;
  std::unique_ptr<render::DisplayList> backdropList;
  zk::Color backdropClearColor;

  // Frame stills.
  std::vector<std::uint32_t> stillPixels;
  std::size_t stillRowPitch = 0;
  std::unique_ptr<render::DisplayList> stillList;
  zk::Color stillClearColor;
  bool stillClearColorSet = false;

  // ---- caches of the immediate drawing operations -----------------------------
  struct Held {
    std::vector<std::uint32_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t version = 0;
    ImageAlpha alpha = ImageAlpha::Opaque;
    raster::ImageView View() const {
      return {pixels.data(), width, height, static_cast<std::size_t>(width), alpha == ImageAlpha::Opaque};
    }
  };
  struct PatternKey {
    std::uint32_t id = 0;
    std::uint32_t ink = 0;
    std::uint32_t background = 0;
    std::uint32_t scale256 = 0;
    friend bool operator==(const PatternKey&, const PatternKey&) = default;
  };
  struct PatternKeyHash {
    std::size_t operator()(const PatternKey& k) const noexcept;
  };
  struct DashedRunKey {
    std::int32_t length16 = 0, width16 = 0, dash16 = 0, phase16 = 0;
    std::uint32_t color = 0;
    std::int32_t scale16 = 0;
    bool roundCap = false;
    std::int32_t bits = 0;
    friend bool operator==(const DashedRunKey&, const DashedRunKey&) = default;
  };
  struct DashedRunKeyHash {
    std::size_t operator()(const DashedRunKey& k) const noexcept;
  };
  struct CropKey {
    std::uint32_t texture = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CropKey&, const CropKey&) = default;
  };
  struct CropKeyHash {
    std::size_t operator()(const CropKey& k) const noexcept;
  };
  struct GpuTexture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool linear = false;
    std::uint32_t imageIndex = render::kNoImage;
    std::uint64_t version = 1;
  };
  struct SpectrogramImage {
    std::uint64_t revision = 0;
    std::size_t columns = 0;
    std::size_t rows = 0;
    std::vector<std::uint32_t> pixels;
  };

  std::unordered_map<PatternKey, Held, PatternKeyHash> patterns;
  std::unordered_map<DashedRunKey, Held, DashedRunKeyHash> dashedRuns;
  std::deque<DashedRunKey> dashedRunOrder;
  std::size_t dashedRunBytes = 0;
  std::unordered_map<const void*, Held> imagesByKey;
  std::unordered_map<std::uint32_t, Held> imagesByHandle;
  std::unordered_map<CropKey, Held, CropKeyHash> crops;
  std::unordered_map<std::uint32_t, std::unique_ptr<GpuTexture>> gpuTextures;
  std::unordered_map<const void*, SpectrogramImage> spectrograms;
  std::uint64_t spectrogramBuilds = 0;

  // Reused buffers of the waveform operations.
  std::vector<WaveformColumn> envelopeColumns;
  std::vector<zk::Rect> peakRects;
  std::vector<zk::Rect> rmsRects;
};

}  // namespace zk::ui
