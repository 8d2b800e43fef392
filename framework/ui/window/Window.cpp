// The window object: creation and chrome, placement, showing and hiding, the
// thread's registry, the element root, environment changes, queries, the
// event loop and the native notifications that end in window operations.

#include "framework/ui/window/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"
#include "framework/text/Localization.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

constexpr const wchar_t* kDefaultTitle = L"Vedir Udedez";

bool g_automationTestMode = false;
bool g_exitRequested = false;

std::mutex& SystemMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<platform::WindowSystem>& SystemSlot() {
  static std::shared_ptr<platform::WindowSystem> system;
  return system;
}

std::vector<Window*>& Registry() {
  thread_local std::vector<Window*> windows;
  return windows;
}

bool Registered(const Window* window) {
  const auto& list = Registry();
  return std::find(list.begin(), list.end(), window) != list.end();
}

}  // namespace

bool AutomationTestMode() {
  return g_automationTestMode;
}

void SetAutomationTestMode(bool on) {
  g_automationTestMode = on;
}

bool ApplyAutomationTestModeFromEnvironment() {
  const char* value = std::getenv(kAutomationTestModeVariable);
  const bool on = value != nullptr && std::string_view(value) == "1";
  SetAutomationTestMode(on);
  if (on) {
    platform::NoteDiagnostic(
        L"Automation test mode is on because VEDIRUDEDEZ_UI_TEST_MODE is 1: windows accept injected pointer and key "
        L"input and start centred. Unset the variable to run normally.");
  }
  return on;
}

void Window::SetWindowSystem(std::shared_ptr<platform::WindowSystem> system) {
  std::lock_guard lock(SystemMutex());
  SystemSlot() = std::move(system);
}

platform::WindowSystem* Window::System() {
  std::lock_guard lock(SystemMutex());
  return SystemSlot().get();
}

Window::Window() : aliveToken_(std::make_shared<int>(0)), alive_(aliveToken_) {
  // The wake runs on this thread from the event loop: the poster queues a
  // native wake event, whose handler calls the guarded DispatchWorkerWake.
  // The poster runs on the raising thread: it reads only the atomic id.
  wake_.Connect([this]() -> bool {
    platform::WindowSystem* system = System();
    const std::uint32_t id = nativeId_.load();
    return system != nullptr && id != 0 && system->PostWake(id);
  });
  Registry().push_back(this);
  languageObserver_ = text::AddUiLanguageObserver([this] { OnUiLanguageChanged(); });
  themeObserver_ = AddThemeObserver([this] { OnThemeChanged(); });
}

Window::~Window() {
  wake_.Close();
  if (nativeCursorHidden_ && native_) native_->SetCursorHidden(false);
  DetachElementTreeForDestruction();
  auto& list = Registry();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  text::RemoveUiLanguageObserver(languageObserver_);
  RemoveThemeObserver(themeObserver_);
  RemoveFrameClock();
  nativeId_ = 0;
  if (native_) native_->Hide();
  native_.reset();
}

void Window::DetachElementTreeForDestruction() {
  aliveToken_.reset();
  modalBlocker_ = nullptr;
  for (Window* other : Registry())
    if (other != this && other->modalBlocker_ == this) other->modalBlocker_ = nullptr;
  drag_.End();
  if (root_) {
    root_->ForgetSubtreeFromHost(this);
    root_->SetHostWindow(nullptr);
  }
  captureElement_ = nullptr;
  captureButton_ = 0;
  hoverElement_ = nullptr;
  focusElement_ = nullptr;
  root_.reset();
  contentRoot_.reset();
  menuCommand_ = nullptr;
  menuDismiss_ = nullptr;
  menu_ = ShownMenu{};
}

// ---- Creation ----------------------------------------------------------------

