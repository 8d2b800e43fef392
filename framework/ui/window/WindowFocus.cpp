// Focus navigation, tooltips, announcements and the interface scale.

#include <algorithm>

#include "framework/text/Localization.h"
#include "framework/ui/element/Focus.h"
#include "framework/ui/theme/Theme.h"
#include "framework/ui/window/Window.h"

namespace zk::ui {
namespace {

std::uint64_t g_nextTooltipSerial = 1;
bool g_tooltipForegroundAssumed = false;

bool InRegistry(const Window* window) {
  const std::vector<Window*> list = Window::ThreadWindows();
  return std::find(list.begin(), list.end(), window) != list.end();
}

// The tooltip text of the element or its nearest ancestor that has one.
const Element* TooltipOwner(const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent)
    if (!e->tooltip.empty()) return e;
  return nullptr;
}

}  // namespace

void Window::SetFocusVisible(bool on) {
  if (focusVisible_ == on) return;
  focusVisible_ = on;
  if (on && focusElement_ != nullptr) NoteFocusArrived(*focusElement_);
  if (root_) root_->Invalidate(kDirtyPaint);
}

void Window::FocusFeedback() {
  if (!focusVisible_) {
    focusVisible_ = true;
    if (focusElement_ != nullptr) NoteFocusArrived(*focusElement_);
    if (root_) root_->Invalidate(kDirtyPaint);
  }
  if (focusElement_ != nullptr && ContainsElement(focusElement_) && CanInteractAccessibly(root_.get(), focusElement_))
    ShowFocusTooltip();
}

bool Window::FocusNext(bool backward) {
  if (inLayout_) return false;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const auto checks = [&](std::uint64_t generation, bool& moved) {
    ValidateInputTargets();
    if (alive.expired() || root_ != root || modalBlocker_ != nullptr) return false;
    moved = focusGeneration_ != generation;
    return true;
  };
  bool moved = false;
  if (!checks(focusGeneration_, moved)) return false;
  if (moved) {
    FocusFeedback();
    return true;
  }
  if (!root) return false;
  if ((root->dirty & (kDirtyMeasure | kDirtyArrange)) != 0) {
    const std::uint64_t generation = focusGeneration_;
    LayoutRoot();
    if (!root_ || !checks(generation, moved)) return false;
    if (moved) {
      FocusFeedback();
      return true;
    }
  }
  Element* next = NextTabStop(root.get(), focusElement_, backward);
  if (next == nullptr) return false;
  SetFocusVisible(true);
  SetFocusElement(next);
  if (!alive.expired() && root_ == root && modalBlocker_ == nullptr && focusElement_ != nullptr &&
      ContainsElement(focusElement_) && CanInteractAccessibly(root.get(), focusElement_))
    ShowFocusTooltip();
  return true;
}

void Window::ShowFocusTooltip() {
  const Element* owner = TooltipOwner(focusElement_);
  if (owner == nullptr) {
    HideTooltip();
    return;
  }
  focusTooltip_ = true;
  ShowTooltip(owner->tooltip, {}, 0);
  focusTooltip_ = false;
}

bool Window::FocusFirstIn(Element* element, bool last) {
  if (element == nullptr) return false;
  std::vector<Element*> stops;
  CollectTabStops(element, stops);
  if (stops.empty()) return false;
  SetFocusElement(last ? stops.back() : stops.front());
  return true;
}

bool Window::IsNavigationKey(int keyCode) {
  return keyCode == key::kTab || (keyCode >= 33 && keyCode <= 40) || keyCode == 117;
}

bool Window::HandleNavigationKey(const KeyEvent& event) {
  if (event.key == key::kTab && (event.modifiers & kModCommand) == 0)
    return FocusNext((event.modifiers & kModShift) != 0);
  if (event.key == key::kEscape && tooltipShown_) {
    HideTooltip();
    return true;
  }
  return false;
}

// ---- Tooltips ----------------------------------------------------------------------

