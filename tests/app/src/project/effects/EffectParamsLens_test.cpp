#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

ExpectedRow P(const wchar_t* name, double defaultValue) {
  return {name, kNumber, defaultValue, 0, 100, 0.4, L"%"};
}

TEST(LensEffectParams, RowCountsOfEveryType) {
  const struct {
    EffectType type;
    std::size_t count;
  } kCounts[] = {{EffectType::LensAnamorphic, 6}, {EffectType::LensSwirl, 6},
                 {EffectType::LensMist, 6},       {EffectType::LensOldGlass, 6},
                 {EffectType::LensTiltShift, 6},  {EffectType::SwirlBokeh, 11}};
  for (const auto& c : kCounts) {
    EXPECT_EQ(MakeEffect(c.type, 1).params.size(), c.count) << EffectTypeKey(c.type);
  }
}

// The three rows that leave the family's percent shape are the ones most easily mistyped.
TEST(LensEffectParams, LensFamilyListsWithTheirThreeOddRows) {
  const ExpectedRow kMix = P(L"Mix", 100);
  const struct {
    EffectType type;
    std::vector<ExpectedRow> rows;
  } kLists[] = {
      {EffectType::LensAnamorphic,
       {P(L"Amount", 70),
        P(L"Length", 50),
        P(L"Threshold", 60),
        {L"Tint", kNumber, 205, 0, 360, 0.5, L"deg", kHue},
        P(L"Softness", 40),
        kMix}},
      {EffectType::LensSwirl,
       {P(L"Amount", 70), P(L"Swirl", 55), P(L"Clear Center", 35), P(L"Vignette", 40),
        P(L"Softness", 30), kMix}},
      {EffectType::LensMist,
       {P(L"Amount", 60), P(L"Size", 50), P(L"Threshold", 55), P(L"Lift", 30), P(L"Warmth", 20),
        kMix}},
      {EffectType::LensOldGlass,
       {P(L"Amount", 70),
        {L"Distortion", kNumber, 30, -100, 100, 0.4, L"%"},
        P(L"Fringe", 45),
        P(L"Corner Softness", 50),
        P(L"Vignette", 45),
        kMix}},
      {EffectType::LensTiltShift,
       {P(L"Amount", 60),
        P(L"Position", 50),
        P(L"Focus Width", 30),
        {L"Angle", kNumber, 0, 0, 360, 0.5, L"deg"},
        P(L"Falloff", 50),
        kMix}},
  };
  for (const auto& list : kLists) {
    ExpectRows(MakeEffect(list.type, 1).params, list.rows, std::string(EffectTypeKey(list.type)));
  }
}

TEST(LensEffectParams, SwirlBokehStartsAtRest) {
  ExpectRows(MakeEffect(EffectType::SwirlBokeh, 1).params,
             {
                 P(L"Size", 0),
                 P(L"Swirl", 0),
                 P(L"Threshold", 60),
                 {L"Shape",
                  kChoice,
                  0,
                  0,
                  5,
                  1,
                  L"",
                  kNoFlags,
                  {L"Circle", L"Square", L"Pentagon", L"Hexagon", L"Heptagon", L"Octagon"}},
                 {L"Rotation", kNumber, 0, 0, 360, 0.5, L"deg"},
                 {L"Direction", kNumber, 0, -100, 100, 0.4, L"%"},
                 P(L"Edge", 0),
                 P(L"Cat Eye", 0),
                 P(L"Rings", 0),
                 P(L"Fringe", 0),
                 P(L"Mix", 100),
             },
             "swirlBokeh");
}

}  // namespace
}  // namespace mt::project