bool Window::Create(const wchar_t* title, int width, int height) {
  if (native_) return false;
  platform::WindowSystem* system = System();
  if (system == nullptr) return false;
  platform::NativeWindowSpec spec;
  spec.title = ToUtf8(text::ApplyUiTextRewrite(std::wstring(title != nullptr ? title : kDefaultTitle)));
  spec.width = std::max(width, 1);
  spec.height = std::max(height, 1);
  spec.kind = popup_ ? platform::NativeWindowKind::Popup
                     : (tool_ ? platform::NativeWindowKind::Tool : platform::NativeWindowKind::Normal);
  spec.alwaysOnTop = alwaysOnTop_;
  if (!popup_ && !tool_) {
    spec.minWidth = 700;
    spec.minHeight = 500;
  }
  native_ = system->CreateNativeWindow(spec);
  if (!native_) return false;
  nativeId_ = native_->Id();
  savedFrame_ = native_->Frame();
  hasSavedFrame_ = savedFrame_.width > 0 && savedFrame_.height > 0;
  RefreshDisplayRate();
  const float scale = native_->BackingScale();
  dpiScale_ = std::isfinite(scale) && scale >= 1.0f ? scale : 1.0f;
  unsigned w = 0;
  unsigned h = 0;
  native_->DrawableSize(w, h);
  w = std::max(w, 1u);
  h = std::max(h, 1u);
  if (!renderer_.InitializeOffscreen(w, h, dpiScale_ * 72.0f)) {
    nativeId_ = 0;
    native_.reset();
    return false;
  }
  renderer_.SetDpi(dpiScale_ * 72.0f);
  if (AutomationTestMode()) renderer_.countPaintOps = true;
  clientWidthPx_ = w;
  clientHeightPx_ = h;
  renderer_.Resize(w, h);
  LayoutRoot();
  RequestRedraw(nullptr);
  InstallFrameClock();
  HostSystemPreferencesChanged(system->PrefersHighContrast(), system->PrefersReducedMotion());
  return true;
}

bool Window::Create(const wchar_t* title, int width, int height, const Options& options) {
  if (native_) return false;
  popup_ = options.popup;
  tool_ = options.tool;
  alwaysOnTop_ = options.alwaysOnTop;
  if (!Create(title, width, height)) return false;
  if (tool_ && !popup_) {
    // Presses on empty chrome of a borderless tool window move it.
    std::weak_ptr<void> alive = alive_;
    native_->SetDragRegionTest([this, alive](float x, float y) {
      return !alive.expired() && HostWindowDragRegion(ToDips({x, y}));
    });
  }
  if (popup_ || tool_) {
    platform::NativeRect frame = native_->Frame();
    frame.x = static_cast<int>(std::lround(options.originX));
    frame.y = static_cast<int>(std::lround(options.originY));
    native_->SetFrame(frame);
    if (alwaysOnTop_) native_->SetAlwaysOnTop(true);
  }
  if (popup_) owner_ = options.owner;
  return true;
}

// ---- Showing and placement ---------------------------------------------------------

void Window::Show() {
  if (!native_) return;
  native_->Show(true);
  RequestRedraw(nullptr);
}

void Window::ShowNoActivate() {
  if (!native_) return;
  native_->Show(false);
  RequestRedraw(nullptr);
}

void Window::SetAlwaysOnTop(bool on) {
  alwaysOnTop_ = on;
  if (native_) native_->SetAlwaysOnTop(on);
}

void Window::ShowMaximized() {
  if (!native_) return;
  if (!fullscreen_ && !native_->IsFullscreen() && !native_->IsMaximized()) {
    const platform::NativeRect frame = native_->Frame();
    if (frame.width > 0 && frame.height > 0) {
      savedFrame_ = frame;
      hasSavedFrame_ = true;
    }
    native_->Maximize();
  }
  Show();
}

void Window::ActivateAndCenter(int width, int height) {
  if (!native_) return;
  native_->SetAlwaysOnTop(false);
  native_->SetClientSize(width, height);
  native_->Center();
  Show();
}

