#include "framework/ui/render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "framework/ui/render/ChromePainter.h"
#include "framework/ui/render/GpuRenderPath.h"
#include "framework/ui/render/detail/RendererImpl.h"
#include "framework/ui/render/detail/RendererText.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

std::atomic<int> gGpuBackendPreference{-1};

// The composite that applies `m` first and `c` second.
zk::Matrix3x2 Compose(const zk::Matrix3x2& m, const zk::Matrix3x2& c) {
  return m * c;
}

std::size_t PitchFor(unsigned width) {
  return (static_cast<std::size_t>(width) * 4 + 255) & ~std::size_t{255};
}

}  // namespace

std::uint32_t ParsePaintSuppression(const char* value) noexcept {
  if (value == nullptr || *value == '\0') return 0;
  const std::string_view text(value);
  std::uint32_t mask = 0;
  const std::pair<const char*, std::uint32_t> words[] = {{"text", kSuppressText},   {"paragraph", kSuppressParagraph},
                                                         {"line", kSuppressLine},   {"icon", kSuppressIcon},
                                                         {"shape", kSuppressShape}, {"image", kSuppressImage}};
  for (const auto& [word, bit] : words) {
    if (text.find(word) != std::string_view::npos) mask |= bit;
  }
  return mask;
}

bool ParseTextCostTiming(const char* value) noexcept {
  return value != nullptr && value[0] == '1';
}

std::uint32_t Renderer::PaintSuppressionMask() {
  static const std::uint32_t mask = ParsePaintSuppression(std::getenv("ZKI_PAINT_SUPPRESS"));
  return mask;
}

bool Renderer::TextCostTimingEnabled() {
  static const bool on = ParseTextCostTiming(std::getenv("ZKI_TEXT_COST_TIMING"));
  return on;
}

Renderer::Renderer() : paintSuppressionMask(PaintSuppressionMask()), textCostTiming(TextCostTimingEnabled()) {
  // Painters are registered before the first frame is drawn.
  InitializeChromePainters();
}

Renderer::~Renderer() = default;

// ---- back-end choice ------------------------------------------------------------

bool Renderer::GpuBackendRequested() {
  if (const char* v = std::getenv("ZK_GPU_RENDERER"); v != nullptr) {
    if (v[0] == '0') return false;
    if (v[0] == '1') return true;
  }
  return gGpuBackendPreference.load(std::memory_order_acquire) == 1;
}

std::optional<bool> Renderer::GpuBackendPreference() {
  const int v = gGpuBackendPreference.load(std::memory_order_acquire);
  if (v < 0) return std::nullopt;
  return v == 1;
}

void Renderer::SetGpuBackendPreference(std::optional<bool> preference) {
  gGpuBackendPreference.store(preference.has_value() ? (*preference ? 1 : 0) : -1, std::memory_order_release);
}

// ---- initialisation and sizing ----------------------------------------------------

bool Renderer::Initialize(std::shared_ptr<render::DrawableLayer> view, bool allowGpu) {
  if (view == nullptr) return false;
  impl_ = std::make_unique<Impl>();
  impl_->view = view;
  offscreen_ = false;
  gpuPath_.reset();
  if (allowGpu && GpuBackendRequested()) {
    auto path = std::make_unique<render::GpuRenderPath>();
    if (path->Initialize(view, width_, height_)) {
      gpuPath_ = std::move(path);
      AttachGlyphAtlas();
    } else {
      std::fputs("zki: the Metal interface renderer did not start; drawing with CoreGraphics\n", stderr);
    }
  }
  Resize(width_, height_);
  return true;
}

bool Renderer::InitializeOffscreen(unsigned width, unsigned height, float dpi) {
  return InitializeOffscreenOn(width, height, dpi, false);
}

bool Renderer::InitializeOffscreenDisplayList(unsigned width, unsigned height, float dpi) {
  return InitializeOffscreenOn(width, height, dpi, true);
}

bool Renderer::InitializeOffscreenOn(unsigned width, unsigned height, float dpi, bool displayList) {
  impl_ = std::make_unique<Impl>();
  gpuPath_.reset();
  currentList_ = recordingList_ = nullptr;
  offscreen_ = true;
  deviceGeneration_ += 1;
  SetDpi(dpi > 0.0f ? dpi * 72.0f / 96.0f : 72.0f);
  if (displayList) {
    auto path = std::make_unique<render::GpuRenderPath>();
    if (!path->InitializeOffscreen(std::max(width, 1u), std::max(height, 1u), nullptr)) return false;
    gpuPath_ = std::move(path);
    AttachGlyphAtlas();
  }
  Resize(width, height);
  return IsInitialized();
}

