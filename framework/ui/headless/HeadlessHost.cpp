#include "framework/ui/headless/HeadlessHost.h"

#include <chrono>
#include <system_error>

#include "framework/ui/element/Focus.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The renderer's resolution is in points of 1/72 inch; the host's density
// counts 96 per dip-inch, so one pixel per dip at 96 is renderer dpi 72.
float RendererDpiFor(float hostDpi) {
  return hostDpi * 72.0f / 96.0f;
}

}  // namespace

HeadlessHost::HeadlessHost() : aliveToken_(std::make_shared<int>(0)), alive_(aliveToken_) {}

HeadlessHost::~HeadlessHost() {
  aliveToken_.reset();
  drag_.End();
  ClearMenu();
  std::shared_ptr<Element> old = std::move(root_);
  root_.reset();
  DetachRoot(old);
  old.reset();
}

HeadlessHost* HeadlessHost::Of(const Element& element) {
  return dynamic_cast<HeadlessHost*>(element.HostHeadlessHost());
}

void HeadlessHost::DetachRoot(const std::shared_ptr<Element>& old) {
  if (!old) return;
  old->SetHostWindow(nullptr);
  if (old->headlessHost == this) old->headlessHost = nullptr;
}

bool HeadlessHost::Create(unsigned width, unsigned height, float dpi, GraphicsDeviceProvider*) {
  pixelWidth_ = width <= 1 ? 1 : width;
  pixelHeight_ = height <= 1 ? 1 : height;
  dpi_ = std::max(dpi, 96.0f);
  created_ = renderer_.InitializeOffscreen(pixelWidth_, pixelHeight_, RendererDpiFor(dpi_));
  return created_;
}

bool HeadlessHost::Resize(unsigned width, unsigned height) {
  pixelWidth_ = width <= 1 ? 1 : width;
  pixelHeight_ = height <= 1 ? 1 : height;
  if (created_) {
    renderer_.Resize(pixelWidth_, pixelHeight_);
    if (root_) root_->Invalidate(kDirtyAll);
  }
  return created_;
}

void HeadlessHost::SetDpi(float dpi) {
  dpi_ = dpi > 0.0f ? dpi : 96.0f;
  renderer_.SetDpi(RendererDpiFor(dpi_));
  if (root_) root_->Invalidate(kDirtyAll);
}

Size HeadlessHost::ClientSize() const {
  const float k = dpi_ / 96.0f;
  return {static_cast<float>(pixelWidth_) / k, static_cast<float>(pixelHeight_) / k};
}

void HeadlessHost::Layout() {
  if (!root_) return;
  const Size client = ClientSize();
  root_->Measure({client.width, client.width, client.height, client.height});
  root_->Arrange({0.0f, 0.0f, client.width, client.height});
}

void HeadlessHost::AdvanceMotion(double seconds) {
  AdvanceThreadMotion(seconds);
}

bool HeadlessHost::Render() {
  if (!created_ || !root_) return false;
  std::shared_ptr<Element> root = root_;
  const auto t0 = Clock::now();
  Layout();
  const auto t1 = Clock::now();
  if (!renderer_.BeginDraw()) {
    layoutMs_ = Ms(t0, t1);
    beginMs_ = paintMs_ = endMs_ = 0.0;
    return false;
  }
  renderer_.Clear(GetTheme().*role::kWindowBackground);
  const auto t2 = Clock::now();
  const bool transformed = !presentationTransform_.IsIdentity();
  if (transformed) renderer_.PushTransform(presentationTransform_);
  root->Paint(renderer_);
  drag_.PaintGhost(renderer_);
  if (paintOverlay_) {
    std::function<void(Renderer&)> overlay = paintOverlay_;
    overlay(renderer_);
    Element* scope = TopmostFocusScope(root.get());
    if (paintOverlay_ && scope != nullptr && scope != root.get()) scope->Paint(renderer_);
  }
  if (transformed) renderer_.PopTransform();
  if (largePointer_ && pointerKnown_) {
    CursorStyle style = CursorStyle::Inherit;
    Element* from = captureElement_ != nullptr ? captureElement_ : root->HitTest(lastPointerPoint_);
    for (Element* e = from; e != nullptr && style == CursorStyle::Inherit; e = e->parent)
      style = e->OnQueryCursor(lastPointerPoint_, lastModifiers_);
    if (style == CursorStyle::Inherit) style = CursorStyle::Arrow;
    PaintOverlayCursor(renderer_, style, lastPointerPoint_, 48.0f);
  }
  const auto t3 = Clock::now();
  const bool ok = renderer_.EndDraw(nullptr, nullptr);
  const auto t4 = Clock::now();
  layoutMs_ = Ms(t0, t1);
  beginMs_ = Ms(t1, t2);
  paintMs_ = Ms(t2, t3);
  endMs_ = Ms(t3, t4);
  if (textFitDiagnostics_) {
    for (auto& note : renderer_.textFitNotes) textOverflows_.push_back(std::move(note));
    renderer_.textFitNotes.clear();
  }
  CollectHeightClips();
  return ok;
}