void Window::ShowPrimaryAtStartup(int width, int height, const Placement* placement) {
  if (AutomationTestMode()) {
    ActivateAndCenter(width, height);
    return;
  }
  if (native_ && placement != nullptr && placement->width > 0 && placement->height > 0) {
    const platform::NativeRect frame{placement->x, placement->y, placement->width, placement->height};
    native_->SetFrame(frame);
    savedFrame_ = frame;
    hasSavedFrame_ = true;
    if (placement->maximized)
      ShowMaximized();
    else
      Show();
    return;
  }
  ShowMaximized();
}

Window::Placement Window::GetPlacement() const {
  Placement p;
  if (!native_) return p;
  platform::NativeRect frame = native_->Frame();
  const bool maximized = native_->IsMaximized();
  if ((maximized || fullscreen_ || native_->IsFullscreen()) && hasSavedFrame_) frame = savedFrame_;
  p.x = frame.x;
  p.y = frame.y;
  p.width = frame.width;
  p.height = frame.height;
  p.maximized = maximized;
  return p;
}

void Window::ApplyPlacement(const Placement& placement) {
  if (!native_ || placement.width <= 0 || placement.height <= 0) return;
  const platform::NativeRect frame{placement.x, placement.y, placement.width, placement.height};
  native_->SetFrame(frame);
  savedFrame_ = frame;
  hasSavedFrame_ = true;
}

std::optional<Window::Placement> Window::RestorablePlacement(std::int32_t x, std::int32_t y, std::int32_t width,
                                                             std::int32_t height, bool maximized) {
  if ((x == 0 && y == 0) || width <= 0 || height <= 0) return std::nullopt;
  return Placement{x, y, width, height, maximized};
}

void Window::Hide() {
  if (native_) native_->Hide();
}

bool Window::IsHidden() const {
  return native_ != nullptr && !native_->IsVisible();
}

bool Window::IsActive() const {
  return native_ != nullptr && native_->IsFocused();
}

void Window::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  // The windowed frame is what a later session restores: keep it from
  // before the screen-sized one.
  if (on) HostWindowedPlacementChanged();
  fullscreen_ = on;
  RebuildHostedRoot();
  if (native_) native_->SetFullscreen(on);
}

void Window::SetTitle(std::wstring_view title) {
  if (native_) native_->SetTitle(ToUtf8(text::ApplyUiTextRewrite(std::wstring(title))));
}

void Window::SetTaskbarProgress(TaskbarProgress state, float value) {
  value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  taskbarState_ = state;
  taskbarValue_ = value;
}

void Window::RequestClose() {
  HostCloseRequest();
}

void Window::RequestApplicationExit() {
  g_exitRequested = true;
}

bool Window::ApplicationExitRequested() {
  return g_exitRequested;
}

// ---- Event loop ----------------------------------------------------------------------

void Window::DispatchNativeEvent(const platform::NativeEvent& event) {
  using T = platform::NativeEventType;
  if (event.type == T::Quit) {
    RequestApplicationExit();
    return;
  }
  Window* window = FromNativeId(event.window);
  if (window == nullptr) return;
  const PointerEvent pointer = [&] {
    PointerEvent p;
    p.position = {event.x, event.y};
    p.modifiers = event.modifiers;
    p.clickCount = event.clicks;
    return p;
  }();
  switch (event.type) {
    case T::PointerMove:
      window->HostPointer(NativePointerAction::Move, pointer);
      break;
    case T::PointerDown: {
      PointerEvent p = pointer;
      p.button = event.button;
      const bool doubled = event.button == kButtonPrimary && event.clicks >= 2;
      window->HostPointer(doubled ? NativePointerAction::DoubleClick : NativePointerAction::Down, p);
      break;
    }
    case T::PointerUp: {
      PointerEvent p = pointer;
      p.button = event.button;
      window->HostPointer(NativePointerAction::Up, p);
      break;
    }
    case T::Wheel: {
      PointerEvent p = pointer;
      p.clickCount = 1;
      p.wheelDelta = {event.wheelY, event.wheelX};
      p.precise = event.precise;
      if (event.precise) p.preciseDelta = {event.wheelY, event.wheelX};
      window->HostPointer(NativePointerAction::Wheel, p);
      break;
    }
    case T::PointerLeave: {
      PointerEvent p = pointer;
      p.clickCount = 0;
      window->HostPointer(NativePointerAction::Leave, p);
      break;
    }
    case T::KeyDown:
    case T::KeyUp:
    case T::TextInput:
      window->HostNativeKeyEvent(event);
      break;
    case T::Resized:
      window->HostResized();
      break;
    case T::Moved:
      window->HostTooltipDismiss();
      window->HostWindowedPlacementChanged();
      break;
    case T::Minimized:
      window->HostTooltipDismiss();
      break;
    case T::Maximized:
    case T::Restored:
      window->HostResized();
      break;
    case T::FocusGained:
      window->HostActivated();
      break;
    case T::FocusLost:
      window->HostDeactivated();
      break;
    case T::CloseRequested:
      window->HostCloseRequest();
      break;
    case T::Exposed:
      window->RequestBackdropRedraw();
      break;
    case T::DisplayChanged:
      window->HostDisplayChanged();
      break;
    case T::Wake:
      window->wake_.GuardUiCallback([window] { window->DispatchWorkerWake(); })();
      break;
    case T::TextEditing:
      window->HostNativeKeyEvent(event);
      break;
    case T::FullscreenEntered:
    case T::FullscreenExited:
      window->HostFullscreenChanged(event.type == T::FullscreenEntered);
      break;
    case T::Quit:
      break;
  }
}

