// Analog TV's "System" is its controlling choice, yet no row depends on it. The
// rows themselves are checked against the fixture (EffectParamsFixture_test).
#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

TEST(AnalogEffectParams, AnalogTvRowsApplyUnderEverySystem) {
  Effect e = MakeEffect(EffectType::AnalogTv, 1);
  ASSERT_EQ(ControllingChoice(e.params), e.Find(L"System"));
  for (double system : {0.0, 1.0, 2.0}) {
    e.Find(L"System")->value.constant = system;
    for (const EffectParam& p : e.params) EXPECT_TRUE(EffectParamApplies(e, p, 0)) << system;
  }
}

}  // namespace
}  // namespace mt::project
