// The frame clock and tick, frame painting and capture, and the automation
// metrics of a window.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <tuple>
#include <typeinfo>

#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "framework/ui/element/Focus.h"
#include "framework/ui/motion/Motion.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "framework/ui/theme/Theme.h"
#include "framework/ui/window/Window.h"

namespace zk::ui {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double ClampStep(double seconds) {
  if (!std::isfinite(seconds)) return 0.1;
  return std::clamp(seconds, 0.0, 0.1);
}

Window::FrameDriver*& DriverSlot() {
  thread_local Window::FrameDriver* driver = nullptr;
  return driver;
}

std::filesystem::path& SnapshotSlot() {
  static std::filesystem::path path;
  return path;
}

bool InRegistry(const Window* window) {
  const std::vector<Window*> list = Window::ThreadWindows();
  return std::find(list.begin(), list.end(), window) != list.end();
}

// A path that names a link (to a file, a folder or nothing) is refused: an
// automation client must not make the editor write through it.
bool NamesLink(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

bool PrepareParent(const std::filesystem::path& path) {
  if (!path.has_parent_path()) return true;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return !ec && std::filesystem::is_directory(path.parent_path(), ec);
}

}  // namespace

// ---- Frame clock -------------------------------------------------------------------

void Window::InstallFrameClock() {
  platform::WindowSystem* system = System();
  if (system == nullptr || !native_) return;
  lastTickTime_ = system->UptimeSeconds();
  lastFrameTime_ = 0.0;
  timerInterval_ = 1.0 / tickRateHz_;
  nextTimerAt_ = lastTickTime_ + timerInterval_;
}

void Window::RemoveFrameClock() {
  timerInterval_ = 0.0;
  nextTimerAt_ = 0.0;
}

bool Window::OwnsThreadFrameClock() const {
  for (Window* window : ThreadWindows())
    if (window->native_) return window == this;
  return false;
}

void Window::SetTickRateHz(double hz) {
  if (!std::isfinite(hz) || hz <= 0.0) hz = 60.0;
  hz = std::clamp(hz, 1.0, 1000.0);
  if (std::fabs(hz - tickRateHz_) < 0.001) return;
  tickRateHz_ = hz;
  if (!native_) return;
  InstallFrameClock();
}

void Window::RefreshDisplayRate() {
  platform::WindowSystem* system = System();
  const double hz = system != nullptr ? system->DisplayRefreshHz(native_.get()) : 0.0;
  displayRefreshHz_ = std::isfinite(hz) && hz >= 2.0 && hz < 1000.0 ? hz : 0.0;
}

void Window::TimerFired() {
  platform::WindowSystem* system = System();
  if (system == nullptr) return;
  const double now = system->UptimeSeconds();
  if (lastFrameTime_ > 0.0 && now - lastFrameTime_ < 0.2) return;
  const double dt = lastTickTime_ > 0.0 ? now - lastTickTime_ : 1.0 / tickRateHz_;
  lastTickTime_ = now;
  HostTick(ClampStep(dt));
}

void Window::HostTick(double seconds) {
  if (!OwnsThreadFrameClock()) {
    PresentPendingFrame();
    return;
  }
  if (FrameDriver* driver = DriverSlot()) {
    AdvanceThreadFrame(driver->StepSeconds());
    if (!driver->AfterStep() && DriverSlot() == driver) DriverSlot() = nullptr;
    return;
  }
  AdvanceThreadFrame(ClampStep(seconds));
}

void Window::AdvanceThreadFrame(double seconds) {
  AdvanceThreadMotion(seconds);
  EnforceThreadTooltipInvariant();
  const std::vector<Window*> snapshot = ThreadWindows();
  for (Window* window : snapshot) {
    if (!InRegistry(window) || !window->onTick) continue;
    std::function<void(double)> tick = window->onTick;
    tick(seconds);
  }
  for (Window* window : snapshot) {
    if (!InRegistry(window)) continue;
    window->PresentPendingFrame();
  }
}

void Window::SetThreadFrameDriver(FrameDriver* driver) {
  DriverSlot() = driver != nullptr && AutomationTestMode() ? driver : nullptr;
}

Window::FrameDriver* Window::ThreadFrameDriver() {
  return DriverSlot();
}

void Window::NoteUserInput() {
  lastUserInputMs_ = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
  ++userInputCount_;
}

void Window::PresentPendingFrame() {
  if (redrawPending_ && native_ && native_->IsVisible()) DrawNow();
}

bool Window::HostHasOpenPopup() const {
  return menu_.shown;
}

void Window::DispatchWorkerWake() {
  if (!wake_.TakePending()) return;
  RequestRedraw(nullptr);
  if (onTick) {
    std::function<void(double)> tick = onTick;
    tick(0.0);
  }
}

// ---- Redraw and layout ------------------------------------------------------------------

void Window::RequestRedraw(const Element* origin) {
  dirty_ = true;
  NoteDamage(origin);
  NotePlaybackRedrawSource(origin);
  if (native_ && !redrawPending_) {
    redrawPending_ = true;
    if (AutomationTestMode()) metrics_.CountRedrawRequester(AutomationSourceLabel(origin));
  }
}

void Window::RequestBackdropRedraw() {
  fullDamage_ = true;  // the backdrop lies behind everything
  if (native_ && !redrawPending_) redrawPending_ = true;
}

namespace {

// Points around an element's bounds that its painting may reach: focus rings
// (with their arrival outset) and anti-aliased edges.
constexpr float kDamageMargin = 8.0f;
// Past this many elements under one requester, or this many separate
// requesters, bounding the change costs more than showing the whole frame.
constexpr std::size_t kDamageSubtreeLimit = 512;
constexpr std::size_t kDamageRectLimit = 32;

Rect Bounding(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x);
  const float y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width);
  const float y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Window::NoteDamage(const Element* origin) {
  if (origin == nullptr) {
    fullDamage_ = true;
    return;
  }
  // Ancestors repeat the request of the element that changed.
  if (fullDamage_ || origin == lastDamageOrigin_) return;
  lastDamageOrigin_ = origin;
  for (const Element* e = origin; e != nullptr; e = e->parent) {
    // Painting shifted by a presentation rise is not bounded by the bounds.
    if (e->presentationMotion || e->followsPresentationRise) {
      fullDamage_ = true;
      return;
    }
  }
  // Children may paint outside their parent: the whole subtree is bounded.
  Rect area = origin->bounds;
  std::vector<const Element*> stack{origin};
  std::size_t seen = 0;
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (++seen > kDamageSubtreeLimit) {
      fullDamage_ = true;
      return;
    }
    if (e != origin && e->visible && e->bounds.width > 0.0f && e->bounds.height > 0.0f)
      area = Bounding(area, e->bounds);
    for (const auto& child : e->children)
      if (child) stack.push_back(child.get());
  }
  if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) || !std::isfinite(area.height) ||
      damage_.size() >= kDamageRectLimit) {
    fullDamage_ = true;
    return;
  }
  damage_.push_back(area);
}

