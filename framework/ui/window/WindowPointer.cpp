// Pointer dispatch of a window, drags and pointer cancel, and the cursor.

#include <algorithm>
#include <map>

#include "framework/core/Unicode.h"
#include "framework/ui/element/CursorStyle.h"
#include "framework/ui/window/Window.h"

namespace zk::ui {
namespace {

std::shared_ptr<Element> Hold(Element* e) {
  return e != nullptr ? e->weak_from_this().lock() : nullptr;
}

// Cursor styles the system draws itself; the others are composed from their
// artwork once per process.
bool SystemCursor(CursorStyle style) {
  switch (style) {
    case CursorStyle::Arrow:
    case CursorStyle::PointingHand:
    case CursorStyle::IBeam:
    case CursorStyle::ResizeLeftRight:
    case CursorStyle::ResizeUpDown:
    case CursorStyle::Crosshair:
      return true;
    default:
      return false;
  }
}

struct ComposedCursor {
  std::vector<std::uint8_t> pixels;  // 32 × 32 BGRA premultiplied
  int hotX = 0;
  int hotY = 0;
};

std::uint64_t g_composedCursorBuilds = 0;

// The style's artwork with its dark outline (the overlay pointer's painting)
// on a 32 × 32 canvas; null for a style without artwork or when it cannot be
// drawn (nothing is kept then).
const ComposedCursor* ComposedCursorFor(CursorStyle style) {
  static std::map<int, ComposedCursor> cache;
  auto it = cache.find(static_cast<int>(style));
  if (it != cache.end()) return &it->second;
  const CursorSvg art = CursorSvgForStyle(style);
  if (art.layerCount == 0) return nullptr;
  Renderer renderer;
  if (!renderer.InitializeOffscreen(32, 32, 72.0f) || !renderer.BeginDraw()) return nullptr;
  renderer.Clear(Color{0, 0, 0, 0});
  PaintOverlayCursor(renderer, style, art.hotspot, 32.0f);
  ComposedCursor cursor;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!renderer.EndDraw(nullptr, nullptr) || !renderer.ReadPixels(cursor.pixels, w, h) || w != 32 || h != 32)
    return nullptr;
  cursor.hotX = static_cast<int>(art.hotspot.x);
  cursor.hotY = static_cast<int>(art.hotspot.y);
  ++g_composedCursorBuilds;
  return &cache.emplace(static_cast<int>(style), std::move(cursor)).first->second;
}

PointerEvent CancelEvent() {
  PointerEvent e;
  e.scale = 1.0f;
  e.clickCount = 1;
  return e;
}

}  // namespace

Element* Window::ElementFromPoint(Point point) const {
  return root_ ? root_->HitTest(point) : nullptr;
}

void Window::ValidateInputTargets() {
  const std::uint64_t generation = focusGeneration_;
  std::weak_ptr<void> alive = alive_;
  const auto moved = [&] { return alive.expired() || focusGeneration_ != generation; };
  if (focusElement_ != nullptr) {
    if (!ContainsElement(focusElement_)) {
      focusElement_ = nullptr;
    } else if (!focusElement_->IsEnabledInTree()) {
      std::shared_ptr<Element> e = Hold(focusElement_);
      focusElement_ = nullptr;
      if (e) e->SetFocused(false);
      if (moved()) return;
    }
  }
  if (hoverElement_ != nullptr) {
    if (!ContainsElement(hoverElement_)) {
      hoverElement_ = nullptr;
    } else if (!hoverElement_->IsEnabledInTree()) {
      std::shared_ptr<Element> e = Hold(hoverElement_);
      hoverElement_ = nullptr;
      if (e) e->SetHovered(false);
      if (moved()) return;
    }
  }
  if (captureElement_ != nullptr) {
    if (!ContainsElement(captureElement_)) {
      captureElement_ = nullptr;
    } else if (!captureElement_->IsEnabledInTree()) {
      std::shared_ptr<Element> e = Hold(captureElement_);
      captureElement_ = nullptr;
      if (e) e->OnPointerCancel(CancelEvent());
      if (moved()) return;
    }
  }
}

