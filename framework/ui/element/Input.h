#pragma once
// The input records both hosts (the window and the headless host) hand to
// element handlers. Positions are in host points (dips), origin top left.
//
// Modifier bits: Command is the Ctrl key and Option the Alt key on this
// platform (Super and Caps Lock are never reported).

#include <cstdint>

#include "framework/core/Geometry.h"

namespace zk::ui {

// Bit set of modifier keys.
using KeyMod = std::uint32_t;
inline constexpr KeyMod kModNone = 0;
inline constexpr KeyMod kModCommand = 1;  // Ctrl
inline constexpr KeyMod kModShift = 2;
inline constexpr KeyMod kModOption = 4;  // Alt

// 0 none, 1 primary (left), 2 secondary (right), 3 other (middle).
using PointerButton = std::int32_t;
inline constexpr PointerButton kButtonNone = 0;
inline constexpr PointerButton kButtonPrimary = 1;
inline constexpr PointerButton kButtonSecondary = 2;
inline constexpr PointerButton kButtonOther = 3;

// A pair of scroll amounts.
struct ScrollDelta {
  float vertical = 0.0f;
  float horizontal = 0.0f;

  friend bool operator==(const ScrollDelta&, const ScrollDelta&) = default;
};

struct PointerEvent {
  Point local;     // relative to the receiving element's bounds origin
  Point position;  // host coordinates
  PointerButton button = kButtonNone;
  KeyMod modifiers = kModNone;
  ScrollDelta wheelDelta;    // lines
  bool precise = false;      // the deltas below come from a precise device
  ScrollDelta preciseDelta;  // points
  bool magnify = false;      // a pinch gesture
  float scale = 1.0f;        // magnification of a pinch; 1 otherwise
  Point anchor;              // centre of a pinch
  std::int32_t clickCount = 1;
};

// Windows-style virtual key codes with a fixed meaning in the hosts.
namespace key {
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kContextMenu = 93;
inline constexpr int kF10 = 121;
}  // namespace key

struct KeyEvent {
  std::int32_t key = 0;    // virtual key code; 0 when a character has no key
  char32_t character = 0;  // the typed character; 0 for releases and commands
  KeyMod modifiers = kModNone;
  bool repeat = false;
};

// The modifier keys: Shift, Control, Alt (either side) and the system keys.
inline constexpr bool IsModifierKeyCode(int code) {
  return code == 16 || code == 17 || code == 18 || code == 91 || code == 92 || (code >= 160 && code <= 163);
}

}  // namespace zk::ui
