#include "framework/ui/element/Element.h"

#include <algorithm>

#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

void Detach(Element& child) {
  ++child.detachCount;
  child.parent = nullptr;
  child.SetHostWindow(nullptr);
}

}  // namespace

// ---- PresentationMotion -----------------------------------------------------

void PresentationMotion::Present() {
  const float duration = PresentationDurationSeconds(GetTheme());
  opacity.SetDuration(duration);
  rise.SetDuration(duration);
  if (!dismissing) {
    // Start transparent and lowered; a dismissal in progress continues from
    // where it is instead.
    opacity.Snap(0.0f);
    rise.Snap(1.0f);
  }
  dismissing = false;
  opacity.SetTarget(1.0f);
  rise.SetTarget(0.0f);
  if (opacity.Moving() || rise.Moving()) {
    BeginMotion();
  } else {
    EndMotion();
  }
}

void PresentationMotion::Dismiss() {
  opacity.SetDuration(DismissalDurationSeconds(GetTheme()));
  rise.Snap(0.0f);
  opacity.SetTarget(0.0f);
  dismissing = opacity.Moving();
  if (opacity.Moving() || rise.Moving()) {
    BeginMotion();
  } else {
    EndMotion();
  }
}

bool PresentationMotion::AdvanceMotion(double seconds) {
  const bool opacityMoving = opacity.Advance(seconds);
  const bool riseMoving = rise.Advance(seconds);
  bool result = true;
  if (!opacityMoving) {
    dismissing = false;
    result = riseMoving;
  }
  if (element != nullptr) element->Invalidate(kDirtyPaint);
  return result;
}

// ---- Lifecycle --------------------------------------------------------------

Element::Element() = default;

Element::~Element() {
  if (hostWindow != nullptr) ForgetSubtreeFromHost(hostWindow);
  for (auto& child : children) {
    if (!child) continue;
    child->parent = nullptr;
    if (child->hostWindow != nullptr) child->SetHostWindow(nullptr);
  }
  while (!children.empty()) children.pop_back();
  presentationMotion.reset();
}

// ---- Tree -------------------------------------------------------------------

void Element::AddChild(std::shared_ptr<Element> child) {
  InsertChild(children.size(), std::move(child));
}

