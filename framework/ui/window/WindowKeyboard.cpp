// Keyboard and character dispatch, focus, and the view's key and text events.

#include <algorithm>
#include <cmath>

#include "framework/ui/controls/ScrollViewer.h"
#include "framework/ui/element/ContextMenu.h"
#include "framework/ui/element/Focus.h"
#include "framework/ui/window/Window.h"

namespace zk::ui {
namespace {

std::shared_ptr<Element> Hold(Element* e) {
  return e != nullptr ? e->weak_from_this().lock() : nullptr;
}

bool IsTabPress(const KeyEvent& event, bool down) {
  return down && event.key == key::kTab && (event.modifiers & kModCommand) == 0;
}

bool IsAncestorOrSelf(const Element* ancestor, const Element* element) {
  for (const Element* e = element; e != nullptr; e = e->parent)
    if (e == ancestor) return true;
  return false;
}

}  // namespace

void ArmChordRestart(int& chordKey, const KeyEvent& event) {
  if (IsModifierKeyCode(event.key)) return;
  if ((event.modifiers & (kModCommand | kModOption)) != 0) chordKey = event.key;
}

bool OfferEscapeToTopmostFocusScope(Element* root, Element* focus, const KeyEvent& event) {
  if (event.key != key::kEscape || event.modifiers != kModNone) return false;
  Element* scope = TopmostFocusScope(root);
  if (scope == nullptr || scope == root) return false;
  if (focus == nullptr) return true;
  return !IsAncestorOrSelf(scope, focus);
}

bool DispatchEscapeToTopmostFocusScope(Element* root, const KeyEvent& event) {
  Element* scope = TopmostFocusScope(root);
  if (scope == nullptr || scope == root) return false;
  for (Element* e = scope; e != nullptr && e != root; e = e->parent) {
    std::shared_ptr<Element> held = Hold(e);
    if (held && held->OnKeyDown(event)) return true;
  }
  return false;
}

void Window::FocusRingRule(const std::weak_ptr<void>& alive, const std::shared_ptr<Element>& root,
                           const KeyEvent& event, bool down) {
  if (!alive.expired() && root_ == root && down && modalBlocker_ == nullptr && IsNavigationKey(event.key))
    SetFocusVisible(true);
}

bool Window::HostKey(KeyEvent event, bool down) {
  if (modalBlocker_ != nullptr) return true;
  NoteUserInput();
  const bool tabPress = IsTabPress(event, down);
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const auto lost = [&] { return alive.expired() || root_ != root || modalBlocker_ != nullptr; };

  std::uint64_t generation = focusGeneration_;
  ValidateInputTargets();
  if (lost()) return true;
  if (tabPress && focusGeneration_ != generation) {
    FocusRingRule(alive, root, event, down);
    return true;
  }

  if (IsModifierKeyCode(event.key)) {
    const std::uint64_t g = focusGeneration_;
    Element* capture = captureElement_;
    RefreshPointerModifiers(event.modifiers);
    if (lost() || focusGeneration_ != g || captureElement_ != capture ||
        (capture != nullptr && (!ContainsElement(capture) || !CanInteractAccessibly(root.get(), capture)))) {
      if (!alive.expired()) FocusRingRule(alive, root, event, down);
      return true;
    }
  }

  generation = focusGeneration_;
  if (focusElement_ != nullptr && !focusElement_->IsVisibleInTree()) {
    SetFocusElement(nullptr);
    if (lost()) return true;
    if (tabPress && focusGeneration_ > generation + 1) {
      FocusRingRule(alive, root, event, down);
      return true;
    }
  }

  if (!down) {
    if (chordKey_ == event.key) chordKey_ = 0;
    if (focusElement_ != nullptr) {
      std::shared_ptr<Element> focus = Hold(focusElement_);
      if (focus && focus->OnKeyUp(event)) return true;
      if (alive.expired() || root_ != root) return true;
    }
    const bool owned = FocusedTextInputOwnsKey(focusElement_, event);
    bool handled = owned ? false : RootFallbackKeyUp(event);
    if (alive.expired() || root_ != root) return true;
    if (!handled && !owned && onKeyIntercept) {
      std::function<bool(const KeyEvent&, bool)> intercept = onKeyIntercept;
      handled = intercept(event, false);
    }
    return handled;
  }

  if (chordKey_ != 0 && chordKey_ == event.key && (event.modifiers & (kModCommand | kModOption)) == 0) return true;
  ArmChordRestart(chordKey_, event);

  if (event.key == key::kEscape) {
    if (drag_.Active()) {
      CancelDrag();
      return true;
    }
    const bool cancelled = CancelPointerGesture();
    if (cancelled || alive.expired() || root_ != root) return true;
  }

  generation = focusGeneration_;
  const auto guard = [&] { return !alive.expired() && root_ == root && focusGeneration_ == generation; };
  const bool owned = FocusedTextInputOwnsKey(focusElement_, event);
  bool handled = false;
  bool skipToMenus = false;
  if (OfferEscapeToTopmostFocusScope(root.get(), focusElement_, event)) {
    handled = DispatchEscapeToTopmostFocusScope(root.get(), event);
    if (!handled && root) handled = root->OnKeyDown(event);
    if (!guard()) {
      FocusRingRule(alive, root, event, down);
      return true;
    }
    skipToMenus = handled;
  } else if (event.key == key::kSpace && event.modifiers == kModNone) {
    if (!owned && root) handled = root->OnKeyDown(event);
    if (!guard()) {
      FocusRingRule(alive, root, event, down);
      return true;
    }
  }

  if (!skipToMenus && !handled) {
    Element* focusBefore = focusElement_;
    if (focusBefore != nullptr) {
      std::shared_ptr<Element> focus = Hold(focusBefore);
      if (focus) handled = focus->OnKeyDown(event);
      if (!guard() || focusElement_ != focusBefore) {
        FocusRingRule(alive, root, event, down);
        return true;
      }
    }
    const bool mayBubble = event.key == key::kEscape || !owned;
    if (!handled && mayBubble && focusBefore != nullptr) {
      for (Element* e = focusBefore->parent; e != nullptr && e != root.get();) {
        std::shared_ptr<Element> ancestor = Hold(e);
        if (!ancestor) break;
        const bool answer = ancestor->OnKeyDown(event);
        if (!guard() || !ContainsElement(ancestor.get())) {
          FocusRingRule(alive, root, event, down);
          return true;
        }
        if (answer) {
          handled = true;
          break;
        }
        e = ancestor->parent;
      }
    }
    if (!handled && mayBubble) handled = RootFallbackKeyDown(event);
  }

  if (!guard()) {
    FocusRingRule(alive, root, event, down);
    return true;
  }
  const bool menuKey = (event.key == key::kF10 && event.modifiers == kModShift) ||
                       (event.key == key::kContextMenu && event.modifiers == kModNone);
  if (!handled && !owned && menuKey) handled = DispatchKeyboardContextMenu(focusElement_);
  if (!guard()) {
    FocusRingRule(alive, root, event, down);
    return true;
  }
  if (!handled && !owned && onKeyIntercept) {
    std::function<bool(const KeyEvent&, bool)> intercept = onKeyIntercept;
    handled = intercept(event, true);
  }
  if (!guard()) {
    FocusRingRule(alive, root, event, down);
    return true;
  }
  if (!handled && !owned) handled = HandleNavigationKey(event);
  if (alive.expired() || root_ != root) return true;
  if (IsNavigationKey(event.key)) SetFocusVisible(true);
  return handled;
}

bool Window::RootFallbackKeyDown(const KeyEvent& event) {
  if (root_) {
    std::shared_ptr<Element> root = root_;
    if (root->OnKeyDown(event)) return true;
  }
  if (contentRoot_ && contentRoot_ != root_ && !IsAncestorOrSelf(contentRoot_.get(), focusElement_)) {
    std::shared_ptr<Element> content = contentRoot_;
    return content->OnKeyDown(event);
  }
  return false;
}

bool Window::RootFallbackKeyUp(const KeyEvent& event) {
  if (root_) {
    std::shared_ptr<Element> root = root_;
    if (root->OnKeyUp(event)) return true;
  }
  if (contentRoot_ && contentRoot_ != root_ && contentRoot_.get() != focusElement_) {
    std::shared_ptr<Element> content = contentRoot_;
    return content->OnKeyUp(event);
  }
  return false;
}

bool Window::RootFallbackChar(const KeyEvent& event) {
  if (root_) {
    std::shared_ptr<Element> root = root_;
    if (root->OnChar(event)) return true;
  }
  if (contentRoot_ && contentRoot_ != root_ && contentRoot_.get() != focusElement_) {
    std::shared_ptr<Element> content = contentRoot_;
    return content->OnChar(event);
  }
  return false;
}

bool Window::HostCharacter(char32_t character, KeyMod modifiers) {
  if (modalBlocker_ != nullptr) return true;
  NoteUserInput();
  ValidateInputTargets();
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> root = root_;
  const auto lost = [&] { return alive.expired() || root_ != root || modalBlocker_ != nullptr; };
  if (lost()) return true;
  if (focusElement_ != nullptr && !focusElement_->IsVisibleInTree()) SetFocusElement(nullptr);
  if (lost()) return true;
  KeyEvent event;
  event.character = character;
  event.modifiers = modifiers;
  if (focusElement_ != nullptr) {
    Element* before = focusElement_;
    std::shared_ptr<Element> focus = Hold(before);
    const bool handled = focus && focus->OnChar(event);
    if (alive.expired() || root_ != root || focusElement_ != before || handled) return true;
    if (FocusedTextInputOwnsKey(focusElement_, event)) return false;
  }
  return RootFallbackChar(event);
}

bool Window::ValidFocusCandidate(Element* element) const {
  return element != nullptr && ContainsElement(element) && element->IsEnabledInTree() && element->focusable;
}

void Window::SetFocusElement(Element* element) {
  std::weak_ptr<void> alive = alive_;
  std::shared_ptr<Element> candidate;
  if (element == nullptr || !ContainsElement(element)) {
    ++focusGeneration_;
  } else {
    const bool valid = ValidFocusCandidate(element);
    if (!(element == focusElement_ && valid)) ++focusGeneration_;
    if (valid) candidate = Hold(element);
  }
  const std::uint64_t generation = focusGeneration_;
  ValidateInputTargets();
  if (alive.expired() || focusGeneration_ != generation) return;
  if (candidate && !ValidFocusCandidate(candidate.get())) candidate.reset();
  if (candidate.get() == focusElement_) return;
  if (focusElement_ != nullptr) {
    std::shared_ptr<Element> old = Hold(focusElement_);
    focusElement_ = nullptr;
    if (old) old->SetFocused(false);
  }
  if (alive.expired() || !candidate || focusGeneration_ != generation || !ValidFocusCandidate(candidate.get())) return;
  focusElement_ = candidate.get();
  candidate->SetFocused(true);
  if (alive.expired() || focusGeneration_ != generation) return;
  if (focusElement_ == candidate.get() && ValidFocusCandidate(candidate.get())) {
    EnsureElementVisibleInScrollAncestors(candidate.get());
    RaiseAccessibilityFocus(candidate.get());
  } else {
    if (focusElement_ == candidate.get()) focusElement_ = nullptr;
    candidate->SetFocused(false);
  }
}

bool Window::InjectKey(int keyCode, KeyMod modifiers, bool down, bool repeat) {
  if (!AutomationTestMode()) return false;
  KeyEvent event;
  event.key = keyCode;
  event.modifiers = modifiers;
  event.repeat = repeat;
  return HostKey(event, down);
}

bool Window::InjectCharacter(char32_t character, KeyMod modifiers) {
  if (!AutomationTestMode()) return false;
  return HostCharacter(character, modifiers);
}

TextInputClient* Window::FocusedTextInputClient() const {
  return dynamic_cast<TextInputClient*>(focusElement_);
}

void Window::HostNativeKeyEvent(const platform::NativeEvent& native) {
  using T = platform::NativeEventType;
  if (native.type == T::TextEditing) {
    dropNextText_ = false;
    TextInputClient* client = FocusedTextInputClient();
    if (client == nullptr || modalBlocker_ != nullptr) return;
    NoteUserInput();
    const std::wstring text(native.text.begin(), native.text.end());
    if (text.empty()) {
      if (client->HasComposition()) client->ClearComposition();
    } else {
      // The input method's highlight, kept inside the composition.
      const std::size_t start =
          std::min<std::size_t>(static_cast<std::size_t>(std::max(native.editStart, 0)), text.size());
      const std::size_t length =
          std::min<std::size_t>(static_cast<std::size_t>(std::max(native.editLength, 0)), text.size() - start);
      client->SetComposition(text, start, length, static_cast<std::size_t>(-1), 0);
      // The candidate list goes beside the caret.
      if (native_) {
        const Rect caret = client->TextInputCaretRect();
        if (std::isfinite(caret.x) && std::isfinite(caret.y) && std::isfinite(caret.width) &&
            std::isfinite(caret.height)) {
          const auto point = [](float v) { return static_cast<int>(std::clamp(std::lround(v), -1000000L, 1000000L)); };
          native_->SetTextInputArea({point(caret.x), point(caret.y), point(caret.width), point(caret.height)});
        }
      }
    }
    RequestRedraw(focusElement_);
    return;
  }
  if (native.type == T::TextInput) {
    if (dropNextText_) {
      dropNextText_ = false;
      return;
    }
    if (TextInputClient* client = FocusedTextInputClient(); client != nullptr && modalBlocker_ == nullptr) {
      NoteUserInput();
      // Finished text of the keyboard or the input method: it replaces the
      // composition, which ends.
      client->CommitText(std::wstring(native.text.begin(), native.text.end()));
      RequestRedraw(focusElement_);
      return;
    }
    std::weak_ptr<void> alive = alive_;
    for (char32_t c : native.text) {
      if (alive.expired()) return;
      HostCharacter(c, native.modifiers & ~kModShift);
    }
    return;
  }
  if (native.type == T::KeyDown) {
    // While text is being composed the input method owns the keyboard.
    TextInputClient* client = FocusedTextInputClient();
    if (client != nullptr && client->HasComposition()) {
      dropNextText_ = false;
      return;
    }
  }
  KeyEvent event;
  event.key = native.key;
  event.modifiers = native.modifiers;
  event.repeat = native.repeat;
  const bool down = native.type == T::KeyDown;
  std::weak_ptr<void> alive = alive_;
  const bool consumed = HostKey(event, down);
  if (alive.expired()) return;
  if (down) dropNextText_ = consumed;
}

}  // namespace zk::ui