bool Renderer::IsInitialized() const {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) return gpuPath_->IsValid() && (offscreen_ || impl_->view != nullptr);
  return !impl_->bitmap.empty() && (offscreen_ || impl_->view != nullptr);
}

const std::uint8_t* Renderer::BitmapPixels() const {
  if (impl_ == nullptr || impl_->bitmap.empty()) return nullptr;
  return reinterpret_cast<const std::uint8_t*>(impl_->bitmap.data());
}

std::size_t Renderer::RowPitch() const {
  return impl_ != nullptr ? impl_->rowPitch : 0;
}

void Renderer::Resize(unsigned width, unsigned height) {
  width_ = std::max(width, 1u);
  height_ = std::max(height, 1u);
  if (impl_ == nullptr) return;
  if (gpuPath_ != nullptr) {
    gpuPath_->Resize(width_, height_);
    ReleaseFrameStill();
    return;
  }
  impl_->context.reset();
  impl_->rowPitch = PitchFor(width_);
  try {
    impl_->bitmap.assign(impl_->rowPitch / 4 * height_, 0u);
  } catch (const std::bad_alloc&) {
    impl_->bitmap.clear();
    impl_->rowPitch = 0;
  }
  impl_->backdropTexture.reset();
  impl_->backdropRequested = false;
  impl_->backdropReusable = false;
  ReleaseFrameStill();
}

void Renderer::SetDpi(float dpi) {
  dpi_ = std::max(dpi, 72.0f);
  scale_ = dpi_ / 72.0f;
  if (text_ != nullptr) {
    // Text laid out and trimmed in points still holds pixel rounding of the old scale.
    text_->ClearForScale();
    text_->atlas.SetScale(scale_);
  }
  if (impl_ != nullptr) {
    // Cached rasterizations hold device pixels of the old scale.
    impl_->patterns.clear();
    impl_->dashedRuns.clear();
    impl_->dashedRunOrder.clear();
    impl_->dashedRunBytes = 0;
  }
}

// ---- frames ----------------------------------------------------------------------------

bool Renderer::BeginDraw() {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) {
    if (!gpuPath_->IsValid()) return false;
    impl_->context.reset();
    impl_->presentationDraws.clear();
    if (clipDepth_ != 0) {
      clipImbalanceCount_ += 1;
      clipDepth_ = 0;
    }
    recordingList_ = gpuPath_->BeginFrame();
    if (recordingList_ == nullptr) return false;
    currentList_ = recordingList_;
    impl_->backdropRequested = false;
    impl_->presentationDrawsThisFrame = 0;
    impl_->cgOpacity.assign(1, 1.0f);
    opacityStack_.assign(1, 1.0f);
    transformStack_.assign(1, zk::Matrix3x2{});
    impl_->clearColorSet = false;
    return true;
  }
  return BeginDrawImmediate();
}

bool Renderer::BeginDrawImmediate() {
  impl_->presentationDraws.clear();
  impl_->backdropRequested = false;
  if (clipDepth_ != 0) {
    clipImbalanceCount_ += 1;
    clipDepth_ = 0;
  }
  impl_->context.reset();
  if (impl_->bitmap.empty()) return false;
  impl_->context = std::make_unique<raster::Canvas>(impl_->bitmap.data(), static_cast<int>(width_),
                                                    static_cast<int>(height_), impl_->rowPitch / 4);
  impl_->backdropReusable = false;
  impl_->context->SetTransform({scale_, 0.0f, 0.0f, scale_, 0.0f, 0.0f});
  impl_->context->SetInterpolation(raster::Interpolation::Low);
  impl_->cgOpacity.assign(1, 1.0f);
  opacityStack_.assign(1, 1.0f);
  transformStack_.assign(1, zk::Matrix3x2{});
  return true;
}

bool Renderer::HasContext() const {
  return impl_ != nullptr && impl_->context != nullptr;
}

float Renderer::CgOpacity() const {
  return impl_ != nullptr && !impl_->cgOpacity.empty() ? impl_->cgOpacity.back() : 1.0f;
}