bool Window::TooltipAllowed() const {
  if (!native_ || !native_->IsVisible() || native_->IsMinimized()) return false;
  if (g_tooltipForegroundAssumed) return true;
  platform::WindowSystem* system = System();
  return system != nullptr && system->ApplicationActive();
}

void Window::ShowTooltip(const std::wstring& text, Point point, int tooltipKey) {
  if (!native_) return;
  if (text.empty() || !TooltipAllowed()) {
    HideTooltip();
    return;
  }
  const std::wstring translated = text::TranslateUiText(text);
  if (tooltipShown_ && translated == tooltipText_ && tooltipKey == tooltipKey_) return;
  HideThreadTooltipsExcept(this);
  tooltipText_ = translated;
  tooltipKey_ = tooltipKey;
  native_->SetTooltip(translated);
  tooltipShown_ = true;
  tooltipSerial_ = g_nextTooltipSerial++;
  // The desktop draws no tooltips for SDL windows: the frame does.
  tooltipAnchor_ = focusTooltip_ ? FocusTooltipAnchor() : point;
  RequestRedraw(nullptr);
}

Point Window::FocusTooltipAnchor() const {
  if (focusElement_ == nullptr) return lastPointerPoint_;
  const Rect& b = focusElement_->bounds;
  return {b.x, b.y + b.height - 12.0f};
}

void Window::HideTooltip() {
  if (native_) native_->SetTooltip({});
  if (tooltipShown_) RequestRedraw(nullptr);
  tooltipShown_ = false;
  tooltipText_.clear();
  tooltipKey_ = 0;
}

void Window::EnforceTooltipInvariant() {
  if (tooltipShown_ && native_ && !TooltipAllowed()) HideTooltip();
}

void Window::HideThreadTooltipsExcept(Window* keep) {
  const std::vector<Window*> snapshot = ThreadWindows();
  for (Window* window : snapshot)
    if (window != keep && InRegistry(window) && window->tooltipShown_) window->HideTooltip();
}

void Window::EnforceThreadTooltipInvariant() {
  const std::vector<Window*> snapshot = ThreadWindows();
  Window* newest = nullptr;
  for (Window* window : snapshot) {
    if (!InRegistry(window)) continue;
    window->EnforceTooltipInvariant();
    if (window->tooltipShown_ && (newest == nullptr || window->tooltipSerial_ > newest->tooltipSerial_))
      newest = window;
  }
  if (newest != nullptr) HideThreadTooltipsExcept(newest);
}

unsigned Window::LiveTooltipSurfaceCount() {
  unsigned count = 0;
  for (Window* window : ThreadWindows())
    if (window->native_ && !window->native_->Tooltip().empty()) ++count;
  return count;
}

void Window::SetTooltipForegroundAssumedForTests(bool on) {
  g_tooltipForegroundAssumed = on;
}

bool Window::TooltipForegroundAssumedForTests() {
  return g_tooltipForegroundAssumed;
}

// ---- Announcements and the interface scale ------------------------------------------------

void Window::RaiseAccessibilityFocus(Element*) {
  // No accessibility bridge speaks for the window on this platform yet; the
  // focus is readable through FocusElement.
}

void Window::Announce(const std::wstring& text) {
  if (native_) announcements_.push_back(text);
}

void Window::ApplyUiScale(float scale) {
  std::weak_ptr<void> alive = alive_;
  SetUiScale(scale);
  if (root_) root_->Invalidate(kDirtyAll);
  LayoutRoot();
  const float applied = UiScale();
  if (onUiScaleChanged) {
    std::function<void(float)> callback = onUiScaleChanged;
    callback(applied);
    if (alive.expired()) return;
  }
  Announce(L"Interface size " + UiScaleLabel(applied));
  RequestRedraw(nullptr);
}

bool Window::StepUiScale(int steps) {
  const float current = UiScale();
  const float next = SteppedUiScale(current, steps);
  if (next == current) return false;
  ApplyUiScale(next);
  return true;
}

}  // namespace zk::ui
