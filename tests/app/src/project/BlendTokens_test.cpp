#include "project/BlendTokens.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(BlendSpaceTokens, TokensLabelsAndParsing) {
  EXPECT_STREQ(BlendSpaceToken(BlendSpace::Linear), "linear");
  EXPECT_STREQ(BlendSpaceToken(BlendSpace::Gamma), "gamma");
  EXPECT_STREQ(BlendSpaceLabel(BlendSpace::Gamma), L"Gamma-compatible");
  EXPECT_STREQ(BlendSpaceLabel(static_cast<BlendSpace>(5)), L"Linear light");
  EXPECT_STREQ(BlendSpaceToken(static_cast<BlendSpace>(5)), "linear");
  for (BlendSpace space : {BlendSpace::Linear, BlendSpace::Gamma}) {
    BlendSpace parsed = space == BlendSpace::Linear ? BlendSpace::Gamma : BlendSpace::Linear;
    ASSERT_TRUE(ParseBlendSpace(BlendSpaceToken(space), parsed));
    EXPECT_EQ(parsed, space);
  }
  BlendSpace out = BlendSpace::Gamma;
  for (const char* text : {"Linear", "", "lin", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(ParseBlendSpace(text, out));
    EXPECT_EQ(out, BlendSpace::Gamma);
  }
}

TEST(BlendModeNames, FourteenNamesExactAndCaseSensitive) {
  const wchar_t* expected[] = {L"Normal",     L"Multiply",    L"Screen",     L"Overlay",    L"Darken",
                               L"Lighten",    L"Color Dodge", L"Color Burn", L"Hard Light", L"Soft Light",
                               L"Difference", L"Exclusion",   L"Add",        L"Subtract"};
  ASSERT_EQ(BlendNames().size(), 14u);
  for (int i = 0; i < 14; ++i) {
    const auto mode = static_cast<BlendMode>(i);
    EXPECT_STREQ(BlendModeName(mode), expected[i]);
    EXPECT_EQ(BlendNames()[static_cast<size_t>(i)], expected[i]);
    EXPECT_EQ(BlendModeFromName(expected[i]), mode);
  }
  EXPECT_STREQ(BlendModeName(static_cast<BlendMode>(14)), L"Normal");
  EXPECT_STREQ(BlendModeName(static_cast<BlendMode>(-1)), L"Normal");
  EXPECT_EQ(BlendModeFromName(L"multiply"), BlendMode::Normal);
  EXPECT_EQ(BlendModeFromName(L""), BlendMode::Normal);
  EXPECT_EQ(BlendModeFromName(L"Color Dodge "), BlendMode::Normal);
  EXPECT_EQ(BlendModeFromName(L"Color Dodge"), BlendMode::ColorDodge);
}

}  // namespace
}  // namespace mt::project
