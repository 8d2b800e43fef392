// Which Light Leak rows apply under which shape. The rows themselves are
// checked against the fixture (EffectParamsFixture_test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

TEST(OverlayParams, LightLeakShapeChoosesItsRows) {
  Effect e = MakeEffect(EffectType::LightLeak, 1);
  const std::vector<std::wstring> kBand = {L"Position", L"Width"};
  const std::vector<std::wstring> kRays = {L"Origin X", L"Origin Y", L"Spread", L"Length", L"Ray Density", L"Seed"};
  const struct {
    double shape;
    std::vector<std::wstring> masked;  // the masked rows that apply
  } kCases[] = {
      {0, kBand},
      {1, {L"Width", L"Seed"}},
      {2, {L"Origin X", L"Origin Y", L"Spread", L"Length", L"Seed"}},
      {3, kRays},
  };
  for (const auto& c : kCases) {
    e.Find(L"Shape")->value.constant = c.shape;
    std::vector<std::wstring> applying;
    for (const EffectParam& p : e.params) {
      if (p.Descriptor().appliesToChoiceMask != 0 && EffectParamApplies(e, p, 0)) applying.push_back(p.Name());
    }
    EXPECT_EQ(applying, c.masked) << "shape " << c.shape;
    EXPECT_TRUE(EffectParamApplies(e, *e.Find(L"Softness"), 0));
  }
}

}  // namespace
}  // namespace mt::project