std::vector<platform::NativeRect> Window::TakeFrameDamage(bool fromStill) {
  const unsigned width = renderer_.Width();
  const unsigned height = renderer_.Height();
  bool full = fullDamage_ || width != presentedWidthPx_ || height != presentedHeightPx_ ||
              !presentationTransform_.IsIdentity() || tooltipShown_ || largePointer_ || drag_.Active() ||
              paintOverlay || paintBackdrop || CurrentFocusArrival().active;
  std::vector<Rect> areas = std::move(damage_);
  damage_.clear();
  fullDamage_ = false;
  lastDamageOrigin_ = nullptr;
  presentedWidthPx_ = width;
  presentedHeightPx_ = height;
  if (fromStill) {
    // The still repeats the last tree frame: only the live elements differ.
    for (std::size_t i = 0; i < liveElements_.size(); ++i)
      if (std::shared_ptr<Element> live = LiveElement(i)) areas.push_back(live->bounds);
  }
  std::vector<platform::NativeRect> rects;
  if (full || areas.empty()) return rects;
  std::sort(areas.begin(), areas.end(), [](const Rect& a, const Rect& b) {
    return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
  });
  areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
  std::uint64_t covered = 0;
  const float scale = dpiScale_;
  for (const Rect& a : areas) {
    const auto edge = [](float v, float limit) { return std::clamp(v, 0.0f, limit); };
    const float x0 = edge(std::floor((a.x - kDamageMargin) * scale), static_cast<float>(width));
    const float y0 = edge(std::floor((a.y - kDamageMargin) * scale), static_cast<float>(height));
    const float x1 = edge(std::ceil((a.x + a.width + kDamageMargin) * scale), static_cast<float>(width));
    const float y1 = edge(std::ceil((a.y + a.height + kDamageMargin) * scale), static_cast<float>(height));
    if (!(x1 > x0 && y1 > y0)) continue;
    platform::NativeRect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                           static_cast<int>(y1 - y0)};
    covered += static_cast<std::uint64_t>(r.width) * static_cast<std::uint64_t>(r.height);
    rects.push_back(r);
  }
  // Mostly damaged, or damage off the client area: show the whole frame.
  if (rects.empty() || covered * 2 > static_cast<std::uint64_t>(width) * height) rects.clear();
  return rects;
}