void Window::RunDueTimers() {
  platform::WindowSystem* system = System();
  if (system == nullptr) return;
  const std::vector<Window*> snapshot = Registry();
  for (Window* window : snapshot) {
    if (!Registered(window) || !window->native_ || window->timerInterval_ <= 0.0) continue;
    const double now = system->UptimeSeconds();
    if (now < window->nextTimerAt_) continue;
    window->nextTimerAt_ = std::max(window->nextTimerAt_ + window->timerInterval_, now);
    window->TimerFired();
  }
}

void Window::PumpMessages(int count) {
  platform::WindowSystem* system = System();
  if (system == nullptr) return;
  platform::NativeEvent event;
  for (int i = 0; i < count && system->PollEvent(event); ++i) DispatchNativeEvent(event);
  RunDueTimers();
}

void Window::RunMessageLoop() {
  Show();
  platform::WindowSystem* system = System();
  if (system == nullptr) return;
  g_exitRequested = false;
  std::weak_ptr<void> alive = alive_;
  while (!g_exitRequested && !Registry().empty()) {
    double due = system->UptimeSeconds() + 0.1;
    for (Window* window : Registry())
      if (window->native_ && window->timerInterval_ > 0.0) due = std::min(due, window->nextTimerAt_);
    const double wait = std::max(0.0, due - system->UptimeSeconds());
    platform::NativeEvent event;
    if (system->WaitEvent(event, static_cast<int>(std::ceil(wait * 1000.0)))) {
      DispatchNativeEvent(event);
      for (int i = 0; i < 256 && system->PollEvent(event); ++i) DispatchNativeEvent(event);
    }
    RunDueTimers();
    if (alive.expired()) break;
  }
}

// ---- Registry and root -------------------------------------------------------------------

std::vector<Window*> Window::ThreadWindows() {
  return Registry();
}

Window* Window::FromNativeId(std::uint32_t id) {
  for (Window* window : Registry())
    if (window->native_ && window->native_->Id() == id) return window;
  return nullptr;
}

void Window::InvalidateAllOnThread() {
  const std::vector<Window*> snapshot = Registry();
  for (Window* window : snapshot) {
    if (!Registered(window)) continue;
    if (window->root_) window->root_->Invalidate(kDirtyAll);
    window->LayoutRoot();
    window->RequestRedraw(nullptr);
  }
}

void Window::SetRoot(std::shared_ptr<Element> root) {
  drag_.End();
  contentRoot_ = std::move(root);
  RebuildHostedRoot();
}