void Window::HostPointer(NativePointerAction action, PointerEvent event) {
  if (modalBlocker_ != nullptr) return;
  NoteUserInput();
  lastPointerPoint_ = event.position;
  lastModifiers_ = event.modifiers;
  const bool wasInside = pointerInside_;
  pointerInside_ = action != NativePointerAction::Leave;
  if (largePointer_) {
    if (pointerInside_ != wasInside) RefreshCursor();
    RequestRedraw(nullptr);
  }
  event.position = MapPresentationPoint(event.position);
  const Point position = event.position;

  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const std::uint64_t serial = ++pointerSerial_;
  const auto stale = [&] {
    return alive.expired() || root_ != root || pointerSerial_ != serial || modalBlocker_ != nullptr;
  };
  ValidateInputTargets();
  if (stale() || !root) return;
  Element* rootPtr = root.get();

  bool hitTestedRelease = false;
  Element* targetPtr = nullptr;
  if (captureElement_ != nullptr) {
    if (action == NativePointerAction::Up && captureButton_ != 0 && event.button != captureButton_) {
      targetPtr = rootPtr->HitTest(position);
      hitTestedRelease = true;
    } else {
      targetPtr = captureElement_;
    }
  } else {
    targetPtr = rootPtr->HitTest(position);
  }
  std::shared_ptr<Element> target = Hold(targetPtr);

  if (drag_.Active()) {
    const std::uint64_t dragGeneration = drag_.Generation();
    const auto dragStale = [&] { return alive.expired() || root_ != root || drag_.Generation() != dragGeneration; };
    drag_.Validate(rootPtr);
    if (action == NativePointerAction::Move) {
      drag_.Move(rootPtr, position, event.modifiers);
      if (!dragStale()) RequestRedraw(nullptr);
      return;
    }
    if (action == NativePointerAction::Up && event.button == kButtonPrimary) {
      std::vector<std::wstring> items;
      for (const std::string& item : drag_.Payload().items) items.push_back(ToWide(item));
      const bool internal = drag_.Payload().internal;
      bool ended = false;
      const bool accepted = drag_.Drop(rootPtr, position, event.modifiers, &ended);
      if (ended || dragStale()) return;
      std::function<void(const std::vector<std::wstring>&, Point)> drop = onFileDrop;
      if (!accepted && !internal && drop && !items.empty()) drop(items, position);
      if (!dragStale()) {
        captureElement_ = nullptr;
        captureButton_ = 0;
        RequestRedraw(nullptr);
      }
      return;
    }
  }

  if (action == NativePointerAction::Move) {
    if (target.get() != hoverElement_) {
      HideTooltip();
      if (hoverElement_ != nullptr) {
        std::shared_ptr<Element> old = Hold(hoverElement_);
        hoverElement_ = nullptr;
        if (old) {
          old->SetHovered(false);
          if (stale()) return;
          if (ContainsElement(old.get()) && IsInAccessibleInputScope(rootPtr, old.get())) {
            event.local = old->ToLocal(position);
            old->OnPointerLeave(event);
            if (stale()) return;
          }
        }
      }
      if (target) {
        if (!ContainsElement(target.get()) || !CanInteractAccessibly(rootPtr, target.get())) return;
        hoverElement_ = target.get();
        target->SetHovered(true);
        if (stale()) return;
        bool keep = false;
        if (ContainsElement(target.get()) && CanInteractAccessibly(rootPtr, target.get())) {
          event.local = target->ToLocal(position);
          target->OnPointerEnter(event);
          if (stale()) return;
          keep = ContainsElement(target.get()) && CanInteractAccessibly(rootPtr, target.get());
        }
        if (!keep) {
          if (hoverElement_ == target.get()) hoverElement_ = nullptr;
          target->SetHovered(false);
          return;
        }
      }
    }
    const TooltipQuery tip = ResolveTooltipQuery(rootPtr, hoverElement_, position);
    if (!tip.text.empty())
      ShowTooltip(tip.text, position, static_cast<int>(tip.image));
    else
      HideTooltip();
    if (target) {
      event.local = target->ToLocal(position);
      target->OnPointerMove(event);
    }
    return;
  }

  if (action == NativePointerAction::Leave) {
    HideTooltip();
    if (hoverElement_ != nullptr) {
      std::shared_ptr<Element> old = Hold(hoverElement_);
      hoverElement_ = nullptr;
      if (old) {
        old->SetHovered(false);
        if (!stale() && ContainsElement(old.get()) && IsInAccessibleInputScope(rootPtr, old.get())) {
          event.local = old->ToLocal(position);
          old->OnPointerLeave(event);
        }
      }
    }
    return;
  }

  if (!target) return;
  event.local = target->ToLocal(position);
  switch (action) {
    case NativePointerAction::Down: {
      if (captureElement_ == nullptr) {
        captureElement_ = target.get();
        captureButton_ = event.button;
      }
      const std::uint64_t menus = menuOpenCount_;
      if (target->focusable) SetFocusElement(target.get());
      if (alive.expired()) return;
      if (root_ == root && modalBlocker_ == nullptr && ContainsElement(target.get()) &&
          CanInteractAccessibly(rootPtr, target.get())) {
        target->OnPointerDown(event);
        if (!alive.expired() && menuOpenCount_ != menus) {
          captureElement_ = nullptr;
          captureButton_ = 0;
        }
      } else if (captureElement_ == target.get()) {
        captureElement_ = nullptr;
        captureButton_ = 0;
      }
      return;
    }
    case NativePointerAction::Up: {
      if (!hitTestedRelease) {
        captureElement_ = nullptr;
        captureButton_ = 0;
      }
      const std::uint64_t dragGeneration = drag_.Generation();
      target->OnPointerUp(event);
      if (stale() || drag_.Generation() != dragGeneration || !CanInteractAccessibly(rootPtr, target.get()) ||
          event.button != kButtonSecondary)
        return;
      std::shared_ptr<Element> current = Hold(rootPtr->HitTest(position));
      while (current) {
        if (stale() || !CanInteractAccessibly(rootPtr, current.get())) return;
        Element* parentBefore = current->parent;
        std::shared_ptr<Element> parent = Hold(parentBefore);
        Element::ContextMenuRequest request;
        request.point = position;
        request.keyboard = false;
        const bool shown = current->DispatchContextMenu(request);
        if (shown || stale() || current->parent != parentBefore || !CanInteractAccessibly(rootPtr, current.get()))
          return;
        current = parent;
      }
      return;
    }
    case NativePointerAction::DoubleClick:
      if (event.clickCount < 3) event.clickCount = 2;
      target->OnDoubleClick(event);
      return;
    case NativePointerAction::Wheel: {
      std::shared_ptr<Element> current = target;
      while (current) {
        if (stale() || !CanInteractAccessibly(rootPtr, current.get())) return;
        Element* parentBefore = current->parent;
        std::shared_ptr<Element> parent = Hold(parentBefore);
        event.local = current->ToLocal(position);
        const bool handled = current->OnPointerWheel(event);
        if (handled || stale() || current->parent != parentBefore || !CanInteractAccessibly(rootPtr, current.get()))
          return;
        current = parent;
      }
      return;
    }
    default:
      return;
  }
}

