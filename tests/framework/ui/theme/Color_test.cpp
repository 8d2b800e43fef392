#include "framework/ui/theme/Color.h"

#include <gtest/gtest.h>

#include "framework/text/Localization.h"

namespace zk::ui {
namespace {

std::wstring GermanNames(std::wstring_view english) {
  if (english == L"None") return L"Keine";
  if (english == L"Teal") return L"Blaugr\u00FCn";
  return std::wstring(english);
}

TEST(SwatchName, NamesAreTranslatedAndOutOfRangeIsNone) {
  text::SetUiLanguage(L"en");
  EXPECT_EQ(SwatchName(Swatch::Teal), L"Teal");
  EXPECT_EQ(SwatchName(9), L"Gray");

  text::SetUiTranslationLookup(&GermanNames);
  text::SetUiLanguage(L"de");
  EXPECT_EQ(SwatchName(5), L"Blaugr\u00FCn");
  EXPECT_EQ(SwatchName(Swatch::None), L"Keine");
  EXPECT_EQ(SwatchName(12), L"Keine");
  EXPECT_EQ(SwatchName(-1), L"Keine");
  EXPECT_EQ(SwatchName(Swatch::Red), L"Red");

  text::SetUiTranslationLookup(nullptr);
  text::SetUiLanguage(L"en");
}

}  // namespace
}  // namespace zk::ui
