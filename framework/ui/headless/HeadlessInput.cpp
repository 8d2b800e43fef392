// Simulated pointer, keyboard, focus and drag input of the headless host.

#include <cmath>

#include "framework/ui/controls/ScrollViewer.h"
#include "framework/ui/element/ContextMenu.h"
#include "framework/ui/element/Focus.h"
#include "framework/ui/headless/HeadlessHost.h"

namespace zk::ui {

// What a pointer operation remembers at its start to tell whether a callback
// made it stale.
struct HeadlessHost::PointerOp {
  std::weak_ptr<void> alive;
  std::shared_ptr<Element> root;
  std::uint64_t serial = 0;
  std::uint64_t dragGeneration = 0;
};

namespace {

PointerEvent BaseEvent(Point position, KeyMod modifiers) {
  PointerEvent e;
  e.position = position;
  e.modifiers = modifiers;
  return e;
}

std::shared_ptr<Element> Lock(Element* e) {
  return e != nullptr ? e->weak_from_this().lock() : nullptr;
}

}  // namespace

bool HeadlessHost::Stale(const PointerOp& op) const {
  // The alive token first: after the host died nothing else may be read.
  if (op.alive.expired()) return true;
  return root_ != op.root || pointerSerial_ != op.serial || drag_.Generation() != op.dragGeneration;
}

bool HeadlessHost::ContainsElement(const Element* element) const {
  return root_ && root_->TreeContains(element);
}

Element* HeadlessHost::FocusElement() const {
  return ContainsElement(focusElement_) ? focusElement_ : nullptr;
}

bool HeadlessHost::DiscardDetachedInputTargets() {
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const std::uint64_t serial = pointerSerial_;
  const std::uint64_t focusGen = focusGeneration_;
  const std::uint64_t dragGen = drag_.Generation();
  const auto moved = [&] {
    return alive.expired() || root_ != root || pointerSerial_ != serial || focusGeneration_ != focusGen ||
           drag_.Generation() != dragGen;
  };
  if (hoverElement_ != nullptr) {
    if (!ContainsElement(hoverElement_)) {
      hoverElement_ = nullptr;
    } else if (!hoverElement_->IsEnabledInTree()) {
      std::shared_ptr<Element> e = Lock(hoverElement_);
      hoverElement_ = nullptr;
      if (e) {
        e->SetHovered(false);
        if (moved()) return false;
      }
    }
  }
  if (captureElement_ != nullptr) {
    if (!ContainsElement(captureElement_)) {
      captureElement_ = nullptr;
      captureButton_ = 0;
    } else if (!captureElement_->IsEnabledInTree()) {
      std::shared_ptr<Element> e = Lock(captureElement_);
      captureElement_ = nullptr;
      captureButton_ = 0;
      if (e) {
        e->OnPointerCancel(BaseEvent({}, kModNone));
        if (moved()) return false;
      }
    }
  }
  if (focusElement_ != nullptr) {
    if (!ContainsElement(focusElement_)) {
      focusElement_ = nullptr;
    } else if (!focusElement_->IsEnabledInTree() || !focusElement_->IsVisibleInTree()) {
      std::shared_ptr<Element> e = Lock(focusElement_);
      focusElement_ = nullptr;
      if (e) {
        e->SetFocused(false);
        if (moved()) return false;
      }
    }
  }
  return true;
}

bool HeadlessHost::PointerMove(Point point, KeyMod modifiers) {
  ++pointerSerial_;
  PointerOp op{alive_, root_, pointerSerial_, drag_.Generation()};
  if (!op.root) return false;
  lastPointerPoint_ = point;
  lastModifiers_ = modifiers;
  pointerKnown_ = true;
  if (!DiscardDetachedInputTargets() || Stale(op)) return false;
  Element* root = op.root.get();
  if (drag_.Active()) {
    drag_.Validate(root);
    drag_.Move(root, point, modifiers);
    return true;
  }
  std::shared_ptr<Element> target = Lock(captureElement_ != nullptr ? captureElement_ : root->HitTest(point));
  PointerEvent event = BaseEvent(point, modifiers);
  if (target.get() != hoverElement_) {
    if (hoverElement_ != nullptr) {
      std::shared_ptr<Element> old = Lock(hoverElement_);
      hoverElement_ = nullptr;
      if (old) {
        old->SetHovered(false);
        if (Stale(op)) return false;
        if (IsInAccessibleInputScope(root, old.get())) {
          event.local = old->ToLocal(point);
          old->OnPointerLeave(event);
          if (Stale(op)) return false;
        }
      }
    }
    if (!target) return false;
    if (!CanInteractAccessibly(root, target.get())) return false;
    hoverElement_ = target.get();
    target->SetHovered(true);
    if (Stale(op)) return false;
    bool canInteract = CanInteractAccessibly(root, target.get());
    if (canInteract) {
      event.local = target->ToLocal(point);
      target->OnPointerEnter(event);
      if (Stale(op)) return false;
      canInteract = CanInteractAccessibly(root, target.get());
    }
    if (!canInteract) {
      if (hoverElement_ == target.get()) hoverElement_ = nullptr;
      target->SetHovered(false);
      return false;
    }
  }
  if (!target || !CanInteractAccessibly(root, target.get())) return false;
  event.local = target->ToLocal(point);
  return target->OnPointerMove(event);
}

bool HeadlessHost::PointerDown(Point point, PointerButton button, KeyMod modifiers) {
  ++pointerSerial_;
  PointerOp op{alive_, root_, pointerSerial_, drag_.Generation()};
  if (!op.root) return false;
  lastPointerPoint_ = point;
  lastModifiers_ = modifiers;
  pointerKnown_ = true;
  if (!DiscardDetachedInputTargets() || Stale(op)) return false;
  Element* root = op.root.get();
  std::shared_ptr<Element> current = Lock(captureElement_ != nullptr ? captureElement_ : root->HitTest(point));
  Element* focusBefore = focusElement_;
  PointerEvent event = BaseEvent(point, modifiers);
  event.button = button;
  while (current) {
    if (!CanInteractAccessibly(root, current.get())) return false;
    Element* parentBefore = current->parent;
    std::shared_ptr<Element> parent = Lock(parentBefore);
    event.local = current->ToLocal(point);
    if (captureElement_ == nullptr && current->pressed) {
      captureElement_ = current.get();
      captureButton_ = button;
    }
    const bool handled = current->OnPointerDown(event);
    if (Stale(op)) return handled;
    if (CanInteractAccessibly(root, current.get()) && current->parent == parentBefore) {
      if (handled) {
        if (captureElement_ == nullptr) {
          captureElement_ = current.get();
          captureButton_ = button;
        }
        if (button == kButtonPrimary && focusElement_ == focusBefore) {
          for (Element* e = current.get(); e != nullptr; e = e->parent) {
            if (e->focusable) {
              SetFocus(e);
              break;
            }
          }
        }
        return true;
      }
      current = std::move(parent);
      continue;
    }
    if (captureElement_ == current.get()) {
      captureElement_ = nullptr;
      captureButton_ = 0;
    }
    return handled;
  }
  return false;
}

bool HeadlessHost::PointerUp(Point point, PointerButton button, KeyMod modifiers) {
  ++pointerSerial_;
  PointerOp op{alive_, root_, pointerSerial_, drag_.Generation()};
  if (!op.root) return false;
  lastPointerPoint_ = point;
  lastModifiers_ = modifiers;
  pointerKnown_ = true;
  if (!DiscardDetachedInputTargets() || Stale(op)) return false;
  Element* root = op.root.get();
  if (button == kButtonPrimary && drag_.Active()) {
    drag_.Validate(root);
    bool ended = false;
    const bool accepted = drag_.Drop(root, point, modifiers, &ended);
    if (op.alive.expired()) return accepted;
    if (!ended) {
      captureElement_ = nullptr;
      captureButton_ = 0;
    }
    return accepted;
  }
  std::shared_ptr<Element> target;
  if (captureElement_ != nullptr && (captureButton_ == 0 || captureButton_ == button)) {
    target = Lock(captureElement_);
    captureElement_ = nullptr;
    captureButton_ = 0;
  } else {
    target = Lock(root->HitTest(point));
  }
  bool result = false;
  if (target) {
    PointerEvent event = BaseEvent(point, modifiers);
    event.button = button;
    event.local = target->ToLocal(point);
    result = target->OnPointerUp(event);
    if (Stale(op) || !CanInteractAccessibly(root, target.get())) return result;
  }
  if (button == kButtonSecondary) result = DispatchContextMenu(point, op.serial) || result;
  return result;
}

bool HeadlessHost::DispatchContextMenu(Point point, std::uint64_t serial) {
  if (!root_) return false;
  PointerOp op{alive_, root_, serial, drag_.Generation()};
  Element* root = op.root.get();
  std::shared_ptr<Element> current = Lock(root->HitTest(point));
  while (current) {
    if (!CanInteractAccessibly(root, current.get())) return false;
    Element* parentBefore = current->parent;
    std::shared_ptr<Element> parent = Lock(parentBefore);
    if (current->DispatchContextMenu({point, false})) return true;
    if (Stale(op) || current->parent != parentBefore || !CanInteractAccessibly(root, current.get())) return false;
    current = std::move(parent);
  }
  return false;
}

bool HeadlessHost::ContextMenu(Point point) {
  ++pointerSerial_;
  return DispatchContextMenu(point, pointerSerial_);
}

bool HeadlessHost::CancelPointerGesture() {
  ++pointerSerial_;
  if (!DiscardDetachedInputTargets()) return false;
  if (captureElement_ == nullptr) return false;
  std::shared_ptr<Element> e = Lock(captureElement_);
  captureElement_ = nullptr;
  captureButton_ = 0;
  return e ? e->OnPointerCancel(BaseEvent({}, kModNone)) : false;
}

bool HeadlessHost::ClickSequence(Point point, PointerButton button, KeyMod modifiers, bool& interrupted) {
  interrupted = false;
  std::weak_ptr<void> alive = alive_;
  const std::uint64_t generation = rootGeneration_;
  const std::uint64_t s = pointerSerial_;
  const auto intact = [&](std::uint64_t steps) {
    return !alive.expired() && rootGeneration_ == generation && pointerSerial_ == s + steps;
  };
  PointerMove(point, modifiers);
  if (!intact(1)) {
    interrupted = true;
    return false;
  }
  const bool down = PointerDown(point, button, modifiers);
  if (!intact(2)) {
    interrupted = true;
    return down;
  }
  const bool up = PointerUp(point, button, modifiers);
  if (!intact(3)) interrupted = true;
  return down || up;
}

bool HeadlessHost::Click(Point point, KeyMod modifiers) {
  bool interrupted = false;
  return ClickSequence(point, kButtonPrimary, modifiers, interrupted);
}

bool HeadlessHost::DoubleClickPressSequence(Point point, PointerButton button, KeyMod modifiers, bool& interrupted) {
  ClickSequence(point, button, modifiers, interrupted);
  if (interrupted) return false;
  std::weak_ptr<void> alive = alive_;
  const std::uint64_t generation = rootGeneration_;
  const std::uint64_t serial = pointerSerial_;
  if (!root_) return false;
  std::shared_ptr<Element> root = root_;
  std::shared_ptr<Element> element = Lock(root->HitTest(point));
  if (!element || !CanInteractAccessibly(root.get(), element.get())) return false;
  PointerEvent event = BaseEvent(point, modifiers);
  event.button = button;
  event.clickCount = 2;
  event.local = element->ToLocal(point);
  const bool result = element->OnDoubleClick(event);
  if (alive.expired() || rootGeneration_ != generation || pointerSerial_ != serial) {
    interrupted = true;
    return result;
  }
  interrupted = !CanInteractAccessibly(root.get(), element.get());
  if (!interrupted && result) {
    captureElement_ = element.get();
    captureButton_ = button;
  }
  return result;
}

bool HeadlessHost::DoubleClickSequence(Point point, PointerButton button, KeyMod modifiers, bool& interrupted) {
  const bool result = DoubleClickPressSequence(point, button, modifiers, interrupted);
  if (!interrupted && result) {
    std::weak_ptr<void> alive = alive_;
    const std::uint64_t generation = rootGeneration_;
    const std::uint64_t serial = pointerSerial_;
    PointerUp(point, button, modifiers);
    if (alive.expired() || rootGeneration_ != generation || pointerSerial_ != serial + 1) interrupted = true;
  }
  return result;
}

bool HeadlessHost::DoubleClick(Point point, KeyMod modifiers) {
  return DoubleClick(point, kButtonPrimary, modifiers);
}

bool HeadlessHost::DoubleClick(Point point, PointerButton button, KeyMod modifiers) {
  bool interrupted = false;
  return DoubleClickSequence(point, button, modifiers, interrupted);
}

bool HeadlessHost::DoubleClickPress(Point point, KeyMod modifiers) {
  return DoubleClickPress(point, kButtonPrimary, modifiers);
}

bool HeadlessHost::DoubleClickPress(Point point, PointerButton button, KeyMod modifiers) {
  bool interrupted = false;
  return DoubleClickPressSequence(point, button, modifiers, interrupted);
}

bool HeadlessHost::TripleClick(Point point, KeyMod modifiers) {
  bool interrupted = false;
  if (!DoubleClickSequence(point, kButtonPrimary, modifiers, interrupted) || interrupted) return false;
  ClickSequence(point, kButtonPrimary, modifiers, interrupted);
  if (interrupted || !root_) return false;
  std::shared_ptr<Element> root = root_;
  std::shared_ptr<Element> element = Lock(root->HitTest(point));
  if (!element || !CanInteractAccessibly(root.get(), element.get())) return false;
  PointerEvent event = BaseEvent(point, modifiers);
  event.button = kButtonPrimary;
  event.clickCount = 3;
  event.local = element->ToLocal(point);
  return element->OnDoubleClick(event);
}

bool HeadlessHost::DispatchWheel(PointerEvent event) {
  ++pointerSerial_;
  PointerOp op{alive_, root_, pointerSerial_, drag_.Generation()};
  if (!op.root) return false;
  Element* root = op.root.get();
  std::shared_ptr<Element> current = Lock(root->HitTest(event.position));
  if (!current) return false;
  // `local` stays relative to the element under the pointer while bubbling.
  event.local = current->ToLocal(event.position);
  while (current) {
    if (!CanInteractAccessibly(root, current.get())) return false;
    Element* parentBefore = current->parent;
    std::shared_ptr<Element> parent = Lock(parentBefore);
    if (current->OnPointerWheel(event)) return true;
    if (Stale(op) || current->parent != parentBefore || !CanInteractAccessibly(root, current.get())) return false;
    current = std::move(parent);
  }
  return false;
}

bool HeadlessHost::Wheel(Point point, float lines, KeyMod modifiers) {
  PointerEvent e = BaseEvent(point, modifiers);
  e.wheelDelta.vertical = lines;
  return DispatchWheel(e);
}

bool HeadlessHost::WheelPrecise(Point point, float delta, KeyMod modifiers) {
  PointerEvent e = BaseEvent(point, modifiers);
  e.precise = true;
  e.preciseDelta.vertical = delta;
  return DispatchWheel(e);
}

bool HeadlessHost::WheelPrecise2D(Point point, float dx, float dy, KeyMod modifiers) {
  PointerEvent e = BaseEvent(point, modifiers);
  e.precise = true;
  e.preciseDelta.vertical = dy;
  e.preciseDelta.horizontal = dx;
  return DispatchWheel(e);
}

bool HeadlessHost::WheelHorizontal(Point point, float lines, KeyMod modifiers) {
  PointerEvent e = BaseEvent(point, modifiers);
  e.wheelDelta.horizontal = lines;
  return DispatchWheel(e);
}

bool HeadlessHost::WheelHorizontalPrecise(Point point, float delta, KeyMod modifiers) {
  PointerEvent e = BaseEvent(point, modifiers);
  e.precise = true;
  e.preciseDelta.horizontal = delta;
  e.wheelDelta.horizontal = delta / 53.0f;  // 53 dips per line
  return DispatchWheel(e);
}

bool HeadlessHost::Pinch(Point point, float scale, KeyMod modifiers) {
  PointerEvent e = BaseEvent(point, modifiers);
  e.magnify = true;
  e.scale = scale;
  e.anchor = point;
  return DispatchWheel(e);
}

bool HeadlessHost::Drag(Point from, Point to, int steps, KeyMod modifiers) {
  PointerMove(from, modifiers);
  const bool ok = PointerDown(from, kButtonPrimary, modifiers);
  steps = std::max(steps, 1);
  if (ok) {
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const Point p = i == steps ? to : Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      PointerMove(p, modifiers);
    }
  }
  PointerUp(ok ? to : from, kButtonPrimary, modifiers);
  return ok;
}