void Renderer::Clear(const zk::Color& color) {
  if (impl_ == nullptr) return;
  if (gpuPath_ != nullptr) {
    impl_->clearColor = color;
    impl_->clearColorSet = true;
    return;
  }
  if (!HasContext()) return;
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetTransform({});
  if (color.a < 1.0f) {
    c.SetBlendMode(raster::BlendMode::Copy);
    c.FillClip({0, 0, 0, 0});
    c.SetBlendMode(raster::BlendMode::SourceOver);
  }
  if (color.a > 0.0f) c.FillClip({color.r, color.g, color.b, color.a * CgOpacity()});
  c.Restore();
}

void Renderer::PushClip(const zk::Rect& rect) {
  if (countPaintOps) paintOps.clips += 1;
  if (currentList_ != nullptr) currentList_->PushClip(rect);
  clipDepth_ += 1;
  if (HasContext()) {
    impl_->context->Save();
    impl_->context->ClipToRect(rect);
  }
}

void Renderer::PopClip() {
  if (clipDepth_ == 0) {
    clipImbalanceCount_ += 1;
    return;
  }
  if (currentList_ != nullptr) currentList_->PopClip();
  clipDepth_ -= 1;
  if (HasContext()) impl_->context->Restore();
}

void Renderer::PushOpacity(float o) {
  const float product = o * (opacityStack_.empty() ? 1.0f : opacityStack_.back());
  opacityStack_.push_back(product);
  if (currentList_ != nullptr) currentList_->PushOpacity(product);
  if (impl_ != nullptr) impl_->cgOpacity.push_back(o * CgOpacity());
}

void Renderer::PopOpacity() {
  if (opacityStack_.size() > 1) opacityStack_.pop_back();
  if (currentList_ != nullptr) currentList_->PopOpacity();
  if (impl_ != nullptr && impl_->cgOpacity.size() > 1) impl_->cgOpacity.pop_back();
}

void Renderer::PushTransform(const zk::Matrix3x2& m) {
  if (countPaintOps) paintOps.transforms += 1;
  const zk::Matrix3x2 composite = Compose(m, transformStack_.back());
  transformStack_.push_back(composite);
  if (currentList_ != nullptr) currentList_->PushTransform(composite);
  if (HasContext()) {
    impl_->context->Save();
    impl_->context->ConcatTransform(m);
  }
}

void Renderer::PushTransform(float dx, float dy) {
  PushTransform(zk::Matrix3x2{1, 0, 0, 1, dx, dy});
}

void Renderer::PopTransform() {
  if (transformStack_.size() > 1) transformStack_.pop_back();
  if (currentList_ != nullptr) currentList_->PopTransform();
  if (HasContext()) impl_->context->Restore();
}

bool Renderer::EndDraw(const wchar_t* pngPath, FrameCapture* capture) {
  if (capture != nullptr) *capture = FrameCapture{};
  if (gpuPath_ != nullptr) return EndDrawDisplayList(pngPath, capture);
  return EndDrawImmediate(pngPath, capture);
}

bool Renderer::EndDrawDisplayList(const wchar_t* pngPath, FrameCapture* capture) {
  if (recordingList_ == nullptr) {
    currentList_ = nullptr;
    return false;
  }
  while (clipDepth_ > 0) {
    recordingList_->PopClip();
    clipImbalanceCount_ += 1;
    clipDepth_ -= 1;
  }
  render::DisplayList* list = recordingList_;
  recordingList_ = nullptr;
  currentList_ = nullptr;
  if (impl_ == nullptr) return false;
  const bool wanted = pngPath != nullptr || capture != nullptr;
  if (wanted) gpuPath_->RequestCapture();
  const zk::Color clear = impl_->clearColorSet ? impl_->clearColor : GetTheme().surface;
  const bool backdrop = impl_->backdropRequested && impl_->backdropTexture != nullptr;
  gpuPath_->SetBackdropTexture(backdrop ? impl_->backdropTexture.get() : nullptr);
  impl_->presentationDrawsLastFrame = impl_->presentationDrawsThisFrame;
  if (backdrop && impl_->presentationDrawsThisFrame == 0) {
    if (impl_->backdropList == nullptr) impl_->backdropList = std::make_unique<render::DisplayList>();
    *impl_->backdropList = *list;
    impl_->backdropClearColor = clear;
  }
  const bool ok = gpuPath_->EndFrame(list, clear, scale_);
  impl_->backdropReusable = backdrop && ok && impl_->presentationDrawsThisFrame == 0;
  impl_->presentationDrawsThisFrame = 0;
  if (!wanted) return ok;
  if (!ok) return false;
  std::vector<std::uint8_t> bytes;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!gpuPath_->TakeCapture(bytes, w, h)) return false;
  bool result = true;
  if (pngPath != nullptr) {
    result = SavePngFile(std::filesystem::path(pngPath), bytes.data(), static_cast<int>(w), static_cast<int>(h), true);
  }
  if (capture == nullptr) return result;
  capture->width = w;
  capture->height = h;
  capture->captured = true;
  capture->valid = w != 0 && h != 0;
  capture->pixels = std::move(bytes);
  return result && capture->valid;
}

