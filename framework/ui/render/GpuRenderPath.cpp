#include "framework/ui/render/GpuRenderPath.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <semaphore>
#include <unordered_map>

#include "framework/ui/render/FrameScheduler.h"
#include "framework/ui/render/PrimitiveBatcher.h"
#include "framework/ui/render/UiShader.h"
#include "framework/ui/render/device/GpuWrites.h"

namespace zk::ui::render {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kFramesInFlight = 3;
constexpr std::size_t kCostSamples = 4096;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) / 1e6;
}

std::uint8_t Unorm8(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// A processor buffer that grows like the GPU's frame buffers. A frame's pass
// holds the buffers it reads, so they outlive the render path if need be.
struct FrameBuffer {
  std::shared_ptr<std::vector<std::uint8_t>> bytes = std::make_shared<std::vector<std::uint8_t>>();
  std::size_t length = 0;
  void Ensure(std::size_t needed) {
    const std::size_t grown = GrownBufferLength(length, needed);
    if (grown == length) return;
    bytes = std::make_shared<std::vector<std::uint8_t>>(grown, 0);
    length = grown;
  }
  std::uint8_t* Data() { return bytes->data(); }
};

struct FrameBuffers {
  FrameBuffer primitives;
  FrameBuffer transforms;
  FrameBuffer colorMatrices;
};

}  // namespace

CostSummary SummarizeCosts(const std::vector<double>& samples) {
  if (samples.empty()) return {};
  std::vector<double> sorted = samples;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const std::size_t p50 = std::min(n / 2, n - 1);
  const std::size_t p99 = std::min(static_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.99)), n - 1);
  return {sorted[p50], sorted[p99], sorted.back(), n};
}

std::size_t GrownBufferLength(std::size_t current, std::size_t bytes) {
  const std::size_t needed = std::max<std::size_t>(bytes, 256);
  if (current >= needed) return current;
  std::size_t length = current == 0 ? 4096 : current;
  while (length < needed) length *= 2;
  return length;
}

std::int64_t PacingIntervalNanos(int fps) {
  const std::int64_t f = fps > 0 ? fps : 60;
  return (750000 / f) * 1000;
}

struct GpuRenderPath::Impl {
  struct ImageEntry {
    std::shared_ptr<Texture> texture;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    bool halfFloat = false;
    bool adopted = false;
    std::uint64_t lastAdoptedFrame = 0;
    std::uint64_t retireAtFrame = 0;
  };

  std::shared_ptr<SharedMetal> shared;
  std::weak_ptr<DrawableLayer> layer;
  std::shared_ptr<Texture> offscreenTarget;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  FrameScheduler scheduler{kFramesInFlight};
  PrimitiveBatcher batcher;
  GlyphAtlasSource* atlas = nullptr;
  std::shared_ptr<Texture> atlasTexture;
  std::uint64_t uploadedAtlasGeneration = kAllOnes;
  std::shared_ptr<std::counting_semaphore<>> inFlight =
      std::make_shared<std::counting_semaphore<>>(static_cast<std::ptrdiff_t>(kFramesInFlight));
  bool slotHeld = false;
  FrameBuffers frameBuffers[kFramesInFlight];
  std::uint64_t bufferSlot = 0;
  std::vector<ImageEntry> images;
  std::unordered_map<const void*, std::uint32_t> imageSlots;
  std::vector<std::uint32_t> freeImageSlots;
  std::uint64_t submittedFrames = 0;
  std::shared_ptr<CommandBuffer> lastCommandBuffer;
  std::uint64_t retiredImages = 0;
  std::vector<std::shared_ptr<Texture>> readTextures;
  std::shared_ptr<Texture> backdrop;
  std::uint32_t deferredCommands = 0;
  std::uint64_t totalDeferredCommands = 0;
  std::uint64_t unsupportedCommands = 0;
  std::uint64_t displayNotReadyFrames = 0;
  std::uint64_t submitRefusedFrames = 0;
  std::uint64_t captureFailedFrames = 0;
  std::uint64_t presentedFrames = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> completedFrames = std::make_shared<std::atomic<std::uint64_t>>(0);
  bool lateDrawable = false;
  std::chrono::steady_clock::time_point lastPresentTime{};
  std::int64_t minPresentInterval = PacingIntervalNanos(60);
  std::uint64_t atlasUploads = 0;
  bool captureRequested = false;
  bool captureReady = false;
  std::vector<std::uint8_t> capturePixels;
  std::uint32_t captureWidth = 0;
  std::uint32_t captureHeight = 0;
  std::vector<double> submitSamples, batchSamples, uploadSamples, presentSamples;
  std::uint64_t sampleCount = 0;
  Clock clock = [] { return std::chrono::steady_clock::now(); };