void Window::RebuildHostedRoot() {
  drag_.End();
  if (focusElement_ != nullptr && ContainsElement(focusElement_)) {
    std::shared_ptr<Element> old = focusElement_->weak_from_this().lock();
    focusElement_ = nullptr;
    ++focusGeneration_;
    if (old) old->SetFocused(false);
  }
  focusElement_ = nullptr;
  hoverElement_ = nullptr;
  captureElement_ = nullptr;
  captureButton_ = 0;
  if (root_) root_->SetHostWindow(nullptr);
  root_ = contentRoot_;
  if (root_) {
    root_->SetHostWindow(this);
    root_->Invalidate(kDirtyAll);
  }
  LayoutRoot();
  RequestRedraw(nullptr);
}

void Window::HostForgetElement(Element* element) {
  if (focusElement_ == element) focusElement_ = nullptr;
  if (hoverElement_ == element) hoverElement_ = nullptr;
  if (captureElement_ == element) {
    captureElement_ = nullptr;
    captureButton_ = 0;
  }
}

void Window::HostShowContextMenu(Point point, std::vector<MenuItem> items, std::function<void(int)> onCommand,
                                 bool pressHeld, Rect anchor, std::function<void()> onDismiss) {
  ++menuOpenCount_;
  ClearContextMenu();
  if (items.empty()) {
    if (onDismiss) onDismiss();
    return;
  }
  menu_.shown = true;
  menu_.point = point;
  menu_.items = std::move(items);
  menu_.pressHeld = pressHeld;
  menu_.anchor = anchor;
  menuCommand_ = std::move(onCommand);
  menuDismiss_ = std::move(onDismiss);
}

void Window::ClearContextMenu() {
  menu_ = ShownMenu{};
  menuCommand_ = nullptr;
  std::function<void()> dismiss = std::move(menuDismiss_);
  menuDismiss_ = nullptr;
  if (dismiss) dismiss();
}

bool Window::InvokeMenuCommand(int id) {
  if (!menu_.shown || !menuCommand_) return false;
  const MenuItem* item = FindMenuItem(menu_.items, id);
  if (item == nullptr || !item->enabled) return false;
  std::function<void(int)> command = std::move(menuCommand_);
  menuDismiss_ = nullptr;
  menu_ = ShownMenu{};
  command(id);
  return true;
}

// ---- Environment -------------------------------------------------------------------------

void Window::OnUiLanguageChanged() {
  if (root_) root_->Invalidate(kDirtyAll);
  LayoutRoot();
  RequestRedraw(nullptr);
}

void Window::OnThemeChanged() {
  OnUiLanguageChanged();
}

void Window::HostSystemPreferencesChanged(bool increaseContrast, bool reduceMotion) {
  std::weak_ptr<void> alive = alive_;
  if (SystemHighContrast() != increaseContrast || SystemMotionEnabled() == reduceMotion)
    SetSystemAccessibilityState(increaseContrast, !reduceMotion);
  if (alive.expired()) return;
  if (onSystemPreferencesChanged) {
    std::function<void()> callback = onSystemPreferencesChanged;
    callback();
    if (alive.expired()) return;
  }
  if (root_) root_->Invalidate(kDirtyAll);
  RequestRedraw(nullptr);
}

void Window::OnSize(unsigned widthPx, unsigned heightPx) {
  clientWidthPx_ = widthPx;
  clientHeightPx_ = heightPx;
  if (widthPx == 0 || heightPx == 0) return;
  renderer_.Resize(widthPx, heightPx);
  LayoutRoot();
  RequestRedraw(nullptr);
}

void Window::SetNativeCursorHidden(bool hidden) {
  if (hidden == nativeCursorHidden_) return;
  nativeCursorHidden_ = hidden;
  if (native_) native_->SetCursorHidden(hidden);
}

// ---- Queries ---------------------------------------------------------------------------------

Point Window::ToDips(Point pixels) const {
  return {pixels.x / dpiScale_, pixels.y / dpiScale_};
}

Size Window::ClientSizeDips() const {
  const float scale = std::max(dpiScale_, 0.01f);
  return {static_cast<float>(clientWidthPx_) / scale, static_cast<float>(clientHeightPx_) / scale};
}