// ---- Keyboard -------------------------------------------------------------------
//
// Unlike the window's own key dispatch, every step below checks after each
// handler that the host is still alive and still shows the same root: a
// handler that closes its dialog on Escape (destroying the host or replacing
// the root) must never leave the simulation reading a dead host. Each handled
// element is held by a shared reference for the length of its call.

bool HeadlessHost::KeyDown(int code, KeyMod modifiers, bool repeat) {
  if (!DiscardDetachedInputTargets()) return false;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const auto gone = [&] { return alive.expired() || root_ != root; };
  const bool modifierKey = IsModifierKeyCode(code);
  if (modifierKey) {
    if (drag_.Active()) {
      drag_.Move(root.get(), drag_.LastPoint(), modifiers);
      if (gone()) return false;
    }
    if (std::shared_ptr<Element> capture = Lock(captureElement_)) {
      capture->OnPointerModifiersChanged(lastPointerPoint_, modifiers);
      if (gone()) return false;
    }
  } else if (code == key::kEscape) {
    if (drag_.Active()) {
      CancelDrag();
      return true;
    }
    if (CancelPointerGesture()) return true;
    if (gone()) return false;
  }
  KeyEvent event;
  event.key = code;
  event.modifiers = modifiers;
  event.repeat = repeat;
  const bool commandOrOption = (modifiers & (kModCommand | kModOption)) != 0;
  if (!commandOrOption && chordKey_ != 0 && chordKey_ == code) return true;
  if (repeat && !modifierKey && commandOrOption) chordKey_ = code;
  if (!root) return false;

  std::shared_ptr<Element> focus = Lock(FocusElement());
  const bool owns = FocusedTextInputOwnsKey(focus.get(), event);

  // Escape in a modal scope that does not hold the focus goes to the scope.
  Element* scope = TopmostFocusScope(root.get());
  if (code == key::kEscape && modifiers == kModNone && scope != nullptr && scope != root.get()) {
    bool focusInside = false;
    for (Element* e = focus.get(); e != nullptr; e = e->parent)
      if (e == scope) focusInside = true;
    if (!focus || !focusInside) {
      for (Element* e = scope; e != nullptr && e != root.get();) {
        std::shared_ptr<Element> held = Lock(e);
        if (!held) break;
        Element* up = e->parent;
        std::shared_ptr<Element> parent = Lock(up);
        if (held->OnKeyDown(event)) return true;
        if (gone() || held->parent != up) return false;
        e = parent.get();
      }
      if (root->OnKeyDown(event)) return true;
      if (gone()) return false;
    }
  }
  if (code == key::kSpace && modifiers == kModNone && !FocusedTextInputOwnsKey(focus.get(), event)) {
    if (root->OnKeyDown(event)) return true;
    if (gone()) return false;
  }
  if (focus) {
    if (focus->OnKeyDown(event)) return true;
    if (gone()) return false;
  }
  if (!owns || code == key::kEscape) {
    Element* e = focus ? focus->parent : nullptr;
    while (e != nullptr && e != root.get()) {
      std::shared_ptr<Element> held = Lock(e);
      if (!held) break;
      Element* up = e->parent;
      std::shared_ptr<Element> parent = Lock(up);
      if (held->OnKeyDown(event)) return true;
      if (gone() || held->parent != up) return false;
      e = parent.get();
    }
    if (focus.get() != root.get()) {
      if (root->OnKeyDown(event)) return true;
      if (gone()) return false;
    }
  }
  if (!owns &&
      ((code == key::kF10 && modifiers == kModShift) || (code == key::kContextMenu && modifiers == kModNone))) {
    if (DispatchKeyboardContextMenu(focus.get())) return true;
    if (gone()) return false;
  }
  if (code == key::kTab && !(modifiers & kModCommand)) return FocusNext((modifiers & kModShift) != 0);
  return false;
}

