#include <gtest/gtest.h>

#include "ExpectedParamRow.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

using namespace testing_rows;

TEST(AudioEffectParams, RowCountsOfEveryType) {
  const struct {
    EffectType type;
    std::size_t count;
  } kCounts[] = {{EffectType::Gain, 1},
                 {EffectType::HighPass, 2},
                 {EffectType::LowPass, 2},
                 {EffectType::Compressor, 5},
                 {EffectType::Denoise, 17}};
  for (const auto& c : kCounts) {
    const Effect e = MakeEffect(c.type, 1);
    EXPECT_EQ(e.params.size(), c.count) << EffectTypeKey(c.type);
    EXPECT_EQ(e.Find(L"Mix"), nullptr) << EffectTypeKey(c.type);
  }
}

TEST(AudioEffectParams, FiltersGainAndCompressor) {
  const struct {
    EffectType type;
    std::vector<ExpectedRow> rows;
  } kLists[] = {
      {EffectType::Gain, {{L"Gain", kNumber, 0, -60, 12, 0.15, L"dB"}}},
      {EffectType::HighPass,
       {{L"Cutoff", kNumber, 80, 20, 20000, 0.004, L"Hz", kLogarithmic},
        {L"Resonance", kNumber, 0.7, 0.1, 10, 0.01}}},
      {EffectType::LowPass,
       {{L"Cutoff", kNumber, 12000, 20, 20000, 0.004, L"Hz", kLogarithmic},
        {L"Resonance", kNumber, 0.7, 0.1, 10, 0.01}}},
      {EffectType::Compressor,
       {{L"Threshold", kNumber, -18, -60, 0, 0.2, L"dB"},
        {L"Ratio", kNumber, 4, 1, 20, 0.05, L":1"},
        {L"Attack", kNumber, 10, 0.1, 500, 0.5, L"ms"},
        {L"Release", kNumber, 100, 5, 2000, 2, L"ms"},
        {L"Makeup", kNumber, 0, 0, 24, 0.1, L"dB"}}},
  };
  for (const auto& list : kLists) {
    ExpectRows(MakeEffect(list.type, 1).params, list.rows, std::string(EffectTypeKey(list.type)));
  }
}

TEST(AudioEffectParams, DenoiseRowsFollowTheMode) {
  Effect e = MakeEffect(EffectType::Denoise, 1);
  ExpectRows(e.params,
             {
                 {L"Model", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Full Band", L"Light"}, {0}},
                 {L"Strength", kNumber, 100, 0, 200, 0.4, L"%"},
                 {L"Material", kChoice, 0, 0, 1, 1, L"", kNoFlags, {L"Voice", L"Music"}, {0}},
                 {L"Mode",
                  kChoice,
                  0,
                  0,
                  2,
                  1,
                  L"",
                  kControls,
                  {L"Reduce Noise", L"Isolate Voice", L"Enhance Voice"}},
                 {L"Reduction Limit", kNumber, 0, 0, 48, 0.15, L"dB"},
                 {L"Sensitivity", kNumber, 0, -12, 12, 0.1, L"dB"},
                 {L"Smoothing", kNumber, 0, 0, 100, 0.4, L"%"},
                 {L"Rumble Cut", kNumber, 0, 0, 400, 1, L"Hz"},
                 {L"Output Mix", kNumber, 100, 0, 100, 0.4, L"%"},
                 {L"Music Rejection", kNumber, 60, 0, 100, 0.4, L"%", kNoFlags, {}, {1}},
                 {L"Pause Ducking", kNumber, 50, 0, 100, 0.4, L"%", kNoFlags, {}, {1}},
                 {L"Center Focus", kNumber, 50, 0, 100, 0.4, L"%", kNoFlags, {}, {1}},
                 {L"Clarity", kNumber, 3, 0, 12, 0.05, L"dB", kNoFlags, {}, {2}},
                 {L"Warmth", kNumber, 1.5, -12, 12, 0.05, L"dB", kNoFlags, {}, {2}},
                 {L"Air", kNumber, 2, -12, 12, 0.05, L"dB", kNoFlags, {}, {2}},
                 {L"De-Ess", kNumber, 40, 0, 100, 0.4, L"%", kNoFlags, {}, {2}},
                 {L"Leveling", kNumber, 50, 0, 100, 0.4, L"%", kNoFlags, {}, {2}},
             },
             "denoise");
  // "Model" is the first Choice, yet "Mode" decides which rows apply.
  ASSERT_EQ(ControllingChoice(e.params), e.Find(L"Mode"));
  const struct {
    double mode;
    std::vector<std::wstring> modeRows;
  } kModes[] = {
      {0, {L"Model", L"Material"}},
      {1, {L"Music Rejection", L"Pause Ducking", L"Center Focus"}},
      {2, {L"Clarity", L"Warmth", L"Air", L"De-Ess", L"Leveling"}},
  };
  for (const auto& m : kModes) {
    e.Find(L"Mode")->value.constant = m.mode;
    std::vector<std::wstring> applying;
    for (const EffectParam& p : e.params) {
      if (p.appliesToChoiceMask != 0 && EffectParamApplies(e, p, 0)) applying.push_back(p.name);
    }
    EXPECT_EQ(applying, m.modeRows) << "mode " << m.mode;
    EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Output Mix"), 0));
  }
}

}  // namespace
}  // namespace mt::project