bool Renderer::EndDrawImmediate(const wchar_t* pngPath, FrameCapture* capture) {
  if (impl_ == nullptr || !HasContext()) return false;
  if (clipDepth_ > 0) {
    clipImbalanceCount_ += 1;
    for (; clipDepth_ > 0; --clipDepth_) impl_->context->Restore();
  }
  impl_->backdropReusable = true;
  impl_->presentationDrawsLastFrame = static_cast<std::uint32_t>(impl_->presentationDraws.size());
  bool ok = offscreen_ || impl_->view == nullptr ? true : PresentFrame();
  // The finished frame is served on this path too: a headless screenshot
  // must not be silently missing.
  if (pngPath == nullptr && capture == nullptr) return ok;
  std::vector<std::uint8_t> frame;
  ComposeFrame(frame);
  if (pngPath != nullptr) {
    ok = SavePngFile(std::filesystem::path(pngPath), frame.data(), static_cast<int>(width_), static_cast<int>(height_),
                     true) &&
         ok;
  }
  if (capture != nullptr) {
    capture->width = width_;
    capture->height = height_;
    capture->captured = true;
    capture->valid = width_ != 0 && height_ != 0;
    capture->pixels = std::move(frame);
    ok = ok && capture->valid;
  }
  return ok;
}

void Renderer::ComposeFrame(std::vector<std::uint8_t>& out) const {
  out.assign(static_cast<std::size_t>(width_) * 4 * height_, 0);
  if (impl_ == nullptr || impl_->bitmap.empty()) return;
  const bool backdrop = impl_->backdropRequested && impl_->backdropTexture != nullptr;
  if (impl_->presentationDraws.empty()) {
    std::vector<std::uint8_t> composed;
    if (backdrop && const_cast<Renderer*>(this)->ComposeBackdropUnderUi(composed)) {
      out = std::move(composed);
      return;
    }
    for (unsigned y = 0; y < height_; ++y) {
      std::memcpy(out.data() + static_cast<std::size_t>(y) * width_ * 4,
                  reinterpret_cast<const std::uint8_t*>(impl_->bitmap.data()) + y * impl_->rowPitch,
                  static_cast<std::size_t>(width_) * 4);
    }
    return;
  }
  ComposePictures(out, backdrop);
}

bool Renderer::PresentFrame() {
  if (impl_ == nullptr || impl_->view == nullptr || impl_->bitmap.empty()) return false;
  if (rejectNextPresent_) {
    rejectNextPresent_ = false;
    return false;
  }
  std::shared_ptr<Texture> drawable = impl_->view->NextDrawable();
  if (drawable == nullptr) return false;
  std::shared_ptr<TextureImage> image = TextureImage::Make(drawable->Descriptor());
  if (image == nullptr) return false;
  std::vector<std::uint8_t> frame;
  ComposeFrame(frame);
  const std::uint32_t w = std::min<std::uint32_t>(drawable->Width(), width_);
  const std::uint32_t h = std::min<std::uint32_t>(drawable->Height(), height_);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::memcpy(image->MutableLevel(0) + y * image->RowBytes(), frame.data() + static_cast<std::size_t>(y) * width_ * 4,
                static_cast<std::size_t>(w) * 4);
  }
  if (!drawable->Publish(std::move(image))) return false;
  impl_->view->Present(drawable);
  impl_->presentedFrames += 1;
  return true;
}

bool Renderer::DebugRejectNextPresentForTests() {
  if (impl_ == nullptr || offscreen_ || impl_->view == nullptr || !IsInitialized()) return false;
  rejectNextPresent_ = true;
  return true;
}

// ---- native passes and read-back ----------------------------------------------------

bool Renderer::CanHostNativePass() const {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) return gpuPath_->IsValid();
  return !impl_->bitmap.empty();
}