bool HeadlessHost::KeyUp(int code, KeyMod modifiers) {
  if (!DiscardDetachedInputTargets()) return false;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const auto gone = [&] { return alive.expired() || root_ != root; };
  if (IsModifierKeyCode(code)) {
    if (drag_.Active()) {
      drag_.Move(root.get(), drag_.LastPoint(), modifiers);
      if (gone()) return false;
    }
    if (std::shared_ptr<Element> capture = Lock(captureElement_)) {
      capture->OnPointerModifiersChanged(lastPointerPoint_, modifiers);
      if (gone()) return false;
    }
  }
  KeyEvent event;
  event.key = code;
  event.modifiers = modifiers;
  if (chordKey_ == code) chordKey_ = 0;
  std::shared_ptr<Element> focus = Lock(FocusElement());
  if (focus) {
    if (focus->OnKeyUp(event)) return true;
    if (gone()) return false;
  }
  if (FocusedTextInputOwnsKey(focus.get(), event)) return false;
  return root ? root->OnKeyUp(event) : false;
}

bool HeadlessHost::Char(wchar_t character, KeyMod modifiers) {
  if (!DiscardDetachedInputTargets()) return false;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  KeyEvent event;
  event.character = static_cast<char32_t>(character);
  event.modifiers = modifiers;
  std::shared_ptr<Element> focus = Lock(FocusElement());
  if (focus) {
    if (focus->OnChar(event)) return true;
    if (alive.expired() || root_ != root) return false;
  }
  if (FocusedTextInputOwnsKey(focus.get(), event)) return false;
  return root ? root->OnChar(event) : false;
}

