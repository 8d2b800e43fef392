#pragma once
// Context-menu capture: while an element's own menu handler runs inside a
// dispatch, ShowHostContextMenu adds its items to the capturing builder
// instead of showing them, so ancestors can add their items and the merged
// menu is shown once (Element::DispatchContextMenu).
//
// Threads: the interface thread; the capture is thread-local.

#include "framework/ui/element/MenuItem.h"

namespace zk::ui {

// The announcement made when a command is chosen after the view under the
// menu changed.
inline constexpr const wchar_t* kStaleContextMenuText = L"The view changed. Open the context menu again.";

class ScopedContextMenuCapture {
 public:
  explicit ScopedContextMenuCapture(ContextMenuBuilder* builder) : previous_(current_) { current_ = builder; }
  ~ScopedContextMenuCapture() { current_ = previous_; }
  ScopedContextMenuCapture(const ScopedContextMenuCapture&) = delete;
  ScopedContextMenuCapture& operator=(const ScopedContextMenuCapture&) = delete;

  // The builder capturing menus now, or null.
  static ContextMenuBuilder* Current() { return current_; }

 private:
  ContextMenuBuilder* previous_;
  static thread_local ContextMenuBuilder* current_;
};

class Element;

// The keyboard's menu request (Shift+F10, the menu key): at the focus
// element's KeyboardContextMenuPoint, the focus element and then each
// ancestor dispatch a keyboard request until one shows a menu. False without
// focus element.
bool DispatchKeyboardContextMenu(Element* focus);

}  // namespace zk::ui