Size Window::OuterSizeDips() const {
  if (!native_) return {1400.0f, 900.0f};
  const platform::NativeRect frame = native_->Frame();
  return {static_cast<float>(frame.width), static_cast<float>(frame.height)};
}

Point Window::ScreenToClient(Point screen) const {
  if (!native_) return {};
  const platform::NativeRect frame = native_->Frame();
  return {screen.x - static_cast<float>(frame.x), screen.y - static_cast<float>(frame.y)};
}

bool Window::IsTopLevelAtScreenPoint(Point screen) const {
  if (!native_ || !std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
  const auto pixel = [](float v) { return static_cast<int>(std::clamp(std::floor(v), -1.0e9f, 1.0e9f)); };
  return native_->IsTopmostAt(pixel(screen.x), pixel(screen.y));
}

bool Window::ContainsElement(const Element* element) const {
  return root_ && root_->TreeContains(element);
}

// ---- Native notifications -----------------------------------------------------------------

void Window::HostTooltipDismiss() {
  if (tooltipShown_ && native_) HideTooltip();
}

void Window::HostWindowedPlacementChanged() {
  if (!native_ || fullscreen_ || native_->IsFullscreen() || native_->IsMaximized() || native_->IsMinimized()) return;
  const platform::NativeRect frame = native_->Frame();
  if (frame.width <= 0 || frame.height <= 0) return;
  savedFrame_ = frame;
  hasSavedFrame_ = true;
}

void Window::HostResized() {
  HostTooltipDismiss();
  if (!native_) return;
  unsigned w = 0;
  unsigned h = 0;
  native_->DrawableSize(w, h);
  HostWindowedPlacementChanged();
  const float scale = native_->BackingScale();
  const float next = std::isfinite(scale) && scale >= 1.0f ? scale : 1.0f;
  if (!heldCanvas_.held) {
    dpiScale_ = next;
    renderer_.SetDpi(dpiScale_ * 72.0f);
  }
  if (root_) root_->Invalidate(kDirtyAll);
  clientWidthPx_ = std::max(w, 1u);
  clientHeightPx_ = std::max(h, 1u);
  renderer_.Resize(clientWidthPx_, clientHeightPx_);
  LayoutRoot();
  RequestRedraw(nullptr);
}

void Window::HostActivated() {
  if (modalBlocker_ != nullptr) {
    if (modalBlocker_->native_) modalBlocker_->RaiseWithinApplication();
    return;
  }
  std::weak_ptr<void> alive = alive_;
  if (onActiveChanged) {
    std::function<void(bool)> callback = onActiveChanged;
    callback(true);
    if (alive.expired()) return;
  }
  RequestRedraw(nullptr);
}

void Window::HostDeactivated() {
  chordKey_ = 0;
  std::weak_ptr<void> alive = alive_;
  if (onActiveChanged) {
    std::function<void(bool)> callback = onActiveChanged;
    callback(false);
    if (alive.expired()) return;
  }
  HostTooltipDismiss();
  RequestRedraw(nullptr);
}

void Window::RaiseWithinApplication() {
  if (!native_) return;
  if (native_->IsMinimized()) native_->Restore();
  native_->Show(true);
  native_->Raise();
  platform::WindowSystem* system = System();
  if (system != nullptr && !system->ApplicationActive()) native_->RequestAttention();
}

void Window::HostFullscreenChanged(bool on) {
  if (fullscreen_ == on) return;
  fullscreen_ = on;
  RebuildHostedRoot();
}

bool Window::HostCloseRequested() const {
  if (onCloseRequested) return onCloseRequested();
  return true;
}

void Window::HostCloseRequest() {
  if (modalBlocker_ != nullptr) {
    if (modalBlocker_->native_) modalBlocker_->RaiseWithinApplication();
    return;
  }
  std::weak_ptr<void> alive = alive_;
  const bool close = HostCloseRequested();
  if (alive.expired() || !close || !native_) return;
  HostTooltipDismiss();
  native_->Hide();
}

}  // namespace zk::ui
