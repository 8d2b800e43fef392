// Which Denoise rows apply under which mode. The rows themselves are checked
// against the fixture (EffectParamsFixture_test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

TEST(AudioEffectParams, DenoiseRowsFollowTheMode) {
  Effect e = MakeEffect(EffectType::Denoise, 1);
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
      if (p.Descriptor().appliesToChoiceMask != 0 && EffectParamApplies(e, p, 0)) applying.push_back(p.Name());
    }
    EXPECT_EQ(applying, m.modeRows) << "mode " << m.mode;
    EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Output Mix"), 0));
  }
}

}  // namespace
}  // namespace mt::project
