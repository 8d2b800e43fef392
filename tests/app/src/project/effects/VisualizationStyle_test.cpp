#include "project/effects/VisualizationStyle.h"

#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

// Styles 53..70 borrow the colours of the backdrop with the same name.
TEST(VisualizationStyleTuning, LateStylesTakeTheirBackdropTwinsGradient) {
  const struct {
    VisualizationStyle style;
    EffectType twin;
  } kCases[] = {{VisualizationStyle::PastelTerraces, EffectType::BackdropPastelTerraces},
                {static_cast<VisualizationStyle>(62), EffectType::BackdropRosewater},
                {VisualizationStyle::LunarInk, EffectType::BackdropLunarInk}};
  for (const auto& c : kCases) {
    Effect e = MakeEffect(EffectType::MusicVisualization, 1);
    ASSERT_TRUE(ApplyVisualizationStyleTuning(e, c.style));
    Gradient expected = MakeEffect(c.twin, 2).Find(L"Gradient")->gradient;
    GradientColorStop extra = expected.colorStops[1];
    extra.id = 6;
    extra.offset = zk::ConstantCurve(35.0);
    expected.colorStops.insert(expected.colorStops.begin() + 1, extra);
    EXPECT_EQ(e.Find(L"Color")->gradient, expected) << static_cast<int>(c.style);
    EXPECT_EQ(e.Evaluate(L"Speed", 0), 65.0);
    EXPECT_EQ(e.Evaluate(L"Glow", 0), 0.0);
  }
}

TEST(VisualizationStyleTuning, OtherStylesAndOtherEffectsAreLeftAlone) {
  Effect e = MakeEffect(EffectType::MusicVisualization, 1);
  const Effect fresh = e;
  EXPECT_FALSE(ApplyVisualizationStyleTuning(e, VisualizationStyle::Bars));
  EXPECT_FALSE(ApplyVisualizationStyleTuning(e, static_cast<VisualizationStyle>(71)));
  EXPECT_EQ(e.params, fresh.params);
  Effect backdrop = MakeEffect(EffectType::BackdropLunarInk, 1);
  EXPECT_FALSE(ApplyVisualizationStyleTuning(backdrop, VisualizationStyle::LunarInk));
}

}  // namespace
}  // namespace mt::project