bool HeadlessHost::FocusNext(bool backward) {
  if (!DiscardDetachedInputTargets()) return false;
  if (!root_) return false;
  Layout();
  Element* next = NextTabStop(root_.get(), FocusElement(), backward);
  if (next == nullptr) return false;
  SetFocus(next);
  return true;
}

bool HeadlessHost::ValidFocusCandidate(Element* element) const {
  return element != nullptr && ContainsElement(element) && element->IsEnabledInTree() && element->IsVisibleInTree();
}

void HeadlessHost::SetFocus(Element* element) {
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  if (element == nullptr || !ContainsElement(element)) {
    element = nullptr;
    ++focusGeneration_;
  } else if (!(element == focusElement_ && ValidFocusCandidate(element))) {
    ++focusGeneration_;
  }
  const std::uint64_t generation = focusGeneration_;
  std::shared_ptr<Element> candidate = Lock(element);
  const auto moved = [&] { return alive.expired() || root_ != root || focusGeneration_ != generation; };
  if (!DiscardDetachedInputTargets() || moved()) return;
  if (candidate && !ValidFocusCandidate(candidate.get())) candidate.reset();
  if (candidate && candidate.get() == focusElement_) return;
  if (std::shared_ptr<Element> old = Lock(focusElement_)) {
    focusElement_ = nullptr;
    old->SetFocused(false);
  } else {
    focusElement_ = nullptr;
  }
  if (moved() || !candidate || !ValidFocusCandidate(candidate.get())) return;
  focusElement_ = candidate.get();
  candidate->SetFocused(true);
  if (moved()) return;
  if (focusElement_ == candidate.get() && ValidFocusCandidate(candidate.get())) {
    EnsureElementVisibleInScrollAncestors(candidate.get());
  } else if (focusElement_ == candidate.get()) {
    focusElement_ = nullptr;
    candidate->SetFocused(false);
  }
}

