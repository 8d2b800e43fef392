#pragma once
// Draws the interface on the graphics device: each finished display list
// becomes one command buffer that batches the list into primitives, uploads
// new glyph-atlas rows, copies an optional backdrop under the interface, runs
// the interface shader over the whole target in one pass, presents and
// commits. The path owns its target (a window's drawable layer or an
// offscreen texture), a frame scheduler of three slots, a primitive batcher,
// three rotating sets of frame buffers and the image table.
//
// Frames are never waited for: BeginFrame answers null when three frames are
// between begin and completion, when the last drawable was slow to come (one
// frame is skipped) or when a layer path is ahead of its pacing interval
// (three quarters of a display refresh). EndFrame blocks only before a
// whole-atlas upload (on the previous frame) and when a capture was asked for
// (on its own frame).
//
// The image table gives every image the interface draws a slot: uploaded from
// processor pixels (re-uploaded only when the caller's version changes, into a
// fresh buffer, so frames in flight keep what they were given) or adopted from
// a texture another part of the program renders (the frame then waits for the
// texture's published write). Released and unused adopted slots retire four
// committed frames later; an adopted texture lives while it is adopted again
// at least once every eight committed frames. Image index 0xFFFFFFFF means no
// image and is every refusal's answer.
//
// Threads: the interface thread, except the command buffers, which run on the
// device's queue thread and pool and only count completed frames and give
// back the in-flight allowance when they finish.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/gpu/GpuRuntime.h"
#include "framework/ui/render/CoverageProvider.h"
#include "framework/ui/render/DisplayList.h"
#include "framework/ui/render/device/Texture.h"

namespace zk::ui::render {

// A window's drawable surface as the render path uses it.
class DrawableLayer {
 public:
  virtual ~DrawableLayer() = default;
  // The next BGRA8 texture of the drawable size to draw into; null when none is free.
  virtual std::shared_ptr<Texture> NextDrawable() = 0;
  // Shows a finished drawable; called on the device's queue thread once the
  // frame's pass has written it.
  virtual void Present(const std::shared_ptr<Texture>& drawable) = 0;
  virtual void SetDrawableSize(std::uint32_t width, std::uint32_t height) = 0;
  // The display's highest refresh rate; 0 or less when unknown.
  virtual int MaximumFramesPerSecond() const = 0;
};

struct CostSummary {
  double p50Ms = 0.0;
  double p99Ms = 0.0;
  double maxMs = 0.0;
  std::uint64_t samples = 0;
};

// Sorted copy; p50 at floor(n / 2), p99 at floor(n × 0.99), each clamped to n − 1.
CostSummary SummarizeCosts(const std::vector<double>& samples);
// The length a frame buffer grows to for `bytes`: at least 256; an existing
// length that suffices is kept; otherwise it doubles from the current length
// (4096 for none). Buffers never shrink.
std::size_t GrownBufferLength(std::size_t current, std::size_t bytes);
// Frame spacing on a layer: (750000 / fps) × 1000 ns, integer division; 60 fps
// when `fps` is 0 or less.
std::int64_t PacingIntervalNanos(int fps);

class GpuRenderPath {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  GpuRenderPath();
  ~GpuRenderPath();
  GpuRenderPath(const GpuRenderPath&) = delete;
  GpuRenderPath& operator=(const GpuRenderPath&) = delete;

  bool Initialize(std::shared_ptr<DrawableLayer> layer, std::uint32_t width, std::uint32_t height);
  // The runtime is accepted and not used by this path.
  bool InitializeOffscreen(std::uint32_t width, std::uint32_t height,
                           const std::shared_ptr<zk::gpu::GpuRuntime>& runtime);
  bool Resize(std::uint32_t width, std::uint32_t height);
  bool IsValid() const;
  void DebugForceDeviceRemoval();
  void SetPreferredAdapterLuid(std::uint64_t luid);
  zk::gpu::MemorySnapshot MemorySnapshot() const;
  // The glyph atlas that text and icons draw from (not owned; may be null).
  void SetGlyphAtlas(GlyphAtlasSource* atlas);
  void SetClockForTesting(Clock clock);

  DisplayList* BeginFrame();
  bool EndFrame(DisplayList* list, const zk::Color& clear, float dpiScale);

  void* MetalCommandQueue() const;
  // Keeps a texture (BGRA8) to copy under the next encoded frame.
  void SetBackdropTexture(void* texture);
  void RequestCapture();
  bool TakeCapture(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height);
  bool ReadTarget(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height);
  void InvalidateGlyphCache();
  std::uint64_t ReadCompleteValue() const;
  void* ReadCompleteFenceHandle() const { return nullptr; }

  std::uint64_t DisplayNotReadyFrames() const;
  std::uint64_t SubmitRefusedFrames() const;
  std::uint64_t CaptureFailedFrames() const;
  std::uint32_t DeferredCommands() const;
  std::uint64_t TotalDeferredCommands() const;
  std::uint64_t UnsupportedCommands() const;
  std::uint64_t AtlasUploads() const;
  std::uint64_t PresentedFrames() const;
  std::uint64_t DroppedFrames() const;
  std::uint64_t GlyphRunsCached() const;
  std::uint64_t LatePresents() const { return 0; }
  std::uint64_t SubmittedFrames() const;
  std::int64_t MinPresentIntervalNanos() const;
  // Length in bytes of frame buffer set k's primitive buffer (0 before use).
  std::size_t PrimitiveBufferLength(std::size_t set) const;

  CostSummary SubmitCost() const;
  CostSummary BatchCost() const;
  CostSummary UploadCost() const;
  CostSummary PresentCost() const;
  void ResetCosts();
  std::string DiagnosticReport() const;

  // ---- the image table ------------------------------------------------------
  // Pixels are BGRA8 (4 bytes a pixel) or, with halfFloat, RGBA binary16
  // (8 bytes), rows tight, top row first. An image wider or higher than the
  // device's maximum dimension, or one that would take the device past its
  // working-set budget, is refused.
  std::uint32_t AcquireImage(const void* key, const void* pixels, int width, int height, std::uint64_t version,
                             bool premultiplied, bool halfFloat);
  // Adopts a BGRA8 or BGR10A2 shader-readable texture of exactly that size.
  std::uint32_t AdoptMetalTexture(const void* key, void* texture, int width, int height, std::uint64_t version);
  void ReleaseImage(const void* key);
  void ReleaseAdoptedImage(const void* key);
  std::uint32_t AdoptGpuTexture(const void* key, const zk::gpu::Texture& texture, int width, int height,
                                std::uint64_t version, bool premultiplied, bool halfFloat,
                                const zk::gpu::SyncPoint& ready);
  std::uint32_t AdoptSharedImage(const void* key, void* image, int width, int height);
  bool WaitForSharedWrite(void* image, std::uint64_t value);
  bool UsesRuntime(const std::shared_ptr<zk::gpu::GpuRuntime>& runtime) const;
  std::size_t LiveImages() const;
  std::uint64_t RetiredImages() const;
  // The texture in a slot (null for a free or unknown slot).
  std::shared_ptr<Texture> ImageTexture(std::uint32_t index) const;
  // Adopted textures the frame being recorded will wait for.
  std::size_t ReadTextureCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zk::ui::render
