#include "framework/core/ShortcutText.h"

#include <cwchar>
#include <cwctype>

namespace zk {
namespace {

struct KeyName {
  uint32_t code;
  const wchar_t* display;
  const wchar_t* parsed[2];  // lower-case, no white space; second may be null
};

// Named keys; digits, letters, numpad digits and F-keys are handled by rule.
constexpr KeyName kKeyNames[] = {
    {8, L"Backspace", {L"backspace", nullptr}},
    {9, L"Tab", {L"tab", nullptr}},
    {13, L"Enter", {L"enter", nullptr}},
    {27, L"Esc", {L"esc", L"escape"}},
    {32, L"Space", {L"space", nullptr}},
    {33, L"Page Up", {L"pageup", nullptr}},
    {34, L"Page Down", {L"pagedown", nullptr}},
    {35, L"End", {L"end", nullptr}},
    {36, L"Home", {L"home", nullptr}},
    {37, L"Left", {L"left", nullptr}},
    {38, L"Up", {L"up", nullptr}},
    {39, L"Right", {L"right", nullptr}},
    {40, L"Down", {L"down", nullptr}},
    {46, L"Delete", {L"delete", L"del"}},
    {106, L"Numpad *", {L"numpadmultiply", L"numpad*"}},
    {107, L"Numpad Add", {L"numpadadd", nullptr}},
    {109, L"Numpad Subtract", {L"numpadsubtract", nullptr}},
    {110, L"Numpad .", {L"numpaddecimal", L"numpad."}},
    {111, L"Numpad /", {L"numpaddivide", L"numpad/"}},
    {178, L"Media Stop", {L"mediastop", nullptr}},
    {179, L"Media Play/Pause", {L"mediaplay/pause", L"mediaplaypause"}},
    {186, L";", {L";", nullptr}},
    {187, L"+", {L"plus", nullptr}},
    {188, L",", {L",", nullptr}},
    {189, L"-", {L"minus", L"-"}},
    {190, L".", {L".", nullptr}},
    {191, L"/", {L"/", nullptr}},
    {192, L"`", {L"`", nullptr}},
    {219, L"[", {L"[", nullptr}},
    {220, L"\\", {L"\\", nullptr}},
    {221, L"]", {L"]", nullptr}},
    {222, L"'", {L"'", nullptr}},
};

constexpr uint32_t kPlusKey = 187;

std::wstring KeyDisplayText(uint32_t key) {
  if (key >= 48 && key <= 57) return std::wstring(1, static_cast<wchar_t>(key));
  if (key >= 65 && key <= 90) return std::wstring(1, static_cast<wchar_t>(key));
  if (key >= 96 && key <= 105) return L"Numpad " + std::wstring(1, static_cast<wchar_t>(L'0' + (key - 96)));
  if (key >= 112 && key <= 135) return L"F" + std::to_wstring(key - 111);
  for (const KeyName& k : kKeyNames)
    if (k.code == key) return k.display;
  if (key >= 32 && key <= 126) return std::wstring(1, static_cast<wchar_t>(key));
  return L"?";
}

// Reads the key of one part of a shortcut text (already lower-cased, no
// white space). Returns 0 when the part names no key.
uint32_t ParseKeyPart(const std::wstring& part) {
  if (part.size() == 1) {
    wchar_t c = part[0];
    if (c >= L'a' && c <= L'z') return static_cast<uint32_t>(c - L'a' + 'A');
    if (c >= L'0' && c <= L'9') return static_cast<uint32_t>(c);
  }
  if (part.size() >= 2 && part[0] == L'f') {
    // Read like the C library's wide conversion: stops at the first
    // non-digit, so "f5x" still names F5.
    const wchar_t* begin = part.c_str() + 1;
    wchar_t* end = nullptr;
    long n = std::wcstol(begin, &end, 10);
    if (end == begin || n < 1 || n > 24) return 0;
    return static_cast<uint32_t>(111 + n);
  }
  if (part.size() == 7 && part.compare(0, 6, L"numpad") == 0 && part[6] >= L'0' && part[6] <= L'9')
    return static_cast<uint32_t>(96 + (part[6] - L'0'));
  for (const KeyName& k : kKeyNames)
    for (const wchar_t* name : k.parsed)
      if (name != nullptr && part == name) return k.code;
  return 0;
}

// Replaces every occurrence of a non-empty pattern, continuing after the
// inserted text so that a replacement is never scanned again.
void ReplaceAll(std::wstring& text, std::wstring_view pattern, std::wstring_view replacement) {
  size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::wstring::npos) {
    text.replace(pos, pattern.size(), replacement);
    pos += replacement.size();
  }
}

}  // namespace

