#include "framework/core/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zk {
namespace {

Color Bytes(int r, int g, int b, int a = 255) {
  return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

TEST(ColorHex, ToHex) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    Color color;
    const wchar_t* expected;
  } cases[] = {
      {"opaque red", {1, 0, 0, 1}, L"#FF0000"},
      {"half alpha appended", {1, 0, 0, 0.5f}, L"#FF000080"},
      {"channels clamped and rounded", {2, -1, 0.5f, 1}, L"#FF0080"},
      {"alpha above one is opaque", {0, 0, 0, 3}, L"#000000"},
      {"transparent keeps alpha 00", {0, 0, 0, 0}, L"#00000000"},
      {"upper-case digits", Bytes(0xAB, 0xCD, 0xEF), L"#ABCDEF"},
      {"not-a-number channel counts as one", {nan, 0, 0, 1}, L"#FF0000"},
      {"not-a-number alpha counts as opaque", {0, 0, 0, nan}, L"#000000"},
      {"just below half rounds down", {0.5f / 255.0f - 0.0001f, 0, 0, 1}, L"#000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToHex(c.color), c.expected) << c.name;
}

TEST(ColorHex, FromHexAcceptsShortLongAndAlphaForms) {
  const struct {
    const wchar_t* text;
    Color expected;
  } cases[] = {
      {L"#F00", Bytes(255, 0, 0)},           {L"f00f", Bytes(255, 0, 0, 255)},
      {L"ff0000", Bytes(255, 0, 0)},         {L"  #FF000080 \t", Bytes(255, 0, 0, 0x80)},
      {L"#FF00", Bytes(255, 255, 0, 0)},  // four digits are RGBA
      {L"#1a2B3c", Bytes(0x1A, 0x2B, 0x3C)},
  };
  for (const auto& c : cases) {
    Color out{9, 9, 9, 9};
    ASSERT_TRUE(ColorFromHex(c.text, out)) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(ColorHex, FromHexRejectsAndLeavesOutputUntouched) {
  const wchar_t* bad[] = {L"#FF000",  L"#GG0000",   L"",
                          L"#",       L"   ",       L"##F00",
                          L"#FF 000", L"FF0000FF0", L"#\uFF10\uFF10\uFF10"};  // full-width digits are not hex digits
  for (const wchar_t* text : bad) {
    Color out{0.25f, 0.5f, 0.75f, 1};
    EXPECT_FALSE(ColorFromHex(text, out)) << text;
    EXPECT_EQ(out, (Color{0.25f, 0.5f, 0.75f, 1})) << text;
  }
}

TEST(ColorHex, RoundTripOfEveryByteValue) {
  for (int v = 0; v < 256; ++v) {
    const Color c = Bytes(v, 255 - v, v / 2, v);
    Color back;
    ASSERT_TRUE(ColorFromHex(ColorToHex(c), back));
    EXPECT_EQ(back, v == 255 ? Bytes(v, 0, v / 2, 255) : c) << v;
  }
}

TEST(Swatches, TableAndOutOfRange) {
  const struct {
    int index;
    const wchar_t* hex;
  } table[] = {{1, L"#E5484D"}, {2, L"#F76B15"}, {3, L"#FFC53D"}, {4, L"#46A758"}, {5, L"#00A2C7"},
               {6, L"#3E63DD"}, {7, L"#8E4EC6"}, {8, L"#D6409F"}, {9, L"#8D8D8D"}};
  for (const auto& row : table) {
    Color expected;
    ASSERT_TRUE(ColorFromHex(row.hex, expected));
    EXPECT_EQ(SwatchColor(row.index), expected) << row.index;
    EXPECT_EQ(SwatchColor(static_cast<Swatch>(row.index)), expected) << row.index;
    EXPECT_EQ(SwatchColor(row.index).a, 1.0f);
  }
  const Color transparent{0, 0, 0, 0};
  EXPECT_EQ(SwatchColor(Swatch::None), transparent);
  EXPECT_EQ(SwatchColor(12), transparent);
  EXPECT_EQ(SwatchColor(-1), transparent);
  EXPECT_EQ(SwatchColor(10), transparent);
}

}  // namespace
}  // namespace zk
