#include "framework/look/LookParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace zk::look {
namespace {

TEST(LookParams, SlotsFollowTheRowLayout) {
  std::set<std::wstring> names;
  std::set<int> slots;
  for (std::size_t row = 0; row < kLookParams.size(); ++row) {
    const LookParam& p = kLookParams[row];
    EXPECT_TRUE(names.insert(p.name).second) << row;
    EXPECT_TRUE(slots.insert(p.slot).second) << row;
    int expected = 0;
    if (row <= 87) {
      expected = static_cast<int>(row);
    } else if (row <= 115) {
      expected = static_cast<int>(row) + 8;
    } else if (row == 116) {
      expected = 91;
    } else {
      expected = static_cast<int>(row) + 7;
    }
    EXPECT_EQ(p.slot, expected) << row;
    EXPECT_GE(p.defaultValue, p.minimum) << row;
    EXPECT_LE(p.defaultValue, p.maximum) << row;
  }
  for (int free : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(slots.count(free), 0u) << free;
}

TEST(LookParams, SectionSwitchesAreTheBooleanRows) {
  int switches = 0;
  for (const LookSection& section : kLookSections) {
    if (section.enableRow < 0) continue;
    const LookParam& p = kLookParams[static_cast<std::size_t>(section.enableRow)];
    EXPECT_TRUE(p.boolean) << section.title;
    EXPECT_EQ(p.defaultValue, 1.0);
    EXPECT_EQ(p.minimum, 0.0);
    EXPECT_EQ(p.maximum, 1.0);
    EXPECT_EQ(p.step, 0.01);
    EXPECT_EQ(&kLookSections[static_cast<std::size_t>(p.section)], &section);
    ++switches;
  }
  EXPECT_EQ(switches, 15);
  int booleans = 0;
  int hues = 0;
  for (const LookParam& p : kLookParams) {
    booleans += p.boolean ? 1 : 0;
    hues += p.hue ? 1 : 0;
  }
  EXPECT_EQ(booleans, 15);
  EXPECT_EQ(hues, 8);
  EXPECT_EQ(std::wstring(kLookSections[15].title), L"Output");
  EXPECT_EQ(kLookSections[15].enableRow, -1);
}

TEST(LookParams, DefaultsHoldEachRowsIdentity) {
  const LookPayload d = LookPayload::Defaults();
  for (int slot : {4, 69, 75}) EXPECT_EQ(d[slot], 100.0f) << slot;
  EXPECT_EQ(d[8], 43.5f);
  for (int slot : {15, 18, 27, 33}) EXPECT_EQ(d[slot], 210.0f) << slot;
  for (const LookSection& s : kLookSections) {
    if (s.enableRow < 0) continue;
    EXPECT_EQ(d[kLookParams[static_cast<std::size_t>(s.enableRow)].slot], 1.0f);
  }
  EXPECT_EQ(d[116], 1.0f);  // Streak Arms
  for (int slot : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(d[slot], 0.0f) << slot;
  EXPECT_EQ(d[LK_EXPOSURE], 0.0f);
}

TEST(LookParams, FindIsExact) {
  EXPECT_EQ(FindLookParam(L""), nullptr);
  EXPECT_EQ(FindLookParam(L"exposure"), nullptr);
  EXPECT_EQ(FindLookParam(L"Exposure "), nullptr);
  const LookParam* focus = FindLookParam(L"Focus");
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus - kLookParams.data(), 109);
  EXPECT_EQ(focus->slot, 117);
  EXPECT_EQ(FindLookParam(L"Print Grain")->slot, LK_PRINT_GRAIN);
}

TEST(LookParams, ClampKeepsValuesInRangeAndNonFiniteAtTheDefault) {
  const LookParam& exposure = *FindLookParam(L"Exposure");
  const LookParam& saturation = *FindLookParam(L"Saturation");
  struct Case {
    const LookParam* row;
    double value;
    double expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {&exposure, 7, 5},
      {&exposure, -7, -5},
      {&exposure, 2.5, 2.5},
      {&exposure, std::nan(""), 0},
      {&saturation, std::nan(""), 100},
      {&saturation, inf, 100},
      {&saturation, -inf, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(ClampLookValue(*c.row, c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace zk::look