void Window::LayoutRoot() {
  if (inLayout_) {
    if (root_) root_->Invalidate(kDirtyMeasure | kDirtyArrange);
    return;
  }
  if (!root_ || clientWidthPx_ == 0 || clientHeightPx_ == 0) return;
  inLayout_ = true;
  std::shared_ptr<Element> root = root_;
  std::weak_ptr<void> alive = alive_;
  if (playbackPresent_) {
    if (!playbackTreeDirty_ && AutomationTestMode()) metrics_.CountPlaybackStaleRequester("(relayout)");
    playbackTreeDirty_ = true;
  }
  fullDamage_ = true;  // layout may move anything
  const Size size = ClientSizeDips();
  root->Measure({size.width, size.width, size.height, size.height});
  if (!alive.expired() && root_ == root) root->Arrange({0.0f, 0.0f, size.width, size.height});
  if (!alive.expired()) inLayout_ = false;
}

void Window::DrawNow() {
  OnPaint();
}

void Window::OnPaint() {
  redrawPending_ = false;
  const bool rootClean = !root_ || (root_->dirty & (kDirtyMeasure | kDirtyArrange)) == 0;
  if (!dirty_ && rootClean) {
    if (paintBackdrop) {
      const auto t0 = Clock::now();
      std::function<bool(Renderer&)> backdrop = paintBackdrop;
      std::weak_ptr<void> alive = alive_;
      const bool painted = backdrop(renderer_);
      if (alive.expired() || !painted) return;
      const auto t1 = Clock::now();
      if (renderer_.PresentBackdropFrame()) {
        ++presentedFrames_;
        const auto t2 = Clock::now();
        RecordFrame(Ms(t0, t2), Ms(t0, t1), Ms(t1, t2));
      }
    }
    return;
  }
  dirty_ = false;
  std::weak_ptr<void> alive = alive_;
  const bool ok = RenderFrame();
  if (alive.expired() || ok) return;
  dirty_ = true;
  if (native_ && !redrawPending_) redrawPending_ = true;
}

void Window::RecordFrame(double frameMs, double paintMs, double endMs) {
  metrics_.RecordFrame(frameMs, frameMs, 0.0, paintMs, endMs);
}

