// Which music visualization rows apply under which style: the styles past 58
// share one mask bit. The rows themselves are checked against the fixture
// (EffectParamsFixture_test).
#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

// Styles 59..70 share bit 63, so a row meant for them must apply to each one.
TEST(VisualizationParams, StyleDecidesWhichRowsApply) {
  Effect e = MakeEffect(EffectType::MusicVisualization, 1);
  const struct {
    double style;
    const wchar_t* name;
    bool applies;
  } kCases[] = {
      {0, L"Round Caps", true}, {1, L"Round Caps", false},   {32, L"Shape", true},     {31, L"Shape", false},
      {31, L"Glow", true},      {33, L"Glow", false},        {59, L"Smoothing", true}, {70, L"High Frequency", true},
      {42, L"Bands", false},    {65, L"Color Along", false}, {65, L"Offset", true},    {2, L"Smoothing", false},
  };
  for (const auto& c : kCases) {
    e.Find(L"Style")->value.constant = c.style;
    EXPECT_EQ(EffectParamApplies(e, *e.Find(c.name), 0), c.applies)
        << "style " << c.style << " " << static_cast<int>(c.applies);
  }
}

}  // namespace
}  // namespace mt::project