  bool HasTarget() const { return !layer.expired() || offscreenTarget != nullptr; }

  void CreateAtlasTexture() {
    atlasTexture = shared->device->NewTexture({.format = PixelFormat::R8Unorm,
                                               .width = GlyphAtlasSource::kSize,
                                               .height = GlyphAtlasSource::kSize,
                                               .usage = kUsageShaderRead});
  }

  void Sample(std::vector<double>& samples, double value) const {
    if (samples.size() < kCostSamples) {
      samples.push_back(value);
    } else {
      samples[sampleCount % kCostSamples] = value;
    }
  }

  void Retire(std::uint32_t slot) { images[slot].retireAtFrame = submittedFrames + 4; }

  void ForgetKeyOf(std::uint32_t slot) {
    for (auto it = imageSlots.begin(); it != imageSlots.end(); ++it) {
      if (it->second == slot) {
        imageSlots.erase(it);
        return;
      }
    }
  }

  std::uint32_t FillSlot(const void* key, ImageEntry entry) {
    std::uint32_t slot;
    if (!freeImageSlots.empty()) {
      slot = freeImageSlots.back();
      freeImageSlots.pop_back();
      images[slot] = std::move(entry);
    } else {
      slot = static_cast<std::uint32_t>(images.size());
      images.push_back(std::move(entry));
    }
    imageSlots[key] = slot;
    return slot;
  }

  void RetireImages() {
    for (std::uint32_t i = 0; i < images.size(); ++i) {
      ImageEntry& e = images[i];
      if (e.adopted && e.retireAtFrame == 0 && submittedFrames > e.lastAdoptedFrame + 8) {
        ForgetKeyOf(i);
        Retire(i);
      }
      if (e.retireAtFrame != 0 && e.retireAtFrame <= submittedFrames) {
        e = ImageEntry{};
        freeImageSlots.push_back(i);
        ++retiredImages;
      }
    }
  }

  bool ReadTexture(const std::shared_ptr<Texture>& texture, std::vector<std::uint8_t>& pixels, std::uint32_t& w,
                   std::uint32_t& h) {
    if (!texture) return false;
    std::shared_ptr<CommandBuffer> buffer = shared->commandQueue->NewCommandBuffer();
    auto copy = std::make_shared<std::vector<std::uint8_t>>();
    buffer->EncodePass([texture, copy] {
      const std::shared_ptr<const TextureImage> contents = texture->Contents();
      if (!contents) return false;
      *copy = contents->Bytes();
      return true;
    });
    buffer->Commit();
    buffer->WaitUntilCompleted();
    if (buffer->Status() != CommandBufferStatus::Completed) return false;
    pixels = std::move(*copy);
    w = texture->Width();
    h = texture->Height();
    return true;
  }
};

GpuRenderPath::GpuRenderPath() : impl_(std::make_unique<Impl>()) {}

GpuRenderPath::~GpuRenderPath() {
  if (impl_->slotHeld) impl_->inFlight->release();
}

bool GpuRenderPath::Initialize(std::shared_ptr<DrawableLayer> layer, std::uint32_t width, std::uint32_t height) {
  if (!layer || width == 0 || height == 0) return false;
  impl_->shared = ProcessMetal();
  if (!impl_->shared) return false;
  layer->SetDrawableSize(width, height);
  impl_->minPresentInterval = PacingIntervalNanos(layer->MaximumFramesPerSecond());
  impl_->layer = layer;
  impl_->width = width;
  impl_->height = height;
  impl_->CreateAtlasTexture();
  return true;
}

