#include "framework/core/NaturalOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zk {
namespace {

TEST(NaturalOrder, OrdersAsPeopleReadNumberedNames) {
  struct Row {
    const wchar_t* first;
    const wchar_t* second;
  };
  // Each row: `first` strictly before `second`.
  const Row rows[] = {
      {L"img9", L"img10"}, {L"img10", L"img100"}, {L"a1", L"a01"},        {L"a01", L"a001"},
      {L"abc", L"abcd"},   {L"", L"a"},           {L"x0", L"x00"},        {L"Shot2", L"shot10"},
      {L"a", L"B"},        {L"v1.9", L"v1.10"},   {L"\uFF11", L"\uFF12"},  // full-width digits compare as characters
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(NaturalTextLess(row.first, row.second)) << std::wstring(row.first);
    EXPECT_FALSE(NaturalTextLess(row.second, row.first)) << std::wstring(row.second);
  }
}

TEST(NaturalOrder, CaseOnlyDifferencesAreEquivalentAndKeepTheirOrder) {
  EXPECT_FALSE(NaturalTextLess(L"Photo", L"photo"));
  EXPECT_FALSE(NaturalTextLess(L"photo", L"Photo"));
  EXPECT_FALSE(NaturalTextLess(L"", L""));
  std::vector<std::wstring> names = {L"photo", L"img10", L"Photo", L"img9", L"PHOTO"};
  std::stable_sort(names.begin(), names.end(), NaturalTextLess);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"img9", L"img10", L"photo", L"Photo", L"PHOTO"}));
}

TEST(NaturalOrder, LongDigitRunsNeverOverflow) {
  const std::wstring big(400, L'9');
  EXPECT_TRUE(NaturalTextLess(L"n" + big, L"n1" + big));
  EXPECT_FALSE(NaturalTextLess(L"n1" + big, L"n" + big));
}

}  // namespace
}  // namespace zk
