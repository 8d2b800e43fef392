#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/EffectParamBuilders.h"
#include "project/effects/FilmParams.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(AnalogFinishParams, TheWholeListFieldByField) {
  ExpectRows(
      MakeEffect(EffectType::AnalogFinish, 9).params,
      {
          {L"Process", kChoice, 0, 0, 2, 1, L"", kNoFlags,
           {L"Soft Color", L"Vivid Color", L"Monochrome"}},
          {L"Response", kChoice, 3, 0, 3, 1, L"", kNoFlags,
           {L"Daylight Soft", L"Warm Interior", L"Daylight Rich", L"Low Light"}},
          {L"Tone", kChoice, 0, 0, 5, 1, L"", kNoFlags,
           {L"Balanced", L"Amber", L"Blue Shadow", L"Washed", L"Muted Chrome", L"Color Shift"}},
          {L"Input Encoding", kChoice, 0, 0, 6, 1, L"", kNoFlags,
           {L"Project Managed", L"Rec.709", L"sRGB", L"ARRI LogC3 / Wide Gamut 3",
            L"ARRI LogC4 / Wide Gamut 4", L"Sony S-Log3 / S-Gamut3.Cine", L"Linear Rec.709"}},
          {L"Exposure", kNumber, 0, -6, 6, 0.01},
          {L"Warmth", kNumber, 0, -100, 100, 0.5},
          {L"Tint", kNumber, 0, -100, 100, 0.5},
          {L"Contrast", kNumber, 1, 0, 2, 0.01},
          {L"Saturation", kNumber, 1, 0, 2, 0.01},
          {L"Lift", kNumber, 0, -0.25, 0.25, 0.002},
          {L"Gamma", kNumber, 1, 0.25, 2, 0.01},
          {L"Output Brightness", kNumber, 1, 0, 2, 0.01},
          {L"Texture", kChoice, 1, 0, 3, 1, L"", kNoFlags, {L"Off", L"Fine", L"Medium", L"Coarse"}},
          {L"Grain", kNumber, 1, 0, 3, 0.01},
          {L"Halation", kNumber, 1, 0, 1, 0.01},
          {L"Halation Radius", kNumber, 1, 0, 2, 0.01},
          {L"Grain Color", kNumber, 1, 0, 2, 0.01},
          {L"Grain Softness", kNumber, 0, -1, 1, 0.01},
          {L"Grain Roughness", kNumber, 0, -1, 1, 0.01},
          {L"Flicker", kNumber, 0, 0, 1, 0.01},
          {L"Dust", kNumber, 0, 0, 1, 0.01},
          {L"Gate Weave", kNumber, 0, 0, 1, 0.01},
          {L"Texture Seed", kNumber, 0, 0, 65535, 1},
          {L"Mix", kNumber, 100, 0, 100, 0.5, L"%"},
      },
      "analogFinish");
}

// Other areas read the table directly (slots, sections, clamping), so it must
// agree with the list the effect carries.
TEST(AnalogFinishParams, FilmTableMatchesTheListRowForRow) {
  const Effect e = MakeEffect(EffectType::AnalogFinish, 1);
  ASSERT_EQ(e.params.size(), static_cast<std::size_t>(kFilmParamCount));
  for (int i = 0; i < kFilmParamCount; ++i) {
    const FilmParamSpec& spec = kFilmParams[i];
    const EffectParam& p = e.params[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(p.name, spec.name);
    EXPECT_EQ(p.defaultValue, spec.defaultValue);
    EXPECT_EQ(p.minimum, spec.minimum);
    EXPECT_EQ(p.maximum, spec.maximum);
    EXPECT_EQ(p.step, spec.step);
    EXPECT_EQ(spec.id, i < 23 ? i : 94);
    const int group = i <= 3 ? 0 : i <= 11 ? 1 : i <= 22 ? 2 : 3;
    EXPECT_EQ(spec.group, group);
  }
}

TEST(AnalogFinishParams, OtherTypesAppendNothing) {
  for (EffectType type : {EffectType::Look, EffectType::OldFilm, EffectType::ChromaticZoom}) {
    std::vector<EffectParam> out;
    AppendAnalogFinishParams(type, out);
    EXPECT_TRUE(out.empty()) << static_cast<int>(type);
  }
}

}  // namespace
}  // namespace mt::project