std::wstring Shortcut::ToText() const {
  return ShortcutTextForPlatform(*this, CurrentShortcutPlatform());
}

std::wstring ShortcutTextForPlatform(Shortcut s, ShortcutPlatform platform) {
  if (s.key == 0) return {};
  const bool mac = platform == ShortcutPlatform::Mac;
  std::wstring text;
  if (s.modifiers & kShortcutPrimary) text += mac ? L"Cmd+" : L"Ctrl+";
  if (s.modifiers & kShortcutShift) text += L"Shift+";
  if (s.modifiers & kShortcutAlternate) text += mac ? L"Option+" : L"Alt+";
  text += KeyDisplayText(s.key);
  return text;
}

std::optional<Shortcut> ParseShortcut(std::wstring_view text) {
  std::wstring compact;
  compact.reserve(text.size());
  for (wchar_t c : text) {
    if (std::iswspace(static_cast<wint_t>(c))) continue;
    // Only ASCII letters matter: every name and modifier word is ASCII.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    compact.push_back(c);
  }
  if (compact.empty()) return Shortcut{};

  Shortcut result;
  bool haveKey = false;
  // A text ending in '+' names the plus key with that last '+' ("Cmd++",
  // "+"); the separator before it, if any, goes with it.
  if (compact.back() == L'+') {
    compact.pop_back();
    if (!compact.empty() && compact.back() == L'+') compact.pop_back();
    result.key = kPlusKey;
    haveKey = true;
  }
  size_t start = 0;
  while (!compact.empty()) {
    size_t plus = compact.find(L'+', start);
    const bool last = plus == std::wstring::npos;
    std::wstring part = compact.substr(start, last ? std::wstring::npos : plus - start);
    uint32_t key = 0;
    if (part.empty()) {
      return std::nullopt;  // "ctrl++k": an empty part inside the text
    } else if (part == L"ctrl" || part == L"control" || part == L"cmd" || part == L"command") {
      result.modifiers |= kShortcutPrimary;
    } else if (part == L"shift") {
      result.modifiers |= kShortcutShift;
    } else if (part == L"alt" || part == L"option") {
      result.modifiers |= kShortcutAlternate;
    } else {
      key = ParseKeyPart(part);
      if (key == 0) return std::nullopt;
    }
    if (key != 0) {
      if (haveKey) return std::nullopt;
      haveKey = true;
      result.key = key;
    }
    if (last) break;
    start = plus + 1;
    if (start == compact.size()) return std::nullopt;  // trailing separator left over
  }
  if (!haveKey || IsModifierKey(result.key)) return std::nullopt;
  return result;
}

std::wstring PresentShortcutText(std::wstring_view text, ShortcutPlatform platform) {
  std::wstring out(text);
  if (platform == ShortcutPlatform::Mac) {
    ReplaceAll(out, L"Command+", L"Cmd+");
    ReplaceAll(out, L"Control+", L"Cmd+");
    ReplaceAll(out, L"Ctrl+", L"Cmd+");
    ReplaceAll(out, L"Alt+", L"Option+");
  } else {
    ReplaceAll(out, L"Command+", L"Ctrl+");
    ReplaceAll(out, L"Cmd+", L"Ctrl+");
    ReplaceAll(out, L"Option+", L"Alt+");
  }
  return out;
}

std::wstring PresentModifierHint(std::wstring_view text, ShortcutPlatform platform) {
  std::wstring out = PresentShortcutText(text, platform);
  const bool mac = platform == ShortcutPlatform::Mac;
  ReplaceAll(out, L"{Primary}", mac ? L"Cmd" : L"Ctrl");
  ReplaceAll(out, L"{Alternate}", mac ? L"Option" : L"Alt");
  ReplaceAll(out, L"{Shift}", L"Shift");
  return out;
}

bool IsModifierKey(uint32_t key) {
  return key == 16 || key == 17 || key == 18 || (key >= 160 && key <= 165);
}

ShortcutPlatform CurrentShortcutPlatform() {
  return ShortcutPlatform::Linux;
}

}  // namespace zk