bool GpuRenderPath::InitializeOffscreen(std::uint32_t width, std::uint32_t height,
                                        const std::shared_ptr<zk::gpu::GpuRuntime>&) {
  if (width == 0 || height == 0) return false;
  impl_->shared = ProcessMetal();
  if (!impl_->shared) return false;
  impl_->width = width;
  impl_->height = height;
  if (!Resize(width, height)) return false;
  impl_->CreateAtlasTexture();
  return true;
}

bool GpuRenderPath::Resize(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || !impl_->shared) return false;
  impl_->width = width;
  impl_->height = height;
  if (const std::shared_ptr<DrawableLayer> layer = impl_->layer.lock()) {
    layer->SetDrawableSize(width, height);
    return true;
  }
  if (impl_->offscreenTarget && impl_->offscreenTarget->Width() == width &&
      impl_->offscreenTarget->Height() == height) {
    return true;
  }
  impl_->offscreenTarget = impl_->shared->device->NewTexture({.format = impl_->shared->pixelFormat,
                                                              .width = width,
                                                              .height = height,
                                                              .usage = kUsageShaderRead | kUsageRenderTarget});
  return impl_->offscreenTarget != nullptr;
}

bool GpuRenderPath::IsValid() const {
  return impl_->shared != nullptr && impl_->HasTarget();
}

void GpuRenderPath::DebugForceDeviceRemoval() {
  impl_->layer.reset();
  impl_->offscreenTarget.reset();
}

void GpuRenderPath::SetPreferredAdapterLuid(std::uint64_t) {}

zk::gpu::MemorySnapshot GpuRenderPath::MemorySnapshot() const {
  return {};
}

void GpuRenderPath::SetGlyphAtlas(GlyphAtlasSource* atlas) {
  impl_->atlas = atlas;
  impl_->uploadedAtlasGeneration = kAllOnes;
}

void GpuRenderPath::SetClockForTesting(Clock clock) {
  impl_->clock = std::move(clock);
}

DisplayList* GpuRenderPath::BeginFrame() {
  Impl& m = *impl_;
  if (!m.shared || !m.HasTarget()) return nullptr;
  if (!m.slotHeld) {
    if (!m.inFlight->try_acquire()) {
      ++m.displayNotReadyFrames;
      return nullptr;
    }
    const bool early = !m.layer.expired() &&
                       std::chrono::duration_cast<std::chrono::nanoseconds>(m.clock() - m.lastPresentTime).count() <
                           m.minPresentInterval;
    if (m.lateDrawable || early) {
      m.lateDrawable = false;
      m.inFlight->release();
      ++m.displayNotReadyFrames;
      return nullptr;
    }
    m.slotHeld = true;
  }
  m.readTextures.clear();
  m.backdrop.reset();
  return m.scheduler.BeginFrame();
}

