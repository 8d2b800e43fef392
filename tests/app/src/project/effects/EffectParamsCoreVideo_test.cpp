// Which rows of the everyday video effects apply under which choice. The rows
// themselves are checked against the fixture (EffectParamsFixture_test).
#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

TEST(CoreVideoParams, CutoutFillControlsTheFillColour) {
  Effect e = MakeEffect(EffectType::Cutout, 1);
  // "View" comes first but "Fill" is the controlling choice.
  EXPECT_EQ(ControllingChoice(e.params), e.Find(L"Fill"));
  EXPECT_FALSE(EffectParamApplies(e, *e.Find(L"Fill Color"), 0));
  e.Find(L"View")->value.constant = 1;
  EXPECT_FALSE(EffectParamApplies(e, *e.Find(L"Fill Color"), 0));
  e.Find(L"Fill")->value.constant = 1;
  EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Fill Color"), 0));
}

TEST(CoreVideoParams, ApertureShapeSwitchesBetweenAspectAndCenter) {
  Effect e = MakeEffect(EffectType::Aperture, 1);
  const struct {
    double shape;
    bool aspect;
    bool center;
  } kCases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, true}};
  for (const auto& c : kCases) {
    e.Find(L"Shape")->value.constant = c.shape;
    EXPECT_EQ(EffectParamApplies(e, *e.Find(L"Aspect"), 0), c.aspect) << c.shape;
    EXPECT_EQ(EffectParamApplies(e, *e.Find(L"Center"), 0), c.center) << c.shape;
    EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Amount"), 0)) << c.shape;
  }
}

}  // namespace
}  // namespace mt::project