bool Window::RenderFrame(const wchar_t* captureName, FrameCapture* capture) {
  if (inLayout_ || !native_) return false;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const auto t0 = Clock::now();
  AutomationMetrics::Stages stages;
  const Size size = ClientSizeDips();
  if (root && ((root->dirty & (kDirtyMeasure | kDirtyArrange)) != 0 || root->bounds.width != size.width)) {
    LayoutRoot();
    if (alive.expired() || root_ != root) return false;
  }
  const auto t1 = Clock::now();
  stages.layout = Ms(t0, t1);
  if (!renderer_.BeginDraw()) return false;
  const auto t2 = Clock::now();
  stages.begin = Ms(t1, t2);
  const bool fromStill = BeginPlaybackFrame();
  const bool transformed = !presentationTransform_.IsIdentity();
  if (transformed) renderer_.PushTransform(presentationTransform_);
  auto t3 = t2;
  auto t4 = t2;
  if (!fromStill) {
    bool backdropPainted = false;
    if (paintBackdrop) {
      std::function<bool(Renderer&)> backdrop = paintBackdrop;
      backdropPainted = backdrop(renderer_);
      if (alive.expired()) return false;
    }
    t3 = Clock::now();
    renderer_.Clear(backdropPainted ? Color{0, 0, 0, 0} : GetTheme().*role::kWindowBackground);
    t4 = Clock::now();
    if (root) root->Paint(renderer_);
    if (alive.expired()) return false;
    drag_.PaintGhost(renderer_);
    if (paintOverlay) {
      std::function<void(Renderer&)> overlay = paintOverlay;
      overlay(renderer_);
      if (alive.expired()) return false;
      Element* scope = root ? TopmostFocusScope(root.get()) : nullptr;
      if (paintOverlay && scope != nullptr && scope != root.get()) scope->Paint(renderer_);
    }
    FinishPlaybackTreeFrame();
  }
  stages.backdrop = Ms(t2, t3);
  stages.clear = Ms(t3, t4);
  if (transformed) renderer_.PopTransform();
  PaintTooltip(renderer_);
  PaintLargePointerOverlay(renderer_);
  const auto t5 = Clock::now();
  stages.tree = Ms(t4, t5);
  stages.paint = Ms(t2, t5);
  const bool ok = renderer_.EndDraw(captureName, capture);
  bool shown = false;
  if (ok) {
    lastPresentDamage_ = TakeFrameDamage(fromStill);
    shown = native_->Present(renderer_.BitmapPixels(), renderer_.RowPitch(), renderer_.Width(), renderer_.Height(),
                             lastPresentDamage_);
    if (shown) ++presentedFrames_;
  }
  // The screen may hold anything now: the next frame goes whole.
  if (!shown) fullDamage_ = true;
  const auto t6 = Clock::now();
  stages.end = Ms(t5, t6);
  metrics_.AddStages(stages);
  RecordFrame(Ms(t0, t6), stages.paint, stages.end);
  return ok && shown;
}

void Window::SetPresentationTransform(const Matrix3x2& m) {
  presentationTransform_ = m;
  RequestRedraw(nullptr);
}

Point Window::MapPresentationPoint(Point p) const {
  const Matrix3x2& m = presentationTransform_;
  if (!m.IsIdentity()) {
    const double det = static_cast<double>(m.m11) * m.m22 - static_cast<double>(m.m12) * m.m21;
    if (std::fabs(det) > 1e-12) {
      const double x = p.x - m.m31;
      const double y = p.y - m.m32;
      p = {static_cast<float>((x * m.m22 - y * m.m21) / det), static_cast<float>((y * m.m11 - x * m.m12) / det)};
    }
  }
  if (mapPresentationPoint) mapPresentationPoint(p);
  return p;
}

void Window::PaintTooltip(Renderer& renderer) {
  if (!tooltipShown_ || tooltipText_.empty()) return;
  const Theme& theme = GetTheme();
  const float fontSize = theme.*role::kLabelFontSize;
  // Already translated: measured and drawn verbatim.
  const Size text = MeasureUiText(tooltipText_, fontSize, false, kSingleLineWidth, FontFamily::Ui, false, false);
  const Size client = ClientSizeDips();
  const float width = std::min(text.width + 16.0f, std::max(client.width - 4.0f, 1.0f));
  const float height = text.height + 8.0f;
  // Below and right of the pointer, kept inside the window.
  float x = tooltipAnchor_.x + 12.0f;
  float y = tooltipAnchor_.y + 20.0f;
  if (x + width > client.width - 2.0f) x = std::max(2.0f, client.width - 2.0f - width);
  if (y + height > client.height - 2.0f) y = std::max(2.0f, tooltipAnchor_.y - 8.0f - height);
  const Rect box{x, y, width, height};
  renderer.FillRoundedRect(box, 4.0f, theme.*role::kSurface);
  renderer.DrawRoundedRect(box, 4.0f, theme.*role::kBorder, 1.0f);
  renderer.DrawText(tooltipText_, {x + 8.0f, y + 4.0f, width - 16.0f, text.height}, theme.*role::kPrimaryText, fontSize,
                    false, TextAlignment::Leading, ParagraphAlignment::Center, true, FontFamily::Ui, false,
                    TextKind::Verbatim);
}