bool GpuRenderPath::EndFrame(DisplayList* list, const zk::Color& clear, float dpiScale) {
  Impl& m = *impl_;
  if (!m.shared || !m.HasTarget() || list == nullptr) return false;
  const auto t0 = m.clock();
  m.scheduler.EndFrame(list);
  DisplayList* submitted = m.scheduler.AcquireForSubmit();
  if (submitted == nullptr) return false;
  struct Release {
    FrameScheduler& scheduler;
    DisplayList* list;
    ~Release() { scheduler.ReleaseSubmitted(list); }
  } release{m.scheduler, submitted};

  if (m.atlas != nullptr) m.atlas->BeginFrame();
  m.RetireImages();

  const auto tb0 = m.clock();
  const float scale = dpiScale > 0.0f ? dpiScale : 1.0f;
  m.batcher.Build(*submitted, m.atlas, scale, false);
  m.deferredCommands = m.batcher.deferredCount;
  m.totalDeferredCommands += m.batcher.deferredCount;
  m.unsupportedCommands += submitted->unsupportedCount;
  const auto tb1 = m.clock();

  // Atlas rows changed since the last upload (all of them after a reset).
  double uploadMs = 0.0;
  if (m.atlasTexture && m.atlas != nullptr && m.atlas->Generation() != m.uploadedAtlasGeneration) {
    const auto tu0 = m.clock();
    std::uint32_t begin = m.atlas->DirtyRowBegin();
    std::uint32_t end = m.atlas->DirtyRowEnd();
    if (m.uploadedAtlasGeneration == kAllOnes) {
      begin = 0;
      end = GlyphAtlasSource::kSize;
    }
    end = std::min(end, GlyphAtlasSource::kSize);
    if (begin == 0 && end == GlyphAtlasSource::kSize && m.lastCommandBuffer) m.lastCommandBuffer->WaitUntilCompleted();
    if (begin < end) {
      m.atlasTexture->ReplaceRegion(0, begin, GlyphAtlasSource::kSize, end - begin,
                                    m.atlas->Pixels() + std::size_t{begin} * GlyphAtlasSource::kSize,
                                    GlyphAtlasSource::kSize);
      ++m.atlasUploads;
      uploadMs = Milliseconds(m.clock() - tu0);
    }
    m.atlas->MarkUploaded();
    m.uploadedAtlasGeneration = m.atlas->Generation();
  }

  std::shared_ptr<Texture> target = m.offscreenTarget;
  std::shared_ptr<DrawableLayer> layer;
  if (!target) {
    layer = m.layer.lock();
    if (!layer) {
      ++m.submitRefusedFrames;
      return false;
    }
    const auto td0 = m.clock();
    target = layer->NextDrawable();
    m.lateDrawable = std::chrono::duration_cast<std::chrono::nanoseconds>(m.clock() - td0).count() > 4000000;
    if (!target) {
      ++m.submitRefusedFrames;
      return false;
    }
  }

  FrameBuffers& buffers = m.frameBuffers[m.bufferSlot % kFramesInFlight];
  ++m.bufferSlot;
  const std::size_t primitiveBytes = m.batcher.primitives.size() * sizeof(Primitive);
  const std::size_t transformCount = std::max<std::size_t>(m.batcher.transforms.size(), 1);
  buffers.primitives.Ensure(primitiveBytes);
  buffers.transforms.Ensure(transformCount * sizeof(Transform));
  if (primitiveBytes != 0) std::memcpy(buffers.primitives.Data(), m.batcher.primitives.data(), primitiveBytes);
  if (m.batcher.transforms.empty()) {
    const Transform identity;
    std::memcpy(buffers.transforms.Data(), &identity, sizeof(identity));
  } else {
    std::memcpy(buffers.transforms.Data(), m.batcher.transforms.data(), transformCount * sizeof(Transform));
  }
  const std::size_t matrixCount = m.batcher.colorMatrices.size();
  if (matrixCount != 0) {
    buffers.colorMatrices.Ensure(matrixCount * sizeof(ColorMatrix));
    std::memcpy(buffers.colorMatrices.Data(), m.batcher.colorMatrices.data(), matrixCount * sizeof(ColorMatrix));
  }

  std::shared_ptr<CommandBuffer> commandBuffer = m.shared->commandQueue->NewCommandBuffer();
  if (!commandBuffer) {
    ++m.submitRefusedFrames;
    return false;
  }
  for (const std::shared_ptr<Texture>& texture : m.readTextures)
    EncodeMetalGpuRead(texture.get(), commandBuffer.get(), {});
  m.readTextures.clear();

  std::shared_ptr<Texture> backdrop = std::move(m.backdrop);
  m.backdrop.reset();
  bool load = false;
  if (backdrop && backdrop->Format() == target->Format()) {
    EncodeMetalGpuRead(backdrop.get(), commandBuffer.get(), {});
    load = backdrop->Width() >= target->Width() && backdrop->Height() >= target->Height();
  }

  // The draws with their images: uploaded images as they are now (a later
  // re-upload swaps in a new buffer), adopted ones as their writer leaves them.
  struct Draw {
    UiDraw draw;
    std::shared_ptr<const TextureImage> image;
    std::shared_ptr<Texture> adopted;
  };
  auto draws = std::make_shared<std::vector<Draw>>();
  if (!m.batcher.ranges.empty() && !m.batcher.primitives.empty()) {
    for (const DrawRange& range : m.batcher.ranges) {
      if (range.count == 0) continue;
      Draw d;
      d.draw.first = range.first;
      d.draw.count = range.count;
      const std::uint32_t index = static_cast<std::uint32_t>(range.image);
      if (range.image >= 0 && index < m.images.size() && m.images[index].texture) {
        const Impl::ImageEntry& entry = m.images[index];
        d.draw.constants.imagePremultiplied = entry.premultiplied ? 1 : 0;
        if (entry.adopted) {
          d.adopted = entry.texture;
        } else {
          d.image = entry.texture->Contents();
        }
      }
      draws->push_back(std::move(d));
    }
  }
  std::shared_ptr<const TextureImage> atlasImage = m.atlasTexture ? m.atlasTexture->Contents() : nullptr;
  const bool capture = m.captureRequested;
  m.captureRequested = false;
  auto captured = capture ? std::make_shared<std::vector<std::uint8_t>>() : nullptr;
  const std::uint32_t primitiveCount = static_cast<std::uint32_t>(m.batcher.primitives.size());
  const std::uint32_t matrices = static_cast<std::uint32_t>(matrixCount);
  const std::uint8_t clearBgra[4] = {Unorm8(clear.b), Unorm8(clear.g), Unorm8(clear.r), 255};
  const Primitive* primitives = reinterpret_cast<const Primitive*>(buffers.primitives.Data());
  const Transform* transforms = reinterpret_cast<const Transform*>(buffers.transforms.Data());
  const ColorMatrix* colorMatrices = reinterpret_cast<const ColorMatrix*>(buffers.colorMatrices.Data());
  commandBuffer->EncodePass(
      [=, pool = &commandBuffer->Pool(), shared = m.shared,
       held = std::array{buffers.primitives.bytes, buffers.transforms.bytes, buffers.colorMatrices.bytes}] {
        std::shared_ptr<TextureImage> image;
        if (load) {
          const std::shared_ptr<const TextureImage> under = backdrop->Contents();
          image = TextureImage::Make(target->Descriptor());
          if (!image || !under) return false;
          const std::size_t row = image->RowBytes();
          for (std::uint32_t y = 0; y < image->Height(); ++y) {
            std::memcpy(image->MutableLevel(0) + y * row, under->Level(0) + y * under->RowBytes(), row);
          }
        } else {
          image = TextureImage::Make(target->Descriptor());  // cleared by the frame's tiles
          if (!image) return false;
        }
        std::vector<UiDraw> bound;
        std::vector<std::shared_ptr<const TextureImage>> keep;
        for (const Draw& d : *draws) {
          UiDraw draw = d.draw;
          std::shared_ptr<const TextureImage> source = d.adopted ? d.adopted->Contents() : d.image;
          draw.image = source.get();
          keep.push_back(std::move(source));
          bound.push_back(draw);
        }
        UiFrame frame;
        frame.primitives = {primitives, primitiveCount};
        frame.transforms = {transforms, transformCount};
        frame.colorMatrices = {colorMatrices, matrices};
        frame.draws = bound;
        frame.atlas = atlasImage.get();
        frame.dpiScale = scale;
        frame.clear = !load;
        std::memcpy(frame.clearBgra, clearBgra, 4);
        RasterizeUiFrame(frame, *image, *pool);
        if (captured) *captured = image->Bytes();
        return target->Publish(std::move(image));
      });
  NoteMetalGpuWrite(target.get(), commandBuffer.get());

  const auto tp0 = m.clock();
  const bool presenting = layer != nullptr;
  if (presenting) {
    commandBuffer->EncodePass([layer, target] {
      layer->Present(target);
      return true;
    });
    m.lastPresentTime = m.clock();
  }
  commandBuffer->AddCompletedHandler([completed = m.completedFrames, slots = m.inFlight](CommandBuffer&) {
    completed->fetch_add(1, std::memory_order_acq_rel);
    slots->release();
  });
  commandBuffer->Commit();
  m.lastCommandBuffer = commandBuffer;
  m.slotHeld = false;
  ++m.submittedFrames;
  if (presenting) ++m.presentedFrames;
  const auto tp1 = m.clock();

  if (capture) {
    commandBuffer->WaitUntilCompleted();
    if (commandBuffer->Status() == CommandBufferStatus::Completed && captured && !captured->empty()) {
      m.capturePixels = std::move(*captured);
      m.captureWidth = target->Width();
      m.captureHeight = target->Height();
      m.captureReady = true;
    } else {
      ++m.captureFailedFrames;
      m.capturePixels.clear();
    }
  }

  const double presentMs = Milliseconds(tp1 - tp0);
  m.Sample(m.batchSamples, Milliseconds(tb1 - tb0));
  m.Sample(m.uploadSamples, uploadMs);
  m.Sample(m.presentSamples, presentMs);
  m.Sample(m.submitSamples, Milliseconds(m.clock() - t0) - presentMs);
  ++m.sampleCount;
  return true;
}