void Window::DispatchPointerModifiers(Point position, KeyMod modifiers) {
  lastModifiers_ = modifiers;
  if (largePointer_) RequestRedraw(nullptr);
  if (modalBlocker_ != nullptr) return;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  bool handled = false;
  if (captureElement_ != nullptr) {
    Element* capture = captureElement_;
    if (!ContainsElement(capture) || !CanInteractAccessibly(root.get(), capture)) return;
    std::shared_ptr<Element> held = Hold(capture);
    if (!held) return;
    handled = held->OnPointerModifiersChanged(position, modifiers);
    if (alive.expired() || root_ != root || captureElement_ != capture || modalBlocker_ != nullptr ||
        !ContainsElement(capture) || !CanInteractAccessibly(root.get(), capture))
      return;
  }
  if (drag_.Active() && root) {
    drag_.Move(root.get(), drag_.LastPoint(), modifiers);
    if (!alive.expired() && root_ == root && modalBlocker_ == nullptr) RequestRedraw(nullptr);
  } else if (handled) {
    RequestRedraw(nullptr);
  }
}

void Window::RefreshPointerModifiers(KeyMod modifiers) {
  if (!native_) return;
  float x = 0.0f;
  float y = 0.0f;
  if (!native_->PointerLocation(x, y)) {
    x = lastPointerPoint_.x;
    y = lastPointerPoint_.y;
  }
  DispatchPointerModifiers({x, y}, modifiers);
}

void Window::RefreshCursor() {
  if (!native_) return;
  float x = 0.0f;
  float y = 0.0f;
  const Size client = ClientSizeDips();
  const bool known = native_->PointerLocation(x, y);
  const bool inside = known && x >= 0.0f && y >= 0.0f && x < client.width && y < client.height;
  if (!inside) {
    pointerInside_ = false;
  } else {
    lastPointerPoint_ = {x, y};
    if (platform::WindowSystem* system = System()) lastModifiers_ = system->ModifierState();
    pointerInside_ = true;
    if (largePointer_) {
      if (!nativeCursorHidden_) {
        native_->SetCursorHidden(true);
        nativeCursorHidden_ = true;
      }
      return;
    }
  }
  if (nativeCursorHidden_) {
    native_->SetCursorHidden(false);
    nativeCursorHidden_ = false;
  }
  if (!inside) return;
  Element* from = captureElement_ != nullptr ? captureElement_ : (root_ ? root_->HitTest(lastPointerPoint_) : nullptr);
  CursorStyle style = CursorStyle::Inherit;
  for (Element* e = from; e != nullptr && style == CursorStyle::Inherit; e = e->parent)
    style = e->OnQueryCursor(lastPointerPoint_, lastModifiers_);
  if (style == CursorStyle::Inherit) style = CursorStyle::Arrow;
  if (!SystemCursor(style)) {
    if (const ComposedCursor* image = ComposedCursorFor(style)) {
      native_->SetCursorImage(static_cast<int>(style), image->pixels.data(), 32, 32, image->hotX, image->hotY);
      return;
    }
    style = CursorStyle::Arrow;
  }
  native_->SetCursor(static_cast<int>(style));
}

