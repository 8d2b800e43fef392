#pragma once
// Keyboard shortcuts: a key code with modifier bits, shown as text such as
// "Cmd+Shift+K" and parsed back from what a user or a saved override typed.
// Stateless; safe on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

// Which platform's modifier words a text uses: Other and Linux say Ctrl and
// Alt, Mac says Cmd and Option.
enum class ShortcutPlatform : uint32_t { Other = 0, Mac = 1, Linux = 2 };

// Modifier bits of a shortcut.
inline constexpr uint32_t kShortcutPrimary = 1;  // Control, shown as Cmd on the Mac
inline constexpr uint32_t kShortcutShift = 2;
inline constexpr uint32_t kShortcutAlternate = 4;  // Alt, shown as Option on the Mac

// Key codes follow the Windows virtual-key numbering: letters are their
// upper-case character codes, digits 48..57. Key 0 means no shortcut.
struct Shortcut {
  uint32_t key = 0;
  uint32_t modifiers = 0;

  // The display text for the platform this application presents shortcuts for
  // (CurrentShortcutPlatform).
  std::wstring ToText() const;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// Display text: modifiers in the fixed order primary, Shift, alternate, then
// the key's name. Key 0 gives the empty text.
std::wstring ShortcutTextForPlatform(Shortcut shortcut, ShortcutPlatform platform);

// Parses free text such as "Ctrl + Shift + k" or "k+ctrl". Case and white
// space are ignored; the empty text parses to the empty shortcut (it clears a
// binding). Returns nothing when the text names no key, two keys, only
// modifiers or an unknown key.
std::optional<Shortcut> ParseShortcut(std::wstring_view text);

// Rewrites the modifier words of a text ("Ctrl+", "Command+", "Alt+", ...)
// into the given platform's words. Case-sensitive: "ctrl+z" stays as it is.
std::wstring PresentShortcutText(std::wstring_view text, ShortcutPlatform platform);

// PresentShortcutText, then fills "{Primary}", "{Alternate}" and "{Shift}".
std::wstring PresentModifierHint(std::wstring_view text, ShortcutPlatform platform);

// True for the modifier key codes 16, 17, 18 and 160..165, which are never a
// shortcut's key.
bool IsModifierKey(uint32_t key);

// The platform this application presents shortcuts for: Linux in this build.
// The primary modifier is the Control key and the alternate one Alt, so texts
// read "Ctrl+Shift+K"; ParseShortcut still reads saved texts in the Mac
// spelling ("Cmd+Option+K") as the same shortcut.
ShortcutPlatform CurrentShortcutPlatform();

}  // namespace zk