void* GpuRenderPath::MetalCommandQueue() const {
  return impl_->shared ? impl_->shared->commandQueue.get() : nullptr;
}

void GpuRenderPath::SetBackdropTexture(void* texture) {
  impl_->backdrop = texture != nullptr ? static_cast<Texture*>(texture)->weak_from_this().lock() : nullptr;
}

void GpuRenderPath::RequestCapture() {
  impl_->captureRequested = true;
}

bool GpuRenderPath::TakeCapture(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height) {
  if (!impl_->captureReady) return false;
  pixels = std::move(impl_->capturePixels);
  impl_->capturePixels.clear();
  width = impl_->captureWidth;
  height = impl_->captureHeight;
  impl_->captureReady = false;
  return true;
}

bool GpuRenderPath::ReadTarget(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height) {
  if (!impl_->offscreenTarget || !impl_->shared) return false;
  return impl_->ReadTexture(impl_->offscreenTarget, pixels, width, height);
}

void GpuRenderPath::InvalidateGlyphCache() {
  if (impl_->atlas != nullptr) impl_->atlas->Clear();
  impl_->uploadedAtlasGeneration = kAllOnes;
}

std::uint64_t GpuRenderPath::ReadCompleteValue() const {
  return impl_->completedFrames->load(std::memory_order_acquire);
}
std::uint64_t GpuRenderPath::DisplayNotReadyFrames() const {
  return impl_->displayNotReadyFrames;
}
std::uint64_t GpuRenderPath::SubmitRefusedFrames() const {
  return impl_->submitRefusedFrames;
}
std::uint64_t GpuRenderPath::CaptureFailedFrames() const {
  return impl_->captureFailedFrames;
}
std::uint32_t GpuRenderPath::DeferredCommands() const {
  return impl_->deferredCommands;
}
std::uint64_t GpuRenderPath::TotalDeferredCommands() const {
  return impl_->totalDeferredCommands;
}
std::uint64_t GpuRenderPath::UnsupportedCommands() const {
  return impl_->unsupportedCommands;
}
std::uint64_t GpuRenderPath::AtlasUploads() const {
  return impl_->atlasUploads;
}
std::uint64_t GpuRenderPath::PresentedFrames() const {
  return impl_->presentedFrames;
}
std::uint64_t GpuRenderPath::DroppedFrames() const {
  return impl_->scheduler.FramesDropped();
}
std::uint64_t GpuRenderPath::GlyphRunsCached() const {
  return impl_->atlas ? impl_->atlas->EntryCount() : 0;
}
std::uint64_t GpuRenderPath::SubmittedFrames() const {
  return impl_->submittedFrames;
}
std::int64_t GpuRenderPath::MinPresentIntervalNanos() const {
  return impl_->minPresentInterval;
}

