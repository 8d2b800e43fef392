#include "ui/Color.h"

#include <gtest/gtest.h>

#include "ui/Localization.h"

namespace zk {
namespace {

std::wstring GermanNames(std::wstring_view english) {
    if (english == L"None") return L"Keine";
    if (english == L"Teal") return L"Blaugr\u00FCn";
    return std::wstring(english);
}

TEST(SwatchName, NamesAreTranslatedAndOutOfRangeIsNone) {
    SetUiLanguage(L"en");
    EXPECT_EQ(SwatchName(Swatch::Teal), L"Teal");
    EXPECT_EQ(SwatchName(9), L"Gray");

    SetUiTranslationLookup(&GermanNames);
    SetUiLanguage(L"de");
    EXPECT_EQ(SwatchName(5), L"Blaugr\u00FCn");
    EXPECT_EQ(SwatchName(Swatch::None), L"Keine");
    EXPECT_EQ(SwatchName(12), L"Keine");
    EXPECT_EQ(SwatchName(-1), L"Keine");
    EXPECT_EQ(SwatchName(Swatch::Red), L"Red");

    SetUiTranslationLookup(nullptr);
    SetUiLanguage(L"en");
}

}  // namespace
}  // namespace zk