void Window::SetLargePointer(bool on) {
  if (largePointer_ == on) return;
  largePointer_ = on;
  RefreshCursor();
  RequestRedraw(nullptr);
}

void Window::PaintLargePointerOverlay(Renderer& renderer) {
  if (!largePointer_ || !pointerInside_) return;
  CursorStyle style = CursorStyle::Inherit;
  const Point mapped = MapPresentationPoint(lastPointerPoint_);
  Element* from = captureElement_ != nullptr ? captureElement_ : (root_ ? root_->HitTest(mapped) : nullptr);
  for (Element* e = from; e != nullptr && style == CursorStyle::Inherit; e = e->parent)
    style = e->OnQueryCursor(mapped, lastModifiers_);
  if (style == CursorStyle::Inherit) style = CursorStyle::Arrow;
  PaintOverlayCursor(renderer, style, lastPointerPoint_, 48.0f);
}

// ---- Playback present ---------------------------------------------------------------------------

void Window::BeginPlaybackPresent(std::vector<std::weak_ptr<Element>> live) {
  liveElements_ = std::move(live);
  playbackPresent_ = true;
  playbackTreeDirty_ = true;
  RequestRedraw(nullptr);
}

void Window::EndPlaybackPresent() {
  for (const auto& e : suppressedLiveElements_) e->paintSuppressed = false;
  suppressedLiveElements_.clear();
  liveElements_.clear();
  playbackPresent_ = false;
  playbackTreeDirty_ = true;
  renderer_.ReleaseFrameStill();
  RequestRedraw(nullptr);
}

void Window::NotePlaybackRedrawSource(const Element* element) {
  if (!playbackPresent_) return;
  for (const Element* e = element; e != nullptr; e = e->parent)
    for (const auto& weak : liveElements_)
      if (std::shared_ptr<Element> live = weak.lock(); live && live.get() == e) return;
  if (!playbackTreeDirty_ && AutomationTestMode()) metrics_.CountPlaybackStaleRequester(AutomationSourceLabel(element));
  playbackTreeDirty_ = true;
}

bool Window::BeginPlaybackFrame() {
  playbackBypass_ = false;
  if (!playbackPresent_) return false;
  const bool modal = root_ && TopmostFocusScope(root_.get()) != nullptr;
  if (paintOverlay || !presentationTransform_.IsIdentity() || (playbackTreeDirty_ && modal)) {
    playbackTreeDirty_ = true;
    playbackBypass_ = true;
    ++playbackTreeFrames_;
    return false;
  }
  if (!playbackTreeDirty_ && root_ && (root_->dirty & (kDirtyMeasure | kDirtyArrange)) == 0 &&
      renderer_.HasFrameStill() && renderer_.DrawFrameStill()) {
    PaintPlaybackLive();
    ++playbackStillFrames_;
    return true;
  }
  ++playbackTreeFrames_;
  playbackTreeDirty_ = false;
  SuppressPlaybackLive();
  return false;
}

void Window::SuppressPlaybackLive() {
  for (const auto& e : suppressedLiveElements_) e->paintSuppressed = false;
  suppressedLiveElements_.clear();
  for (std::size_t i = 0; i < liveElements_.size(); ++i) {
    if (std::shared_ptr<Element> live = LiveElement(i)) {
      live->paintSuppressed = true;
      suppressedLiveElements_.push_back(std::move(live));
    }
  }
}

void Window::FinishPlaybackTreeFrame() {
  if (!playbackPresent_ || playbackBypass_) return;
  for (const auto& e : suppressedLiveElements_) e->paintSuppressed = false;
  suppressedLiveElements_.clear();
  if (!paintOverlay && presentationTransform_.IsIdentity() && !renderer_.CaptureFrameStill()) playbackTreeDirty_ = true;
  PaintPlaybackLive();
}

