#include "framework/ui/element/Focus.h"

#include <algorithm>

#include "framework/ui/element/TextInputClient.h"

namespace zk::ui {
namespace {

bool Printable(char32_t c) {
  return c >= 32 && c != 127;
}

void Collect(Element* e, Element* scope, std::vector<Element*>& out) {
  if (e == nullptr || !e->visible || !e->IsEnabledInTree()) return;
  if (e != scope && e->bounds.width > 0.0f && e->bounds.height > 0.0f && e->focusable && e->tabStop) out.push_back(e);
  if (e != scope && e->focusScope) return;
  for (auto& child : e->children) Collect(child.get(), scope, out);
}

}  // namespace

bool Element::RequestFocus() {
  std::shared_ptr<Element> self = shared_from_this();
  if (hostWindow != nullptr) {
    ElementHost* window = hostWindow;
    std::weak_ptr<void> alive = window->HostAliveToken();
    if (alive.expired()) return false;
    window->HostSetFocus(this);
    return !alive.expired() && hostWindow == window && window->HostFocusElement() == this;
  }
  if (ElementHost* host = HostHeadlessHost()) {
    std::weak_ptr<void> alive = host->HostAliveToken();
    host->HostSetFocus(this);
    return !alive.expired() && HostHeadlessHost() == host && host->HostFocusElement() == this;
  }
  return false;
}

bool Element::ReleaseFocus() {
  ElementHost* host = hostWindow != nullptr ? hostWindow : HostHeadlessHost();
  if (host == nullptr || host->HostFocusElement() != this) return false;
  host->HostSetFocus(nullptr);
  return true;
}

void Element::SetFocused(bool value) {
  if (focused == value) return;
  focused = value;
  if (value) {
    OnFocusGained();
    if (focused) NoteFocusArrived(*this);
  } else {
    OnFocusLost();
  }
  Invalidate(kDirtyPaint);
}

void Element::SetHovered(bool value) {
  if (hovered == value) return;
  hovered = value;
  OnHoverChanged(value);
  Invalidate(kDirtyPaint);
}

bool Element::IsFocusVisible() const {
  if (!focused) return false;
  if (hostWindow == nullptr) return true;
  return hostWindow->HostFocusVisible();
}

void NoteFocusArrived(Element& element) {
  if (element.hostWindow == nullptr || !element.focused || !element.hostWindow->HostFocusVisible()) return;
  std::weak_ptr<Element> weak = element.weak_from_this();
  StartFocusArrival(weak, [weak] {
    if (auto e = weak.lock()) e->Invalidate(kDirtyPaint);
  });
}

void CollectTabStops(Element* scope, std::vector<Element*>& out) {
  Collect(scope, scope, out);
}

Element* TopmostFocusScope(Element* root) {
  if (root == nullptr || !root->visible) return nullptr;
  Element* found = nullptr;
  for (auto& child : root->children)
    if (Element* s = TopmostFocusScope(child.get())) found = s;
  if (found != nullptr) return found;
  return root->focusScope ? root : nullptr;
}

Element* NextTabStop(Element* root, Element* current, bool backward) {
  if (root == nullptr) return nullptr;
  Element* scope = nullptr;
  for (Element* e = current; e != nullptr; e = e->parent) {
    if (e->focusScope) {
      scope = e;
      break;
    }
  }
  if (scope == nullptr) scope = TopmostFocusScope(root);
  if (scope == nullptr) scope = root;
  std::vector<Element*> stops;
  CollectTabStops(scope, stops);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), current);
  if (it == stops.end()) return backward ? stops.back() : stops.front();
  const std::size_t i = static_cast<std::size_t>(it - stops.begin());
  const std::size_t n = stops.size();
  return backward ? stops[(i + n - 1) % n] : stops[(i + 1) % n];
}

bool CtrlShortcutMatchesCharacter(const KeyEvent& event, wchar_t character) {
  const char32_t c = static_cast<char32_t>(character);
  if (!Printable(c)) return false;
  if (!(event.modifiers & kModCommand) || (event.modifiers & kModOption)) return false;
  return event.character == c;
}

bool FocusedElementOwnsPrintableKey(Element* focus, const KeyEvent& event) {
  if (focus == nullptr || !focus->WantsTypeAheadKeys()) return false;
  if (event.modifiers & (kModCommand | kModOption)) return false;
  return (event.key >= 48 && event.key <= 57) || (event.key >= 65 && event.key <= 90);
}

bool FocusedTextInputOwnsKey(Element* focus, const KeyEvent& event) {
  if (focus == nullptr) return false;
  if (!focus->WantsTextInput() && dynamic_cast<TextInputClient*>(focus) == nullptr) return false;
  if (event.key == key::kEscape || (event.modifiers & kModCommand)) return false;
  if (Printable(event.character)) return true;
  const int k = event.key;
  return k == 0 || k == 32 || (k >= 48 && k <= 90) || (k >= 96 && k <= 111) || (k >= 186 && k <= 226);
}

Element* AccessibleInputScope(Element* root) {
  if (root == nullptr || !root->visible) return nullptr;
  Element* scope = TopmostFocusScope(root);
  return scope != nullptr ? scope : root;
}

bool IsInAccessibleInputScope(Element* root, Element* element) {
  Element* scope = AccessibleInputScope(root);
  if (scope == nullptr) return false;
  bool passedScope = false;
  for (Element* e = element; e != nullptr; e = e->parent) {
    if (!e->visible) return false;
    if (e == scope) passedScope = true;
    if (e == root) return passedScope;
  }
  return false;
}

bool CanInteractAccessibly(Element* root, Element* element) {
  if (!IsInAccessibleInputScope(root, element)) return false;
  for (Element* e = element; e != nullptr; e = e->parent) {
    if (!e->enabled) return false;
    if (e == root) break;
  }
  return true;
}

}  // namespace zk::ui