std::uint64_t Window::ComposedCursorBuilds() {
  return g_composedCursorBuilds;
}

bool Window::HostWindowDragRegion(Point point) const {
  if (fullscreen_ || popup_ || !tool_ || !root_) return false;
  Element* hit = root_->HitTest(point);
  if (hit == nullptr) return root_->IsWindowDragRegion();
  bool region = false;
  for (Element* e = hit; e != nullptr; e = e->parent) {
    if (e->BlocksWindowDrag()) return false;
    region = region || e->IsWindowDragRegion();
  }
  return region;
}

bool Window::InjectPointer(InjectedPointer kind, Point point) {
  if (!AutomationTestMode()) return false;
  PointerEvent event;
  event.position = point;
  event.scale = 1.0f;
  event.clickCount = 1;
  NativePointerAction action = NativePointerAction::Move;
  switch (kind) {
    case 1:
      action = NativePointerAction::Down;
      event.button = kButtonPrimary;
      break;
    case 2:
      action = NativePointerAction::Up;
      event.button = kButtonPrimary;
      break;
    case 3:
      action = NativePointerAction::DoubleClick;
      event.button = kButtonPrimary;
      break;
    case 4:
      action = NativePointerAction::Down;
      event.button = kButtonSecondary;
      break;
    case 5:
      action = NativePointerAction::Up;
      event.button = kButtonSecondary;
      break;
    case 6:
      action = NativePointerAction::Down;
      event.button = kButtonOther;
      break;
    case 7:
      action = NativePointerAction::Up;
      event.button = kButtonOther;
      break;
    default:
      break;
  }
  HostPointer(action, event);
  return true;
}

bool Window::InjectWheel(Point point, float delta, KeyMod modifiers) {
  if (!AutomationTestMode()) return false;
  PointerEvent event;
  event.position = point;
  event.modifiers = modifiers;
  event.wheelDelta = {delta, 0.0f};
  event.scale = 1.0f;
  event.clickCount = 1;
  HostPointer(NativePointerAction::Wheel, event);
  return true;
}

// ---- Drags --------------------------------------------------------------------------

void Window::BeginDrag(DragPayload payload, GhostPainter ghost, Point start) {
  if (payload.Empty()) return;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const std::uint64_t generation = drag_.Generation();
  if (drag_.Active()) {
    CancelDrag();
    if (alive.expired() || root_ != root || drag_.Generation() != generation + 1) {
      if (alive.expired() || root_ != root) return;
    }
  }
  const std::uint64_t before = drag_.Generation();
  HideTooltip();
  payload.internal = true;
  if (start.x == 0.0f && start.y == 0.0f && native_) {
    float x = 0.0f;
    float y = 0.0f;
    if (native_->PointerLocation(x, y)) start = {x, y};
  }
  if (alive.expired() || root_ != root || drag_.Generation() != before) return;
  drag_.Begin(std::move(payload), std::move(ghost), start);
  SetAutomationMetric("test_drag_started", 1.0);
  SetAutomationMetric("test_drag_active", 1.0);
  RequestRedraw(nullptr);
}

void Window::CancelDrag() {
  if (!drag_.Active()) return;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const bool hadItems = !drag_.Payload().items.empty();
  drag_.Cancel(root.get());
  const std::uint64_t generation = drag_.Generation();
  if (alive.expired() || root_ != root) return;
  if (hadItems && onFileDragTrack) {
    std::function<bool(const std::vector<std::wstring>&, Point)> track = onFileDragTrack;
    track({}, {});
    if (alive.expired() || root_ != root || drag_.Generation() != generation) return;
  }
  SetAutomationMetric("test_drag_active", 0.0);
  captureElement_ = nullptr;
  captureButton_ = 0;
  RequestRedraw(nullptr);
}

bool Window::BeginFileDrag(const std::vector<std::filesystem::path>&) {
  return false;
}

bool Window::ProbeFileDrop(const std::vector<std::wstring>& paths, Point point) const {
  if (onFileDragTrack) return onFileDragTrack(paths, point);
  return onFileDrop != nullptr && !paths.empty();
}

bool Window::CancelPointerGesture() {
  std::weak_ptr<void> alive = alive_;
  ValidateInputTargets();
  if (alive.expired() || captureElement_ == nullptr) return false;
  Element* capture = captureElement_;
  captureElement_ = nullptr;
  captureButton_ = 0;
  return DeliverPointerCancel(capture);
}

bool Window::DeliverPointerCancel(Element* element) {
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> held = Hold(element);
  if (!held) return false;
  const bool answer = held->OnPointerCancel(PointerEvent{});
  if (!alive.expired()) RequestRedraw(nullptr);
  return answer;
}

}  // namespace zk::ui