bool Renderer::RunNativePass(const std::function<bool(const NativePass&)>& pass) {
  if (!pass) return false;
  if (!CanHostNativePass()) {
    if (currentList_ != nullptr) currentList_->unsupportedCount += 1;
    return false;
  }
  std::shared_ptr<Texture>& target = impl_->backdropTexture;
  if (target == nullptr || target->Width() != width_ || target->Height() != height_) {
    TextureDescriptor d;
    d.format = PixelFormat::Bgra8Unorm;
    d.width = width_;
    d.height = height_;
    d.usage = kUsageShaderRead | kUsageShaderWrite;
    target = Texture::Create(d);
    if (target == nullptr) {
      if (currentList_ != nullptr) currentList_->unsupportedCount += 1;
      return false;
    }
  }
  const bool ok = pass(NativePass{target, width_, height_, deviceGeneration_});
  if (ok) impl_->backdropRequested = true;
  return ok;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& pixels, std::uint32_t& width, std::uint32_t& height) {
  if (gpuPath_ != nullptr) return gpuPath_->ReadTarget(pixels, width, height);
  if (impl_ == nullptr || impl_->bitmap.empty() || width_ == 0 || height_ == 0) return false;
  ComposeFrame(pixels);
  width = width_;
  height = height_;
  return true;
}

// ---- stills and backdrop ------------------------------------------------------------

bool Renderer::CaptureFrameStill() {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) {
    if (currentList_ == nullptr || recordingList_ == nullptr) return false;
    if (impl_->stillList == nullptr) impl_->stillList = std::make_unique<render::DisplayList>();
    *impl_->stillList = *currentList_;
    impl_->stillClearColor = impl_->clearColor;
    impl_->stillClearColorSet = impl_->clearColorSet;
    stillWidth_ = width_;
    stillHeight_ = height_;
    return true;
  }
  if (!HasContext()) return false;
  return CaptureFrameStillNow();
}

bool Renderer::CaptureFrameStillNow() {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) return CaptureFrameStill();
  if (impl_->bitmap.empty() || impl_->bitmap.size() * 4 < height_ * impl_->rowPitch) return false;
  impl_->stillPixels = impl_->bitmap;
  impl_->stillRowPitch = impl_->rowPitch;
  stillWidth_ = width_;
  stillHeight_ = height_;
  return true;
}

bool Renderer::HasFrameStill() const {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) return impl_->stillList != nullptr && stillWidth_ == width_ && stillHeight_ == height_;
  return !impl_->stillPixels.empty() && stillWidth_ == width_ && stillHeight_ == height_ &&
         impl_->stillRowPitch == impl_->rowPitch;
}

bool Renderer::DrawFrameStill() {
  if (impl_ == nullptr || !HasFrameStill()) return false;
  if (gpuPath_ != nullptr) {
    if (currentList_ == nullptr) return false;
    *currentList_ = *impl_->stillList;
    impl_->clearColor = impl_->stillClearColor;
    impl_->clearColorSet = impl_->stillClearColorSet;
    return true;
  }
  if (impl_->bitmap.size() != impl_->stillPixels.size()) return false;
  impl_->bitmap = impl_->stillPixels;
  return true;
}

void Renderer::ReleaseFrameStill() {
  if (impl_ != nullptr) {
    impl_->stillPixels.clear();
    impl_->stillPixels.shrink_to_fit();
    impl_->stillRowPitch = 0;
    impl_->stillList.reset();
    impl_->stillClearColorSet = false;
  }
  stillWidth_ = stillHeight_ = 0;
}

bool Renderer::PresentBackdropFrame() {
  if (impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) {
    if (!impl_->backdropRequested || impl_->backdropTexture == nullptr || !impl_->backdropReusable ||
        impl_->presentationDrawsLastFrame != 0 || impl_->backdropList == nullptr) {
      return false;
    }
    render::DisplayList* list = gpuPath_->BeginFrame();
    if (list == nullptr) return false;
    *list = *impl_->backdropList;
    gpuPath_->SetBackdropTexture(impl_->backdropTexture.get());
    return gpuPath_->EndFrame(list, impl_->backdropClearColor, scale_);
  }
  if (impl_->view == nullptr || !impl_->backdropRequested || !impl_->backdropReusable ||
      impl_->presentationDrawsLastFrame != 0) {
    return false;
  }
  return PresentFrame();
}