bool HeadlessHost::SavePng(const std::filesystem::path& path) {
  if (!created_ || !Render()) return false;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!renderer_.ReadPixels(pixels, width, height)) return false;
  return SavePngFile(path, pixels.data(), static_cast<int>(width), static_cast<int>(height), true);
}

void HeadlessHost::SetRoot(std::shared_ptr<Element> next) {
  if (!aliveToken_) return;
  std::weak_ptr<void> alive = alive_;
  ++rootGeneration_;
  const std::uint64_t generation = rootGeneration_;
  rootChangeGeneration_ = rootGeneration_;
  rootChangeInProgress_ = true;
  std::shared_ptr<Element> old = root_;
  ++pointerSerial_;
  ++focusGeneration_;
  drag_.End();
  ClearMenu();
  if (alive.expired() || rootGeneration_ != generation) return;
  DetachRoot(old);
  root_ = std::move(next);
  focusElement_ = nullptr;
  hoverElement_ = nullptr;
  captureElement_ = nullptr;
  captureButton_ = 0;
  if (root_) root_->headlessHost = this;
  rootChangeInProgress_ = false;
  if (root_) root_->Invalidate(kDirtyAll);
}

void HeadlessHost::RecordMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand,
                              bool pressHeld, Rect anchor, std::function<void()> onDismiss) {
  std::shared_ptr<detail::MenuDismissal> dismissal =
      onDismiss ? std::make_shared<detail::MenuDismissal>(std::move(onDismiss)) : nullptr;
  if (!aliveToken_) return;
  std::weak_ptr<void> alive = alive_;
  if (rootChangeInProgress_ && rootChangeGeneration_ == rootGeneration_) return;
  const std::uint64_t menuGeneration = menuGeneration_;
  const std::uint64_t rootGeneration = rootGeneration_;
  ClearMenu();
  if (alive.expired() || rootGeneration_ != rootGeneration || menuGeneration_ != menuGeneration + 1 || items.empty())
    return;  // `dismissal` is released here and runs the new onDismiss
  menuDismissal_ = std::move(dismissal);
  menu_.shown = true;
  menu_.point = point;
  menu_.items = std::move(items);
  menu_.pressHeld = pressHeld;
  menu_.anchor = anchor;
  menuCommand_ = std::move(onCommand);
}

void HeadlessHost::ClearMenu() {
  ++menuGeneration_;
  menu_ = ShownMenu{};
  menuCommand_ = nullptr;
  std::shared_ptr<detail::MenuDismissal> dismissal = std::move(menuDismissal_);
  menuDismissal_.reset();
  if (dismissal) dismissal->Dismiss();
}

bool HeadlessHost::InvokeMenuCommand(int id) {
  if (!menu_.shown || !menuCommand_) return false;
  const MenuItem* item = FindMenuItem(menu_.items, id);
  if (item != nullptr && !item->enabled) return false;
  if (menuDismissal_ && (id == 0 || item == nullptr || !item->children.empty())) return false;
  std::function<void(int)> command = menuCommand_;
  if (menuDismissal_) ClearMenu();
  command(id);
  return true;
}

void HeadlessHost::InvokeMenuItem(std::wstring_view label) {
  if (const MenuItem* item = FindMenuItem(menu_.items, label)) InvokeMenuCommand(item->id);
}

std::optional<bool> HeadlessHost::MenuChecked(int id) const {
  auto it = menuChecked_.find(id);
  if (it == menuChecked_.end()) return std::nullopt;
  return it->second;
}

std::optional<bool> HeadlessHost::MenuEnabled(int id) const {
  auto it = menuEnabled_.find(id);
  if (it == menuEnabled_.end()) return std::nullopt;
  return it->second;
}

void HeadlessHost::HostForgetElement(Element* element) {
  if (focusElement_ == element) focusElement_ = nullptr;
  if (hoverElement_ == element) hoverElement_ = nullptr;
  if (captureElement_ == element) {
    captureElement_ = nullptr;
    captureButton_ = 0;
  }
}

Element* HeadlessHost::HitTest(Point point) const {
  return root_ ? root_->HitTest(point) : nullptr;
}

CursorStyle HeadlessHost::CursorAt(Point point, KeyMod modifiers) const {
  Element* from = captureElement_ != nullptr ? captureElement_ : HitTest(point);
  for (Element* e = from; e != nullptr; e = e->parent) {
    const CursorStyle style = e->OnQueryCursor(point, modifiers);
    if (style != CursorStyle::Inherit) return style;
  }
  return CursorStyle::Arrow;
}

std::wstring HeadlessHost::TooltipAt(Point point) const {
  Element* fallback = captureElement_ != nullptr ? captureElement_ : HitTest(point);
  return ResolveTooltipQuery(root_.get(), fallback, point).text;
}

std::uint32_t HeadlessHost::TooltipImageAt(Point point) const {
  Element* fallback = captureElement_ != nullptr ? captureElement_ : HitTest(point);
  return ResolveTooltipQuery(root_.get(), fallback, point).image;
}

}  // namespace zk::ui