std::shared_ptr<Element> Window::LiveElement(std::size_t i) const {
  if (i >= liveElements_.size()) return nullptr;
  std::shared_ptr<Element> live = liveElements_[i].lock();
  if (!live || !live->IsVisibleInTree() || !root_) return nullptr;
  for (const Element* e = live.get(); e != nullptr; e = e->parent)
    if (e == root_.get()) return live;
  return nullptr;
}

void Window::PaintPlaybackLive() {
  for (std::size_t i = 0; i < liveElements_.size(); ++i) {
    std::shared_ptr<Element> live = LiveElement(i);
    if (!live) continue;
    Rect clip = live->bounds;
    for (const Element* e = live->parent; e != nullptr; e = e->parent) {
      if (!e->clipChildren) continue;
      const float x0 = std::max(clip.x, e->bounds.x);
      const float y0 = std::max(clip.y, e->bounds.y);
      const float x1 = std::min(clip.x + clip.width, e->bounds.x + e->bounds.width);
      const float y1 = std::min(clip.y + clip.height, e->bounds.y + e->bounds.height);
      clip = x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
    }
    if (clip.width <= 0.0f || clip.height <= 0.0f) continue;
    renderer_.PushClip(clip);
    live->Paint(renderer_);
    renderer_.PopClip();
  }
}

// ---- Capture -----------------------------------------------------------------------------------

bool Window::CaptureClientPng(const std::filesystem::path& path) {
  if (path.empty() || !native_ || NamesLink(path) || !PrepareParent(path)) return false;
  std::weak_ptr<void> alive = alive_;
  // A frame can fail while a layout runs; a few tries cover that, bounded.
  for (int attempt = 0; attempt < 120; ++attempt) {
    const std::uint64_t before = presentedFrames_;
    dirty_ = false;
    RenderFrame();
    if (alive.expired()) return false;
    if (presentedFrames_ != before) {
      std::vector<std::uint8_t> pixels;
      std::uint32_t width = 0;
      std::uint32_t height = 0;
      if (renderer_.ReadPixels(pixels, width, height) && width > 0 && height > 0)
        return SavePngFile(path, pixels.data(), static_cast<int>(width), static_cast<int>(height), true);
    }
    dirty_ = true;
  }
  return false;
}

bool Window::CaptureFrame(FrameCapture& capture) {
  capture = FrameCapture{};
  return false;
}

bool Window::CaptureSnapshotFrame(FrameCapture& capture) {
  capture = FrameCapture{};
  return false;
}

bool Window::HoldCanvas(int widthPx, int heightPx, float scale) {
  if (!AutomationTestMode() || widthPx <= 0 || heightPx <= 0 || !(scale >= 0.5f && scale <= 4.0f) ||
      clientWidthPx_ == 0 || clientHeightPx_ == 0 || !native_)
    return false;
  if (!heldCanvas_.held) {
    const Size points = ClientSizeDips();
    heldCanvas_.held = true;
    heldCanvas_.dpiScale = dpiScale_;
    heldCanvas_.widthPt = static_cast<std::int32_t>(std::lround(points.width));
    heldCanvas_.heightPt = static_cast<std::int32_t>(std::lround(points.height));
  }
  dpiScale_ = scale;
  renderer_.SetDpi(scale * 72.0f);
  native_->SetClientSize(static_cast<int>(std::lround(widthPx / scale)),
                         static_cast<int>(std::lround(heightPx / scale)));
  clientWidthPx_ = static_cast<unsigned>(widthPx);
  clientHeightPx_ = static_cast<unsigned>(heightPx);
  renderer_.Resize(clientWidthPx_, clientHeightPx_);
  if (root_) root_->Invalidate(kDirtyAll);
  LayoutRoot();
  RequestRedraw(nullptr);
  return true;
}