// ---- Drag and drop -------------------------------------------------------------

bool HeadlessHost::TryBeginDrag(DragPayload payload, GhostPainter painter) {
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const std::uint64_t generation = drag_.Generation();
  if (drag_.Active()) drag_.Cancel(root.get());
  if (alive.expired() || root_ != root || drag_.Generation() != generation) return false;
  payload.internal = true;
  drag_.Begin(std::move(payload), std::move(painter), lastPointerPoint_);
  return true;
}

void HeadlessHost::BeginDrag(DragPayload payload, GhostPainter painter) {
  TryBeginDrag(std::move(payload), std::move(painter));
}

std::uint32_t HeadlessHost::DragTo(Point point, KeyMod modifiers) {
  return drag_.Move(root_.get(), point, modifiers);
}

bool HeadlessHost::DropAt(Point point, KeyMod modifiers) {
  std::shared_ptr<Element> root = root_;
  return drag_.Drop(root.get(), point, modifiers, nullptr);
}

void HeadlessHost::CancelDrag() {
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const std::uint64_t generation = drag_.Generation();
  drag_.Cancel(root.get());
  if (alive.expired() || root_ != root || drag_.Generation() != generation) return;
  captureElement_ = nullptr;
  captureButton_ = 0;
}

bool HeadlessHost::DragAndDrop(DragPayload payload, Point from, Point to, KeyMod modifiers) {
  if (!TryBeginDrag(std::move(payload), nullptr)) return false;
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const std::uint64_t generation = drag_.Generation();
  const auto intact = [&] {
    return !alive.expired() && root_ == root && drag_.Generation() == generation && drag_.Active();
  };
  drag_.Move(root.get(), from, modifiers);
  if (!intact()) return false;
  drag_.Move(root.get(), to, modifiers);
  if (!intact()) return false;
  return DropAt(to, modifiers);
}

}  // namespace zk::ui
