#include "project/effects/VisualizationStyle.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <string_view>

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

TEST(VisualizationStyleTexts, TablesAndTheirFallback) {
  const auto style = [](int v) { return static_cast<VisualizationStyle>(v); };
  EXPECT_STREQ(VisualizationStyleName(style(70)), L"Lunar Ink");
  EXPECT_STREQ(VisualizationStyleSlug(style(16)), "grid_horizon");
  EXPECT_STREQ(VisualizationStyleDescription(style(16)),
               "Grid Horizon backdrop with music-driven color, intensity and motion.");
  EXPECT_STREQ(VisualizationStyleDescription(style(32)),
               "A soft spectrum along one edge of the frame, anchored to a corner and fading along the edge.");
  for (int outside : {71, 1000, -1}) {
    EXPECT_STREQ(VisualizationStyleName(style(outside)), L"Bars") << outside;
    EXPECT_STREQ(VisualizationStyleSlug(style(outside)), "bars");
    EXPECT_STREQ(VisualizationStyleDescription(style(outside)), VisualizationStyleDescription(style(0)));
  }
  // Every slug is its name in lower case with underscores, and reads back.
  for (int v = 0; v <= kLastVisualizationStyle; ++v) {
    std::string expected;
    for (const wchar_t* c = VisualizationStyleName(style(v)); *c != 0; ++c) {
      expected += *c == L' ' ? '_' : static_cast<char>(std::towlower(*c));
    }
    EXPECT_EQ(VisualizationStyleSlug(style(v)), expected);
    VisualizationStyle read = style(99);
    ASSERT_TRUE(ReadVisualizationStyleSlug(expected, &read));
    EXPECT_EQ(read, style(v));
  }
}

TEST(ReadVisualizationStyleSlug, ExactBytesOnly) {
  VisualizationStyle read = VisualizationStyle::Edge;
  ASSERT_TRUE(ReadVisualizationStyleSlug("lunar_ink", &read));
  EXPECT_EQ(read, VisualizationStyle::LunarInk);
  ASSERT_TRUE(ReadVisualizationStyleSlug("bars", &read));
  EXPECT_EQ(read, VisualizationStyle::Bars);
  read = VisualizationStyle::Edge;
  for (const char* text : {"Lunar_ink", "lunar ink", "lunar_ink ", "Lunar Ink", "", "bar"}) {
    EXPECT_FALSE(ReadVisualizationStyleSlug(text, &read)) << text;
    EXPECT_EQ(read, VisualizationStyle::Edge);
  }
  EXPECT_FALSE(ReadVisualizationStyleSlug(std::string_view("bars\0", 5), &read)) << "an embedded NUL is a byte";
  EXPECT_FALSE(ReadVisualizationStyleSlug("bars", nullptr));
}

TEST(EdgeVisualizationGradient, RecoloursTheDefaultGradient) {
  const Gradient edge = EdgeVisualizationGradient();
  const Gradient base = DefaultVisualizationGradient();
  ASSERT_EQ(edge.colorStops.size(), 4u);
  EXPECT_EQ(GradientStopIds(edge), GradientStopIds(base));
  EXPECT_EQ(edge.colorStops[1].offset, zk::ConstantCurve(45));
  EXPECT_EQ(edge.colorStops[1].green, zk::ConstantCurve(0.52));
  EXPECT_EQ(edge.colorStops[3].blue, zk::ConstantCurve(0.98));
  EXPECT_EQ(edge.opacityStops[1].alpha, zk::ConstantCurve(35));
  EXPECT_EQ(MakeEffect(EffectType::MusicVisualization, 1).Find(L"Color")->gradient, base);
}

}  // namespace
}  // namespace mt::project