void Window::RestoreCanvas() {
  if (!heldCanvas_.held) return;
  heldCanvas_.held = false;
  dpiScale_ = heldCanvas_.dpiScale;
  renderer_.SetDpi(dpiScale_ * 72.0f);
  if (native_) {
    native_->SetClientSize(heldCanvas_.widthPt, heldCanvas_.heightPt);
    HostResized();
  }
  if (root_) root_->Invalidate(kDirtyAll);
  LayoutRoot();
  RequestRedraw(nullptr);
}

void Window::SetSnapshotDirectory(const std::filesystem::path& path) {
  SnapshotSlot() = path;
}

std::filesystem::path Window::SnapshotDirectory() {
  return SnapshotSlot();
}

// ---- Automation metrics -----------------------------------------------------------------------------

void Window::SetAutomationMetric(std::string_view name, double value) {
  if (AutomationTestMode()) metrics_.Set(name, value);
}

void Window::RecordAutomationMetricMax(std::string_view name, double value) {
  if (AutomationTestMode()) metrics_.RecordMax(name, value);
}

void Window::ResetAutomationMetrics() {
  metrics_.Reset();
  playbackStillFrames_ = 0;
  playbackTreeFrames_ = 0;
  renderer_.paintOps = PaintOpCounters{};
  renderer_.textDraws = 0;
  renderer_.textChars = 0;
  renderer_.textParagraphs = 0;
  renderer_.textMeasures = 0;
  renderer_.textMeasureCacheHits = 0;
  renderer_.textTrims = 0;
  renderer_.textTrimHits = 0;
}

std::string Window::AutomationSourceLabel(const Element* element) {
  if (element == nullptr) return "(no source)";
  const auto fold = [](const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c >= 1 && c <= 127) ? static_cast<char>(c) : '?';
    return out;
  };
  if (!element->name.empty()) return fold(element->name);
  if (!element->accessibleName.empty()) return fold(element->accessibleName);
  return typeid(*element).name();
}

