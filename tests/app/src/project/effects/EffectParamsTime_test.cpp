#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(TimeEffectParams, RowCountsOfEveryType) {
  const struct {
    EffectType type;
    std::size_t count;
  } kCounts[] = {{EffectType::SlowShutter, 4},
                 {EffectType::StepRate, 1},
                 {EffectType::FrameHold, 2},
                 {EffectType::Timecode, 7}};
  for (const auto& c : kCounts) {
    EXPECT_EQ(MakeEffect(c.type, 1).params.size(), c.count) << EffectTypeKey(c.type);
  }
}

TEST(TimeEffectParams, EveryListRowByRow) {
  const struct {
    EffectType type;
    std::vector<ExpectedRow> rows;
  } kLists[] = {
      {EffectType::SlowShutter,
       {
           {L"Shutter",
            kChoice,
            2,
            0,
            5,
            1,
            L"",
            kNoFlags,
            {L"1/30", L"1/15", L"1/8", L"1/4", L"1/2", L"1 s"}},
           {L"Hold", kChoice, 1, 0, 1, 1, L"", kNoFlags, {L"Roll", L"Hold"}},
           {L"Glow", kNumber, 20, 0, 100, 0.4, L"%"},
           {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
       }},
      {EffectType::StepRate, {{L"Rate", kNumber, 8, 1, 60, 0.1, L"fps"}}},
      {EffectType::FrameHold,
       {
           {L"Mode", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Hold Start", L"Hold End"}},
           {L"Holds", kNumber, 0, 0, 1, 1},
       }},
      {EffectType::Timecode,
       {
           {L"Field", kChoice, 0, 0, 2, 1, L"", kNoFlags, {L"Sequence", L"Clip", L"Media"}},
           {L"Format", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Timecode", L"Frames"}},
           {L"Position",
            kChoice,
            5,
            0,
            5,
            1,
            L"",
            kNoFlags,
            {L"Top Left", L"Top Center", L"Top Right", L"Bottom Left", L"Bottom Center",
             L"Bottom Right"}},
           {L"Size", kNumber, 6, 2, 20, 0.1, L"%"},
           {L"Opacity", kNumber, 100, 0, 100, 0.4, L"%"},
           {L"Background", kNumber, 1, 0, 1, 0.01, L"", kBoolean},
           {L"Offset", kNumber, 0, -100000, 100000, 1, L"f"},
       }},
  };
  for (const auto& list : kLists) {
    ExpectRows(MakeEffect(list.type, 1).params, list.rows, std::string(EffectTypeKey(list.type)));
  }
}

}  // namespace
}  // namespace mt::project
