#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kFffd = 0xFFFD;

TEST(ToWide, DecodesAndRepairsUtf8) {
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
        {"largest scalar", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
        {"embedded NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"overlong slash (2 bytes)", "\xC0\xAF", std::wstring(1, kFffd)},
        {"overlong NUL (2 bytes)", "\xC0\x80", std::wstring(1, kFffd)},
        {"overlong (3 bytes)", "\xE0\x80\xAF", std::wstring(1, kFffd)},
        {"overlong (4 bytes)", "\xF0\x80\x80\xAF", std::wstring(1, kFffd)},
        {"encoded high surrogate", "\xED\xA0\x80", std::wstring(1, kFffd)},
        {"encoded low surrogate", "\xED\xBF\xBF", std::wstring(1, kFffd)},
        {"above 10FFFF", "\xF4\x90\x80\x80", std::wstring(1, kFffd)},
        {"five-byte lead", "\xF8\x88\x80\x80\x80x", std::wstring(5, kFffd) + L"x"},
        {"byte FF", "a\xFF" "b", std::wstring(L"a") + kFffd + L"b"},
        {"stray continuation", "\x80" "a", std::wstring(1, kFffd) + L"a"},
        {"truncated at end", "a\xE2\x82", std::wstring(L"a") + kFffd},
        {"truncated before ASCII", "\xE2\x82" "a", std::wstring(1, kFffd) + L"a"},
        {"truncated before new lead", "\xC3\xC3\xA9", std::wstring(1, kFffd) + L"\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zk::ToWide(c.utf8), c.expected) << c.name;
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
