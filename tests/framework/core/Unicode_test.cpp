#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kFffd = 0xFFFD;

TEST(ToWide, DecodesAndRepairsUtf8) {
  const std::wstring r1(1, kFffd);
  const std::wstring r2(2, kFffd);
  const std::wstring r3(3, kFffd);
  const std::wstring r4(4, kFffd);
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring expected;
  };
  const Case cases[] = {
      {"empty", "", L""},
      {"ASCII", "abc", L"abc"},
      {"two bytes", "\xC3\xA9", L"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", L"\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", L"\u0080\u0800\U00010000"},
      {"largest scalar", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
      {"last before the surrogates", "\xED\x9F\xBF", L"\uD7FF"},
      {"first after the surrogates", "\xEE\x80\x80", L"\uE000"},
      {"embedded NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      // One U+FFFD per byte of a rejected sequence: its lead, then each continuation
      // byte read as a lead of its own.
      {"overlong NUL (2 bytes)", "\xC0\x80", r2},
      {"overlong slash (2 bytes)", "\xC0\xAF", r2},
      {"overlong with lead C1", "\xC1\xBF", r2},
      {"overlong (3 bytes)", "\xE0\x80\xAF", r3},
      {"overlong (3 bytes), largest", "\xE0\x9F\xBF", r3},
      {"overlong (4 bytes)", "\xF0\x80\x80\xAF", r4},
      {"overlong (4 bytes), largest", "\xF0\x8F\xBF\xBF", r4},
      {"encoded high surrogate", "\xED\xA0\x80", r3},
      {"encoded low surrogate", "\xED\xBF\xBF", r3},
      {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", std::wstring(6, kFffd)},
      {"above 10FFFF", "\xF4\x90\x80\x80", r4},
      {"lead F5", "\xF5\x80\x80\x80", r4},
      {"lead F7, largest four-byte pattern", "\xF7\xBF\xBF\xBF", r4},
      {"five-byte lead", "\xF8\x88\x80\x80\x80x", std::wstring(5, kFffd) + L"x"},
      {"byte F8 alone", "\xF8", r1},
      {"byte FF",
       "a\xFF"
       "b",
       std::wstring(L"a") + kFffd + L"b"},
      {"byte FE", "\xFE", r1},
      {"stray continuation",
       "\x80"
       "a",
       r1 + L"a"},
      {"run of continuation bytes", "\x80\xBF\x80", r3},
      {"lead alone at the end", "a\xC3", std::wstring(L"a") + kFffd},
      {"truncated at end", "a\xE2\x82", std::wstring(L"a") + r2},
      {"four-byte truncated at end", "\xF0\x9F\x98", r3},
      {"truncated before ASCII",
       "\xE2\x82"
       "a",
       r2 + L"a"},
      {"truncated before new lead", "\xC3\xC3\xA9", r1 + L"\u00E9"},
      {"a valid character after a cut-short one is kept", "\xE2\xC3\xA9", r1 + L"\u00E9"},
      {"four-byte cut by ASCII in the middle",
       "\xF0\x9F"
       "a\x80",
       r2 + L"a" + r1},
      {"ASCII straight after a bad lead",
       "\xE2"
       "abc",
       r1 + L"abc"},
      {"a sequence across the 1024th byte", std::string(1023, 'a') + "\xE2\x82\xAC",
       std::wstring(1023, L'a') + L"\u20AC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zk::ToWide(c.utf8), c.expected) << c.name;
    EXPECT_LE(zk::ToWide(c.utf8).size(), c.utf8.size()) << c.name;
  }
}

TEST(ToUtf8, EncodesAndRepairsWideText) {
  struct Case {
    const char* name;
    std::wstring wide;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", L"", ""},
      {"ASCII", L"abc", "abc"},
      {"two bytes", L"\u00E9", "\xC3\xA9"},
      {"three bytes", L"\u20AC", "\xE2\x82\xAC"},
      {"four bytes", std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
      {"largest scalar", std::wstring(1, static_cast<wchar_t>(0x10FFFF)), "\xF4\x8F\xBF\xBF"},
      {"surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xEF\xBF\xBDx"},
      {"above 10FFFF", std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
      {"negative wchar_t", std::wstring(1, static_cast<wchar_t>(-1)), "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zk::ToUtf8(c.wide), c.expected) << c.name;
  }
}

TEST(Unicode, EveryScalarRoundTrips) {
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::wstring wide(1, static_cast<wchar_t>(cp));
    const std::string utf8 = zk::ToUtf8(wide);
    std::string appended;
    zk::detail::AppendUtf8Scalar(appended, cp);
    ASSERT_EQ(appended, utf8) << cp;
    ASSERT_EQ(zk::ToWide(utf8), wide) << cp;
  }
}

TEST(Unicode, PathFromUtf8KeepsBytes) {
  const std::string name = "dir/caf\xC3\xA9 \xF0\x9F\x98\x80.json";
  EXPECT_EQ(zk::PathFromUtf8(name).native(), name);
}

}  // namespace