std::size_t GpuRenderPath::PrimitiveBufferLength(std::size_t set) const {
  return set < kFramesInFlight ? impl_->frameBuffers[set].primitives.length : 0;
}

CostSummary GpuRenderPath::SubmitCost() const {
  return SummarizeCosts(impl_->submitSamples);
}
CostSummary GpuRenderPath::BatchCost() const {
  return SummarizeCosts(impl_->batchSamples);
}
CostSummary GpuRenderPath::UploadCost() const {
  return SummarizeCosts(impl_->uploadSamples);
}
CostSummary GpuRenderPath::PresentCost() const {
  return SummarizeCosts(impl_->presentSamples);
}

void GpuRenderPath::ResetCosts() {
  impl_->submitSamples.clear();
  impl_->batchSamples.clear();
  impl_->uploadSamples.clear();
  impl_->presentSamples.clear();
}

std::string GpuRenderPath::DiagnosticReport() const {
  const Impl& m = *impl_;
  std::string text = "backend=raster";
  if (m.shared && m.shared->device) text += " device=\"" + m.shared->device->Name() + "\"";
  text += " presented=" + std::to_string(m.presentedFrames);
  text += " notReady=" + std::to_string(m.displayNotReadyFrames);
  text += " refused=" + std::to_string(m.submitRefusedFrames);
  text += " liveImages=" + std::to_string(LiveImages());
  text += " glyphRuns=" + std::to_string(GlyphRunsCached());
  text += " atlasUploads=" + std::to_string(m.atlasUploads);
  return text;
}