bool Renderer::ComposeBackdropUnderUi(std::vector<std::uint8_t>& out) {
  if (impl_ == nullptr || impl_->bitmap.empty() || impl_->backdropTexture == nullptr || width_ == 0 || height_ == 0) {
    return false;
  }
  const Texture& backdrop = *impl_->backdropTexture;
  if (backdrop.Width() != width_ || backdrop.Height() != height_) return false;
  const std::shared_ptr<const TextureImage> contents = backdrop.Contents();
  out.assign(static_cast<std::size_t>(width_) * 4 * height_, 0);
  if (contents == nullptr) return false;
  const std::uint8_t* ui = reinterpret_cast<const std::uint8_t*>(impl_->bitmap.data());
  for (unsigned y = 0; y < height_; ++y) {
    const std::uint8_t* u = ui + y * impl_->rowPitch;
    const std::uint8_t* b = contents->Level(0) + y * contents->RowBytes();
    std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * width_ * 4;
    for (unsigned x = 0; x < width_; ++x, u += 4, b += 4, o += 4) {
      const unsigned keep = 255u - u[3];
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(u[c] + (b[c] * keep + 127) / 255);
      o[3] = 255;
    }
  }
  return true;
}

// ---- diagnostics -----------------------------------------------------------------------

GraphicsMemory Renderer::GraphicsMemoryInfo() const {
  if (impl_ == nullptr) return {};
  GraphicsMemory m;
  m.available = true;
  if (gpuPath_ != nullptr) {
    const zk::gpu::MemorySnapshot s = gpuPath_->MemorySnapshot();
    m.allocatedBytes = s.usedBytes;
    m.budgetBytes = s.budgetBytes;
  } else {
    m.allocatedBytes = impl_->bitmap.size() * 4;
  }
  return m;
}

double Renderer::GpuSubmitP50Ms() const {
  return gpuPath_ ? gpuPath_->SubmitCost().p50Ms : 0.0;
}
double Renderer::GpuSubmitP99Ms() const {
  return gpuPath_ ? gpuPath_->SubmitCost().p99Ms : 0.0;
}
double Renderer::GpuBatchP99Ms() const {
  return gpuPath_ ? gpuPath_->BatchCost().p99Ms : 0.0;
}
double Renderer::GpuUploadP99Ms() const {
  return gpuPath_ ? gpuPath_->UploadCost().p99Ms : 0.0;
}
double Renderer::GpuPresentP99Ms() const {
  return gpuPath_ ? gpuPath_->PresentCost().p99Ms : 0.0;
}
std::uint64_t Renderer::GpuAtlasUploads() const {
  return gpuPath_ ? gpuPath_->AtlasUploads() : 0;
}
std::uint64_t Renderer::GpuPresentedFrames() const {
  return gpuPath_ ? gpuPath_->PresentedFrames() : 0;
}
std::uint64_t Renderer::GpuDroppedFrames() const {
  return gpuPath_ ? gpuPath_->DroppedFrames() : 0;
}
std::uint64_t Renderer::GpuDisplayNotReadyFrames() const {
  return gpuPath_ ? gpuPath_->DisplayNotReadyFrames() : 0;
}
std::uint64_t Renderer::GpuSubmitRefusedFrames() const {
  return gpuPath_ ? gpuPath_->SubmitRefusedFrames() : 0;
}
std::uint64_t Renderer::GpuDeferredCommands() const {
  return gpuPath_ ? gpuPath_->TotalDeferredCommands() : 0;
}
std::uint64_t Renderer::GpuUnsupportedCommands() const {
  return gpuPath_ ? gpuPath_->UnsupportedCommands() : 0;
}
std::uint64_t Renderer::GpuLiveImages() const {
  return gpuPath_ ? gpuPath_->LiveImages() : 0;
}
std::uint64_t Renderer::GpuRetiredImages() const {
  return gpuPath_ ? gpuPath_->RetiredImages() : 0;
}
std::string Renderer::GpuDiagnosticReport() const {
  return gpuPath_ ? gpuPath_->DiagnosticReport() : std::string();
}

void Renderer::ResetGpuCosts() {
  if (gpuPath_) gpuPath_->ResetCosts();
}

void Renderer::RequestGpuCapture() {
  if (gpuPath_) gpuPath_->RequestCapture();
}

bool Renderer::TakeGpuCapture(std::vector<std::uint8_t>& pixels, unsigned& width, unsigned& height) {
  if (gpuPath_ != nullptr && gpuPath_->TakeCapture(pixels, width, height)) return true;
  pixels.clear();
  width = height = 0;
  return false;
}

}  // namespace zk::ui