void Element::InsertChild(std::size_t index, std::shared_ptr<Element> child) {
  if (!child || child.get() == this) return;
  if (child->parent != nullptr) child->parent->RemoveChild(child.get());
  child->parent = this;
  child->SetHostWindow(hostWindow);
  index = std::min(index, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  Invalidate(kDirtyAll);
}

void Element::RemoveChild(Element* child) {
  auto it = std::find_if(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
  if (child == nullptr || it == children.end()) return;
  // Keep the child alive until it has been told, then release it.
  std::shared_ptr<Element> held = *it;
  held->ForgetSubtreeFromHost(hostWindow);
  Detach(*held);
  it = std::find(children.begin(), children.end(), held);
  if (it != children.end()) children.erase(it);
  Invalidate(kDirtyAll);
}

void Element::ClearChildren() {
  std::vector<std::shared_ptr<Element>> held = children;
  for (auto& child : held) {
    if (!child) continue;
    child->ForgetSubtreeFromHost(hostWindow);
    Detach(*child);
  }
  while (!children.empty()) children.pop_back();
  while (!held.empty()) held.pop_back();
  Invalidate(kDirtyAll);
}

std::shared_ptr<Element> Element::FindByName(std::wstring_view wanted) {
  if (name == wanted) return shared_from_this();
  for (auto& child : children) {
    if (!child) continue;
    if (auto found = child->FindByName(wanted)) return found;
  }
  return nullptr;
}

bool Element::TreeContains(const Element* element) const {
  if (element == nullptr) return false;
  std::vector<const Element*> stack{RootElement()};
  while (!stack.empty()) {
    const Element* e = stack.back();
    stack.pop_back();
    if (e == element) return true;
    for (const auto& child : e->children)
      if (child) stack.push_back(child.get());
  }
  return false;
}

Element* Element::RootElement() {
  Element* e = this;
  while (e->parent != nullptr) e = e->parent;
  return e;
}

const Element* Element::RootElement() const {
  const Element* e = this;
  while (e->parent != nullptr) e = e->parent;
  return e;
}

// ---- Host binding -----------------------------------------------------------

void Element::SetHostWindow(ElementHost* window) {
  if (window == hostWindow) return;
  ElementHost* previous = hostWindow;
  hostWindow = window;
  for (auto& child : children)
    if (child) child->SetHostWindow(window);
  OnHostWindowChanged(previous);
}

void Element::ForgetSubtreeFromHost(ElementHost* window) {
  if (window == nullptr) return;
  window->HostForgetElement(this);
  for (auto& child : children)
    if (child) child->ForgetSubtreeFromHost(window);
}

ElementHost* Element::HostHeadlessHost() const {
  for (const Element* e = this; e != nullptr; e = e->parent)
    if (e->headlessHost != nullptr) return e->headlessHost;
  return nullptr;
}

Element::HostOwnerCheckpoint Element::CaptureHostOwner() const {
  HostOwnerCheckpoint checkpoint;
  ElementHost* host = hostWindow;
  if (host != nullptr) {
    checkpoint.window = host;
  } else {
    host = HostHeadlessHost();
    checkpoint.headless = host;
  }
  if (host == nullptr) return checkpoint;
  checkpoint.alive = host->HostAliveToken();
  if (Element* root = host->HostRootElement()) checkpoint.root = root->shared_from_this();
  return checkpoint;
}

bool Element::IsHostOwnerCurrent(const HostOwnerCheckpoint& checkpoint) const {
  ElementHost* recorded = checkpoint.window != nullptr ? checkpoint.window : checkpoint.headless;
  if (recorded == nullptr || checkpoint.alive.expired()) return false;
  const ElementHost* now = checkpoint.window != nullptr ? hostWindow : HostHeadlessHost();
  if (now != recorded) return false;
  return recorded->HostRootElement() == checkpoint.root.get();
}

// ---- Invalidation -----------------------------------------------------------

void Element::InvalidateFrom(DirtyFlags flags, const Element* origin) {
  dirty |= flags;
  if (parent != nullptr) {
    DirtyFlags up;
    if (flags & kDirtyMeasure) {
      up = (measureBoundary && this != origin) ? (kDirtyArrange | kDirtyPaint) : kDirtyAll;
    } else {
      up = (flags & kDirtyArrange) | kDirtyPaint;
    }
    parent->InvalidateFrom(up, origin);
  }
  if (hostWindow != nullptr) hostWindow->HostRequestRedraw(origin);
}

// ---- Visibility and enabled state -------------------------------------------

void Element::SetVisible(bool value) {
  if (visible == value) return;
  visible = value;
  if (presentationMotion) {
    if (value) {
      presentationMotion->Present();
    } else {
      presentationMotion->Dismiss();
    }
  }
  Invalidate(kDirtyAll);
}

bool Element::IsVisibleInTree() const {
  for (const Element* e = this; e != nullptr; e = e->parent)
    if (!e->visible) return false;
  return true;
}

void Element::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  OnEnabledChanged();
  Invalidate(kDirtyPaint);
}

void Element::SetEnabled(bool value, std::wstring reason) {
  if (value) {
    disabledReason.clear();
  } else {
    disabledReason = std::move(reason);
  }
  SetEnabled(value);
}

bool Element::IsEnabledInTree() const {
  for (const Element* e = this; e != nullptr; e = e->parent)
    if (!e->enabled) return false;
  return true;
}

void Element::SetTooltip(std::wstring text) {
  if (tooltip != text) tooltip = std::move(text);
}

// ---- Presentation motion ----------------------------------------------------

void Element::SetPresentationMotion(bool on) {
  if (on == (presentationMotion != nullptr)) return;
  if (on) {
    presentationMotion = std::make_unique<PresentationMotion>(this);
  } else {
    presentationMotion.reset();
  }
  Invalidate(kDirtyPaint);
}

bool Element::IsDismissing() const {
  return presentationMotion && presentationMotion->dismissing;
}

float Element::PresentationOpacity() const {
  return presentationMotion ? presentationMotion->opacity.Value() : 1.0f;
}

float Element::PresentationRise() const {
  for (const Element* e = this; e != nullptr; e = e->parent)
    if (e->presentationMotion) return e->presentationMotion->rise.Value() * (GetTheme().*role::kPresentationRise);
  return 0.0f;
}

// ---- Host services ----------------------------------------------------------

bool Element::RequestHostRedraw() {
  if (hostWindow != nullptr) {
    hostWindow->HostRequestRedraw(nullptr);
    return true;
  }
  if (ElementHost* host = HostHeadlessHost()) {
    host->HostRequestRedraw(nullptr);
    return true;
  }
  return false;
}

bool Element::RequestHostBackdropRedraw() {
  if (hostWindow != nullptr) {
    hostWindow->HostRequestBackdropRedraw();
    return true;
  }
  return HostHeadlessHost() != nullptr;
}

bool Element::AnnounceToHost(const std::wstring& text) {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  if (host == nullptr || text.empty()) return false;
  host->HostAnnounce(text);
  return true;
}

bool Element::SetHostMenuChecked(int id, bool checked) {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  if (host == nullptr) return false;
  host->HostSetMenuChecked(id, checked);
  return true;
}

bool Element::SetHostMenuEnabled(int id, bool value) {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  if (host == nullptr) return false;
  host->HostSetMenuEnabled(id, value);
  return true;
}

Renderer* Element::HostRenderer() const {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  return host != nullptr ? host->HostRenderer() : nullptr;
}

bool Element::HasHostFocus() const {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  return host != nullptr && host->HostFocusElement() == this;
}

Element* Element::HostFocusElement() const {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  return host != nullptr ? host->HostFocusElement() : nullptr;
}

bool Element::BeginHostDrag(DragPayload payload, GhostPainter ghost) {
  if (payload.Empty()) return false;
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  if (host == nullptr) return false;
  host->HostBeginDrag(std::move(payload), std::move(ghost));
  return true;
}

// ---- Keyboard context-menu point ----------------------------------------------

Point Element::KeyboardContextMenuPoint() const {
  const unsigned count = AccessibleVirtualCount();
  for (unsigned i = 0; i < count; ++i) {
    if (!AccessibleVirtualSelected(i)) continue;
    const Rect r = AccessibleVirtualRect(i);
    if (r.width <= 0.0f || r.height <= 0.0f) continue;
    const float left = std::max(r.x, bounds.x);
    const float top = std::max(r.y, bounds.y);
    const float right = std::min(r.x + r.width, bounds.x + bounds.width);
    const float bottom = std::min(r.y + r.height, bounds.y + bounds.height);
    if (right - left > 0.0f && bottom - top > 0.0f) return {(left + right) / 2.0f, (top + bottom) / 2.0f};
  }
  return {bounds.x + bounds.width / 2.0f, bounds.y + bounds.height / 2.0f};
}

}  // namespace zk::ui
