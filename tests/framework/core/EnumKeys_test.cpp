#include "framework/core/EnumKeys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

enum class Shade { Dark = 0, Mid = 1, Light = 2, Unlisted = 7 };

// "grey" is an older spelling of Mid the reader still takes.
constexpr zk::EnumKey<Shade> kShadeKeys[] = {
    {Shade::Dark, "dark"}, {Shade::Mid, "mid"}, {Shade::Light, "light"}, {Shade::Mid, "grey"}};
constexpr zk::EnumKey<Shade, wchar_t> kShadeNames[] = {{Shade::Dark, L"Dark"}, {Shade::Light, L"Light"}};

TEST(EnumKeys, TheFirstRowOfAValueIsTheKeyWritten) {
  struct Case {
    const char* name;
    Shade value;
    std::string_view key;
  } cases[] = {
      {"first row", Shade::Dark, "dark"},
      {"a value with an alias writes its first key", Shade::Mid, "mid"},
      {"last written row", Shade::Light, "light"},
      {"a value in no row gives the fallback", Shade::Unlisted, "dark"},
      {"a value outside the enumerators too", static_cast<Shade>(-1), "dark"},
  };
  for (const Case& c : cases) EXPECT_EQ(zk::KeyOf(kShadeKeys, c.value, "dark"), c.key) << c.name;
  EXPECT_EQ(zk::KeyOf(kShadeKeys, Shade::Unlisted, nullptr), nullptr) << "the fallback is the caller's";
  EXPECT_EQ(zk::KeyOf(kShadeKeys, Shade::Dark, nullptr), kShadeKeys[0].key) << "the row's own text, not a copy";
  static_assert(std::string_view(zk::KeyOf(kShadeKeys, Shade::Light, "")) == "light");
}

TEST(EnumKeys, KeysReadBackExactlyAndUnknownKeysLeaveTheValueAlone) {
  struct Case {
    const char* name;
    std::string_view key;
    bool known;
    Shade value;  // when known
  } cases[] = {
      {"written key", "light", true, Shade::Light},
      {"alias", "grey", true, Shade::Mid},
      {"case matters", "Light", false, Shade::Dark},
      {"no prefix match", "lig", false, Shade::Dark},
      {"no trailing text", "light ", false, Shade::Dark},
      {"empty", "", false, Shade::Dark},
      {"an embedded zero is not the end", std::string_view("mid\0x", 5), false, Shade::Dark},
  };
  for (const Case& c : cases) {
    Shade out = Shade::Unlisted;
    EXPECT_EQ(zk::FromKey(kShadeKeys, c.key, &out), c.known) << c.name;
    EXPECT_EQ(out, c.known ? c.value : Shade::Unlisted) << c.name;
    EXPECT_EQ(zk::FromKeyOr(kShadeKeys, c.key, Shade::Unlisted), c.known ? c.value : Shade::Unlisted) << c.name;
  }
}

TEST(EnumKeys, WideTablesAndOtherSpellings) {
  EXPECT_EQ(std::wstring_view(zk::KeyOf(kShadeNames, Shade::Light, L"Dark")), L"Light");
  EXPECT_EQ(zk::FromKeyOr(kShadeNames, L"Light", Shade::Mid), Shade::Light);
  EXPECT_EQ(zk::FromKeyOr(kShadeNames, L"Mid", Shade::Mid), Shade::Mid);

  const auto anyCase = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    }
    return true;
  };
  Shade out = Shade::Unlisted;
  EXPECT_TRUE(zk::FromKey(kShadeKeys, "LIGHT", &out, anyCase));
  EXPECT_EQ(out, Shade::Light);
}

}  // namespace
