#pragma once
// Keyboard focus as elements see it: tab stops inside focus scopes, the next
// tab stop, the focus-arrival highlight, and the tests that decide whether a
// key belongs to the focused element or to a shortcut. The host (window or
// headless host) owns the focus; Element::RequestFocus and ReleaseFocus ask it.
//
// Threads: the interface thread.

#include <vector>

#include "framework/ui/element/Element.h"

namespace zk::ui {

// Starts the focus-arrival highlight when the element has a window, is
// focused and the window shows keyboard focus.
void NoteFocusArrived(Element& element);

// Appends the scope's tab stops in pre-order: visible, enabled up to the root,
// not the scope itself, with area, focusable and a tab stop. Nested focus
// scopes may be collected themselves but are not entered.
void CollectTabStops(Element* scope, std::vector<Element*>& out);
// The deepest focus scope of the last (topmost painted) branch that has one;
// null for a null or invisible root or when there is none.
Element* TopmostFocusScope(Element* root);
// The stop after (or before) `current` in its focus scope, wrapping; the first
// (or last) when `current` is not a stop; null without stops.
Element* NextTabStop(Element* root, Element* current, bool backward);

// `character` is printable, Command is held without Option, and the event
// typed that character.
bool CtrlShortcutMatchesCharacter(const KeyEvent& event, wchar_t character);
// The focused element keeps plain letters and digits for type-ahead search.
bool FocusedElementOwnsPrintableKey(Element* focus, const KeyEvent& event);
// A focused text input swallows plain, shifted and Option typing; Command
// shortcuts and Escape still reach the application.
bool FocusedTextInputOwnsKey(Element* focus, const KeyEvent& event);

}  // namespace zk::ui
