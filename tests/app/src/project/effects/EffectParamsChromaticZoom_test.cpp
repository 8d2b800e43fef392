#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(ChromaticZoomParams, NinePercentagesStartingNeutral) {
  ExpectRows(MakeEffect(EffectType::ChromaticZoom, 3).params,
             {
                 {L"Amount", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Fringe", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Center X", kNumber, 50, 0, 100, 0.4, L"%"},
                 {L"Center Y", kNumber, 50, 0, 100, 0.4, L"%"},
                 {L"Power", kNumber, 50, 0, 100, 0.4, L"%"},
                 {L"Softness", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Grain", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Vibrance", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Mix", kNumber, 100, 0, 100, 0.4, L"%"},
             },
             "chromaticZoom");
}

TEST(ChromaticZoomParams, AmountStartsAtZeroUnlikeThePostProcessingTypes) {
  EXPECT_EQ(MakeEffect(EffectType::ChromaticZoom, 1).Evaluate(L"Amount", 0), 0.0);
  EXPECT_EQ(MakeEffect(EffectType::ChromaticAberration, 1).Evaluate(L"Amount", 0), 100.0);
}

TEST(ChromaticZoomParams, OtherTypesAppendNothing) {
  for (EffectType type : {EffectType::ChromaticAberration, EffectType::AnalogFinish,
                          EffectType::PictureTube}) {
    std::vector<EffectParam> out;
    AppendChromaticZoomParams(type, out);
    EXPECT_TRUE(out.empty()) << static_cast<int>(type);
  }
}

}  // namespace
}  // namespace mt::project