bool Window::WriteAutomationMetrics(const std::filesystem::path& path) {
  if (path.empty() || NamesLink(path) || !PrepareParent(path)) return false;
  const double frames = static_cast<double>(metrics_.FramesTimed());
  const double perFrame = frames > 0.0 ? frames : 1.0;
  const PaintOpCounters& ops = renderer_.paintOps;
  const auto ratio = [](double hits, double total) { return total > 0.0 ? hits / total : -1.0; };
  SetAutomationMetric("renderer_clip_imbalance", static_cast<double>(renderer_.ClipImbalanceCount()));
  SetAutomationMetric("gpu_backend", renderer_.UsesDisplayList() ? 1.0 : 0.0);
  SetAutomationMetric("gpu_submit_p50_ms", renderer_.GpuSubmitP50Ms());
  SetAutomationMetric("gpu_submit_p99_ms", renderer_.GpuSubmitP99Ms());
  SetAutomationMetric("gpu_batch_p99_ms", renderer_.GpuBatchP99Ms());
  SetAutomationMetric("gpu_upload_p99_ms", renderer_.GpuUploadP99Ms());
  SetAutomationMetric("gpu_present_p99_ms", renderer_.GpuPresentP99Ms());
  SetAutomationMetric("gpu_atlas_uploads", static_cast<double>(renderer_.GpuAtlasUploads()));
  SetAutomationMetric("gpu_frames_presented", static_cast<double>(renderer_.GpuPresentedFrames()));
  SetAutomationMetric("gpu_frames_dropped", static_cast<double>(renderer_.GpuDroppedFrames()));
  SetAutomationMetric("gpu_frames_paced_out", static_cast<double>(renderer_.GpuDisplayNotReadyFrames()));
  SetAutomationMetric("gpu_frames_refused", static_cast<double>(renderer_.GpuSubmitRefusedFrames()));
  SetAutomationMetric("gpu_recoveries", 0.0);
  SetAutomationMetric("gpu_commands_deferred", static_cast<double>(renderer_.GpuDeferredCommands()));
  SetAutomationMetric("gpu_commands_unsupported", static_cast<double>(renderer_.GpuUnsupportedCommands()));
  SetAutomationMetric("frames_rendered", frames);
  SetAutomationMetric("device_busy_frames", 0.0);
  SetAutomationMetric("submission_waits", 0.0);
  SetAutomationMetric("submission_wait_micros", 0.0);
  const AutomationMetrics::Stages& stages = metrics_.StageTotals();
  const double stageFrames = metrics_.StageFrames() > 0 ? static_cast<double>(metrics_.StageFrames()) : 1.0;
  SetAutomationMetric("stage_layout_ms", stages.layout / stageFrames);
  SetAutomationMetric("stage_begin_ms", stages.begin / stageFrames);
  SetAutomationMetric("stage_paint_ms", stages.paint / stageFrames);
  SetAutomationMetric("stage_backdrop_ms", stages.backdrop / stageFrames);
  SetAutomationMetric("stage_clear_ms", stages.clear / stageFrames);
  SetAutomationMetric("stage_tree_ms", stages.tree / stageFrames);
  SetAutomationMetric("stage_end_ms", stages.end / stageFrames);
  SetAutomationMetric("stage_frames", static_cast<double>(metrics_.StageFrames()));
  SetAutomationMetric("text_draws_per_frame", static_cast<double>(renderer_.textDraws) / perFrame);
  SetAutomationMetric("text_chars_per_frame", static_cast<double>(renderer_.textChars) / perFrame);
  SetAutomationMetric("text_paragraphs_per_frame", static_cast<double>(renderer_.textParagraphs) / perFrame);
  SetAutomationMetric("text_measures_per_frame", static_cast<double>(renderer_.textMeasures) / perFrame);
  SetAutomationMetric("text_layout_hit_rate", -1.0);
  SetAutomationMetric("text_measure_hit_rate", ratio(static_cast<double>(renderer_.textMeasureCacheHits),
                                                     static_cast<double>(renderer_.textMeasures)));
  SetAutomationMetric("text_trim_hit_rate",
                      ratio(static_cast<double>(renderer_.textTrimHits), static_cast<double>(renderer_.textTrims)));
  SetAutomationMetric("text_layout_entries", static_cast<double>(renderer_.CachedTextLayoutCount()));
  SetAutomationMetric("text_measure_entries", static_cast<double>(renderer_.CachedTextMeasureCount()));
  SetAutomationMetric("text_draw_ms_per_frame", 0.0);
  SetAutomationMetric("text_draw_submit_ms_per_frame", 0.0);
  SetAutomationMetric("text_paragraph_ms_per_frame", 0.0);
  const double draws[] = {
      static_cast<double>(ops.rects),    static_cast<double>(ops.roundedRects), static_cast<double>(ops.lines),
      static_cast<double>(ops.images),   static_cast<double>(ops.icons),        static_cast<double>(ops.texts),
      static_cast<double>(ops.clips),    static_cast<double>(ops.transforms),   static_cast<double>(ops.circles),
      static_cast<double>(ops.polygons), static_cast<double>(ops.patterns),     static_cast<double>(ops.dashedLines)};
  double total = 0.0;
  for (double d : draws) total += d;
  SetAutomationMetric("draws_per_frame", total / perFrame);
  static constexpr const char* kDrawNames[] = {
      "draws_rects_per_frame",   "draws_rounded_per_frame",  "draws_lines_per_frame",   "draws_images_per_frame",
      "draws_icons_per_frame",   "draws_text_per_frame",     "draws_clips_per_frame",   "draws_transforms_per_frame",
      "draws_circles_per_frame", "draws_polygons_per_frame", "draws_patterns_per_frame"};
  for (std::size_t i = 0; i < std::size(kDrawNames); ++i) SetAutomationMetric(kDrawNames[i], draws[i] / perFrame);

  AutomationMetrics::WindowFigures figures;
  figures.presentedFramesLifetime = presentedFrames_;
  figures.clientWidthPx = clientWidthPx_;
  figures.clientHeightPx = clientHeightPx_;
  figures.dpiScale = dpiScale_;
  figures.displayRefreshHz = displayRefreshHz_;
  figures.tickRateHz = tickRateHz_;
  return platform::CommitTextFile(path, metrics_.Report(figures));
}

}  // namespace zk::ui