// ---- the image table ----------------------------------------------------------

std::uint32_t GpuRenderPath::AcquireImage(const void* key, const void* pixels, int width, int height,
                                          std::uint64_t version, bool premultiplied, bool halfFloat) {
  Impl& m = *impl_;
  if (width <= 0 || height <= 0 || pixels == nullptr || key == nullptr || !IsValid()) return kNone;
  const TextureDescriptor descriptor{.format = halfFloat ? PixelFormat::Rgba16Float : PixelFormat::Bgra8Unorm,
                                     .width = static_cast<std::uint32_t>(width),
                                     .height = static_cast<std::uint32_t>(height),
                                     .usage = kUsageShaderRead};
  const std::optional<std::size_t> bytes = TextureByteSize(descriptor);
  if (!bytes) return kNone;
  const auto found = m.imageSlots.find(key);
  if (found != m.imageSlots.end()) {
    const std::uint32_t i = found->second;
    Impl::ImageEntry& e = m.images[i];
    if (!e.adopted && e.width == width && e.height == height && e.premultiplied == premultiplied &&
        e.halfFloat == halfFloat) {
      if (e.version == version) return i;
      // A fresh buffer for the same slot: frames in flight keep the old one.
      std::shared_ptr<TextureImage> image = TextureImage::Make(descriptor);
      if (!image) return kNone;
      std::memcpy(image->MutableLevel(0), pixels, *bytes);
      e.texture->Publish(std::move(image));
      e.version = version;
      return i;
    }
    m.Retire(i);
    m.imageSlots.erase(found);
  }
  if (m.images.size() >= 0xFFFFFFFEu) return kNone;
  // Past the device's budget an image is refused rather than made.
  const std::uint64_t budget = m.shared->device->RecommendedMaxWorkingSetSize();
  const std::uint64_t used = m.shared->device->CurrentAllocatedSize();
  if (budget != 0 && (*bytes > budget || used > budget - *bytes)) return kNone;
  std::shared_ptr<Texture> texture = m.shared->device->NewTexture(descriptor);
  if (!texture) return kNone;
  if (!texture->ReplaceRegion(0, 0, descriptor.width, descriptor.height, pixels,
                              std::size_t{descriptor.width} * BytesPerTexel(descriptor.format))) {
    return kNone;
  }
  Impl::ImageEntry entry;
  entry.texture = std::move(texture);
  entry.version = version;
  entry.width = width;
  entry.height = height;
  entry.premultiplied = premultiplied;
  entry.halfFloat = halfFloat;
  return m.FillSlot(key, std::move(entry));
}

