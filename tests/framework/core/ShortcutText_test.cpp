#include "framework/core/ShortcutText.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk {
namespace {

TEST(ShortcutText, DisplayTextPerPlatform) {
  struct Case {
    Shortcut shortcut;
    const wchar_t* mac;
    const wchar_t* other;
  };
  const Case cases[] = {
      {{75, kShortcutPrimary | kShortcutShift}, L"Cmd+Shift+K", L"Ctrl+Shift+K"},
      {{75, kShortcutAlternate}, L"Option+K", L"Alt+K"},
      {{75, 7}, L"Cmd+Shift+Option+K", L"Ctrl+Shift+Alt+K"},
      {{187, kShortcutPrimary}, L"Cmd++", L"Ctrl++"},
      {{0, kShortcutPrimary}, L"", L""},
      {{101, 0}, L"Numpad 5", L"Numpad 5"},
      {{135, 0}, L"F24", L"F24"},
      {{179, 0}, L"Media Play/Pause", L"Media Play/Pause"},
      {{94, 0}, L"^", L"^"},   // not in the table, printable
      {{300, 0}, L"?", L"?"},  // not in the table, not printable
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortcutTextForPlatform(c.shortcut, ShortcutPlatform::Mac), c.mac);
    EXPECT_EQ(ShortcutTextForPlatform(c.shortcut, ShortcutPlatform::Other), c.other);
  }
  EXPECT_EQ((Shortcut{75, 1}).ToText(), L"Ctrl+K");
  EXPECT_EQ(CurrentShortcutPlatform(), ShortcutPlatform::Linux);
  EXPECT_EQ(ShortcutTextForPlatform({75, kShortcutPrimary | kShortcutShift}, ShortcutPlatform::Linux), L"Ctrl+Shift+K");
  EXPECT_EQ(ShortcutTextForPlatform({37, kShortcutAlternate}, ShortcutPlatform::Linux), L"Alt+Left");
}

// Shortcuts saved by either spelling come back as the same shortcut, and the
// Linux text of a parsed Mac text is the Ctrl/Alt form.
TEST(ShortcutText, EitherSpellingParsesBack) {
  struct Case {
    const wchar_t* saved;
    const wchar_t* linux;
  };
  const Case cases[] = {
      {L"Cmd+Shift+K", L"Ctrl+Shift+K"}, {L"Ctrl+Shift+K", L"Ctrl+Shift+K"},   {L"Option+Left", L"Alt+Left"},
      {L"Alt+Left", L"Alt+Left"},        {L"Command+Option+Z", L"Ctrl+Alt+Z"},
  };
  for (const Case& c : cases) {
    const std::optional<Shortcut> parsed = ParseShortcut(c.saved);
    ASSERT_TRUE(parsed.has_value()) << static_cast<int>(c.saved[0]);
    EXPECT_EQ(parsed->ToText(), c.linux);
  }
}

TEST(ShortcutText, ParseAcceptsAndRefuses) {
  struct Case {
    const wchar_t* text;
    bool ok;
    Shortcut expected;
  };
  const Case cases[] = {
      {L"Ctrl + Shift + k", true, {75, 3}},
      {L"k+ctrl", true, {75, 1}},
      {L"ctrl+ctrl+k", true, {75, 1}},  // modifiers may repeat
      {L"Command+Option+Z", true, {90, 5}},
      {L"", true, {0, 0}},  // clears a binding
      {L"  \t ", true, {0, 0}},
      {L"f13", true, {124, 0}},
      {L"f5x", true, {116, 0}},  // reading stops at the first non-digit
      {L"f", true, {70, 0}},     // a single letter
      {L"numpad 5", true, {101, 0}},
      {L"numpad*", true, {106, 0}},
      {L"Cmd++", true, {187, 1}},
      {L"+", true, {187, 0}},
      {L"plus+shift", true, {187, 2}},
      {L"escape", true, {27, 0}},
      {L"Media Play/Pause", true, {179, 0}},
      {L"\\", true, {220, 0}},
      {L"shift", false, {}},     // modifiers only
      {L"ctrl+k+j", false, {}},  // two keys
      {L"ctrl++k", false, {}},   // empty part inside
      {L"cmd+++", false, {}},
      {L"f25", false, {}},
      {L"f0", false, {}},
      {L"fx", false, {}},
      {L"ctrl+banana", false, {}},
      {L"\u00e9", false, {}},  // not a key of the table
  };
  for (const Case& c : cases) {
    std::optional<Shortcut> parsed = ParseShortcut(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << std::wstring(c.text).size() << " chars";
    if (c.ok) {
      EXPECT_EQ(parsed->key, c.expected.key);
      EXPECT_EQ(parsed->modifiers, c.expected.modifiers);
    }
  }
}

// Every text built from the key table parses back to the same shortcut, on
// both platforms and with every modifier combination.
TEST(ShortcutText, DisplayTextRoundTrips) {
  std::vector<uint32_t> keys = {8,   9,   13,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40,  46,  106, 107,
                                109, 110, 111, 178, 179, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222};
  for (uint32_t k = 48; k <= 57; ++k) keys.push_back(k);
  for (uint32_t k = 65; k <= 90; ++k) keys.push_back(k);
  for (uint32_t k = 96; k <= 105; ++k) keys.push_back(k);
  for (uint32_t k = 112; k <= 135; ++k) keys.push_back(k);
  for (uint32_t key : keys) {
    for (uint32_t mods = 0; mods < 8; ++mods) {
      for (ShortcutPlatform p : {ShortcutPlatform::Mac, ShortcutPlatform::Other}) {
        Shortcut s{key, mods};
        std::optional<Shortcut> back = ParseShortcut(ShortcutTextForPlatform(s, p));
        ASSERT_TRUE(back.has_value()) << key << " " << mods;
        EXPECT_EQ(*back, s) << key << " " << mods;
      }
    }
  }
}

TEST(ShortcutText, PresentForPlatform) {
  EXPECT_EQ(PresentShortcutText(L"Ctrl+Alt+Z", ShortcutPlatform::Mac), L"Cmd+Option+Z");
  EXPECT_EQ(PresentShortcutText(L"Command+Option+Z", ShortcutPlatform::Other), L"Ctrl+Alt+Z");
  EXPECT_EQ(PresentShortcutText(L"Control+Z", ShortcutPlatform::Mac), L"Cmd+Z");
  EXPECT_EQ(PresentShortcutText(L"ctrl+z", ShortcutPlatform::Mac), L"ctrl+z");
  EXPECT_EQ(PresentShortcutText(L"Ctrl+A or Ctrl+B", ShortcutPlatform::Mac), L"Cmd+A or Cmd+B");
  EXPECT_EQ(PresentModifierHint(L"Hold {Primary} or {Alternate}+{Shift}", ShortcutPlatform::Mac),
            L"Hold Cmd or Option+Shift");
  EXPECT_EQ(PresentModifierHint(L"Hold {Primary} or {Alternate}", ShortcutPlatform::Other), L"Hold Ctrl or Alt");
}

TEST(ShortcutText, ModifierKeys) {
  for (uint32_t k : {16u, 17u, 18u, 160u, 165u}) EXPECT_TRUE(IsModifierKey(k)) << k;
  for (uint32_t k : {0u, 15u, 19u, 159u, 166u}) EXPECT_FALSE(IsModifierKey(k)) << k;
}

}  // namespace
}  // namespace zk