std::uint32_t GpuRenderPath::AdoptMetalTexture(const void* key, void* native, int width, int height,
                                               std::uint64_t version) {
  Impl& m = *impl_;
  if (width <= 0 || height <= 0 || native == nullptr || key == nullptr || !IsValid()) return kNone;
  auto* texture = static_cast<Texture*>(native);
  const TextureDescriptor& d = texture->Descriptor();
  if (d.width != static_cast<std::uint32_t>(width) || d.height != static_cast<std::uint32_t>(height) ||
      (d.format != PixelFormat::Bgra8Unorm && d.format != PixelFormat::Bgr10A2Unorm) ||
      (d.usage & kUsageShaderRead) == 0 || d.depth != 1) {
    return kNone;
  }
  std::uint32_t slot = kNone;
  const auto found = m.imageSlots.find(key);
  if (found != m.imageSlots.end()) {
    Impl::ImageEntry& e = m.images[found->second];
    if (e.adopted && e.texture.get() == texture) {
      e.version = version;
      e.lastAdoptedFrame = m.submittedFrames;
      slot = found->second;
    } else {
      m.Retire(found->second);
      m.imageSlots.erase(found);
    }
  }
  if (slot == kNone) {
    std::shared_ptr<Texture> owned = texture->weak_from_this().lock();  // only textures made by Texture::Create
    if (!owned || m.images.size() > 0xFFFFFFFDu) return kNone;
    Impl::ImageEntry entry;
    entry.texture = std::move(owned);
    entry.version = version;
    entry.width = width;
    entry.height = height;
    entry.adopted = true;
    entry.lastAdoptedFrame = m.submittedFrames;
    slot = m.FillSlot(key, std::move(entry));
  }
  const auto listed = std::find_if(m.readTextures.begin(), m.readTextures.end(),
                                   [&](const std::shared_ptr<Texture>& t) { return t.get() == texture; });
  if (listed == m.readTextures.end()) m.readTextures.push_back(m.images[slot].texture);
  return slot;
}

void GpuRenderPath::ReleaseImage(const void* key) {
  if (key == nullptr) return;
  const auto found = impl_->imageSlots.find(key);
  if (found == impl_->imageSlots.end()) return;
  impl_->Retire(found->second);
  impl_->imageSlots.erase(found);
}

void GpuRenderPath::ReleaseAdoptedImage(const void* key) {
  ReleaseImage(key);
}

std::uint32_t GpuRenderPath::AdoptGpuTexture(const void*, const zk::gpu::Texture&, int, int, std::uint64_t, bool, bool,
                                             const zk::gpu::SyncPoint&) {
  return kNone;
}

std::uint32_t GpuRenderPath::AdoptSharedImage(const void*, void*, int, int) {
  return kNone;
}
bool GpuRenderPath::WaitForSharedWrite(void*, std::uint64_t) {
  return false;
}
bool GpuRenderPath::UsesRuntime(const std::shared_ptr<zk::gpu::GpuRuntime>&) const {
  return false;
}

std::size_t GpuRenderPath::LiveImages() const {
  return static_cast<std::size_t>(
      std::count_if(impl_->images.begin(), impl_->images.end(),
                    [](const Impl::ImageEntry& e) { return e.texture && e.retireAtFrame == 0; }));
}

std::uint64_t GpuRenderPath::RetiredImages() const {
  return impl_->retiredImages;
}

std::shared_ptr<Texture> GpuRenderPath::ImageTexture(std::uint32_t index) const {
  return index < impl_->images.size() ? impl_->images[index].texture : nullptr;
}

std::size_t GpuRenderPath::ReadTextureCount() const {
  return impl_->readTextures.size();
}

}  // namespace zk::ui::render
