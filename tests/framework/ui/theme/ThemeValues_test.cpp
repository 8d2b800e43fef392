#include "framework/ui/theme/ThemeValues.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

// Colour text as the theme tables write it: "#RRGGBB", "#RRGGBB a0.65" (alpha
// given as a decimal), "(r, g, b, a)" with decimal channels, or "transparent".
Color ParseTableColor(const std::string& text) {
  if (text == "transparent") return Color{0, 0, 0, 0};
  if (text.front() == '(') {
    Color c;
    EXPECT_EQ(std::sscanf(text.c_str(), "(%f, %f, %f, %f)", &c.r, &c.g, &c.b, &c.a), 4) << text;
    return c;
  }
  Color c;
  const std::wstring hex(text.begin(), text.begin() + 7);
  EXPECT_TRUE(ColorFromHex(hex, c)) << text;
  if (text.size() > 7) c.a = std::strtof(text.c_str() + 9, nullptr);  // "#RRGGBB a<alpha>"
  return c;
}

struct ColorRow {
  const char* field;
  Color Theme::*member;
  const char* dark;
  const char* light;
  const char* zen;
};

// A sample of every kind of colour row: plain, alpha, decimal, transparent, and
// rows where light or zen differ from dark and where they keep it.
const ColorRow kColorRows[] = {
    {"windowBackground", &Theme::windowBackground, "#0E1013", "#E8ECF0", "#0D0F12"},
    {"surfaceRaised", &Theme::surfaceRaised, "#1A1E24", "#F8FAFB", "#20252B"},
    {"controlHover", &Theme::controlHover, "#26303A", "#EEE68E", "#E8EBED"},
    {"controlFace", &Theme::controlFace, "#000000 a0", "#000000 a0", "#2A3038"},
    {"viewerBackground", &Theme::viewerBackground, "#090B0E", "#FCFDFD", "#0C0F12"},
    {"focusRing", &Theme::focusRing, "#F2EC3A", "#615C00", "#E8EBED"},
    {"borderStrong", &Theme::borderStrong, "#788C98", "#BCC7CF", "#4A535C"},
    {"accent", &Theme::accent, "#F2EC3A", "#615C00", "#F2EC3A"},
    {"accentMuted", &Theme::accentMuted, "#3D3B14", "#F2EC3A", "#3D3B14"},
    {"textPrimary", &Theme::textPrimary, "#E6EEF2", "#25313A", "#E8EBED"},
    {"textOnAccent", &Theme::textOnAccent, "#07080A", "#FFFFFF", "#07080A"},
    {"textStrong", &Theme::textStrong, "#E6EEF2", "#25313A", "#07080A"},
    {"textDisabled", &Theme::textDisabled, "#788C98", "#536671", "#7C858E"},
    {"iconMuted", &Theme::iconMuted, "#33424E", "#9CAAB4", "#4A535C"},
    {"success", &Theme::success, "#3CE57F", "#096D48", "#3CE57F"},
    {"danger", &Theme::danger, "#FF4B3E", "#B42334", "#FF4B3E"},
    {"waveformSecondary", &Theme::waveformSecondary, "#3D7FD9", "#3D7FD9", "#3D7FD9"},
    {"markerPinkPale", &Theme::markerPinkPale, "#FFD9F2", "#FFD9F2", "#FFD9F2"},
    {"shadow", &Theme::shadow, "#000000 a0.65", "#000000 a0.65", "#000000 a0.65"},
    {"scrollThumb", &Theme::scrollThumb, "#33424E", "#7A8A96", "#4A535C"},
    {"codeSyntax1", &Theme::codeSyntax1, "#6FD3E6", "#006C80", "#E9EEF5"},
    {"codeSyntax8", &Theme::codeSyntax8, "#D79BC0", "#7A325D", "#4CC3E6"},
    {"codeSyntax10", &Theme::codeSyntax10, "#B6C6D0", "#25343C", "#E8EBED"},
    {"codeLineHighlight", &Theme::codeLineHighlight, "#FFFFFF a0.045", "#E9F1F4", "#171B20"},
    {"codeSelection", &Theme::codeSelection, "(0.13, 0.55, 0.63, 0.45)", "#B4DFE7", "#2E343A"},
    {"codeSelectionInactive", &Theme::codeSelectionInactive, "(0.13, 0.55, 0.63, 0.22)", "#D6E9ED", "#20252B"},
    {"codeFindCurrent", &Theme::codeFindCurrent, "(1, 0.69, 0.13, 0.62)", "#F1DDAA", "(1, 0.69, 0.13, 0.62)"},
    {"codeBracketMatch", &Theme::codeBracketMatch, "(0.24, 0.86, 0.59, 0.16)", "#DCECE3", "(0.24, 0.86, 0.59, 0.16)"},
    {"textAlternate", &Theme::textAlternate, "#E6EEF2", "#425563", "#A3ABB3"},
    {"scrim", &Theme::scrim, "#000000 a0.68", "(0.1, 0.13, 0.16, 0.38)", "(0.027, 0.031, 0.039, 0.74)"},
    {"scrimLight", &Theme::scrimLight, "#000000 a0.35", "(0.1, 0.13, 0.16, 0.18)", "#000000 a0.35"},
    {"pictureBackgroundAlternate", &Theme::pictureBackgroundAlternate, "#000000", "#000000", "#000000"},
    {"scopeBackground", &Theme::scopeBackground, "#0B0C0E", "#000000", "#0B0C0E"},
    {"guideOverlay", &Theme::guideOverlay, "#FFFFFF a0.4", "#FFFFFF a0.4", "#FFFFFF a0.4"},
    {"trackLaneAlternate", &Theme::trackLaneAlternate, "#0F1418", "#ECEEF1", "#0D0F12"},
    {"clipBody0", &Theme::clipBody0, "#2C4A63", "#2C6A8A", "#2C4A63"},
    {"clipBody4", &Theme::clipBody4, "#634A2C", "#8A6A2C", "#634A2C"},
    {"gesturePreview", &Theme::gesturePreview, "#E0E8EE", "#EEE68E", "#F2EC3A"},
    {"timelineAccent", &Theme::timelineAccent, "#F2EC3A", "#615C00", "#4A535C"},
    {"surfaceDarkest", &Theme::surfaceDarkest, "#08090B", "#F0F3F5", "#07080A"},
    {"overlayPressed", &Theme::overlayPressed, "#FFFFFF a0.14", "#000000 a0.22", "#FFFFFF a0.14"},
    {"marqueeShadow", &Theme::marqueeShadow, "#000000 a0.75", "#FFFFFF a0.85", "#000000 a0.75"},
    {"neutralDark", &Theme::neutralDark, "#4B4E54", "#C7C9CD", "#4B4E54"},
    {"playingTabTitleDim", &Theme::playingTabTitleDim, "#3AAED3", "#0A5670", "#3AAED3"},
    {"accentForeground", &Theme::accentForeground, "#F2EC3A", "#615C00", "#F2EC3A"},
    {"dangerTranslucent", &Theme::dangerTranslucent, "#FF4B3E a0.42", "#B42334 a0.42", "#FF4B3E a0.42"},
    {"successTranslucent", &Theme::successTranslucent, "#3CE57F a0.42", "#096D48 a0.42", "#3CE57F a0.42"},
    // Group 4
    {"extraColor1", &Theme::extraColor1, "#000000", "#000000", "#000000"},
    {"extraColor8", &Theme::extraColor8, "#000000", "#000000", "#000000"},
    // Group 7
    {"viewerSurround", &Theme::viewerSurround, "#16191E", "#F0F3F5", "#07080A"},
    {"dockPage", &Theme::dockPage, "transparent", "transparent", "#07080A"},
    {"dockPageEdge", &Theme::dockPageEdge, "transparent", "transparent", "transparent"},
};

struct MetricRow {
  const char* field;
  float Theme::*member;
  float dark, light, zen;
};

const MetricRow kMetricRows[] = {
    // Group 3
    {"fontSizeBody", &Theme::fontSizeBody, 13, 13, 13},
    {"fontSizeMono", &Theme::fontSizeMono, 12, 12, 12},
    {"strokeWidth", &Theme::strokeWidth, 1.5f, 1.5f, 1.5f},
    {"spaceXXS", &Theme::spaceXXS, 2, 2, 2},
    {"controlInsetX", &Theme::controlInsetX, 16, 16, 16},
    {"controlHeight", &Theme::controlHeight, 24, 24, 24},
    {"scrollBarRadius", &Theme::scrollBarRadius, 0, 0, 0},
    {"dialogMetric", &Theme::dialogMetric, 46, 46, 46},
    {"radiusSmall", &Theme::radiusSmall, 4, 4, 0},
    {"radiusMedium", &Theme::radiusMedium, 6, 7, 0},
    {"radiusLarge", &Theme::radiusLarge, 10, 10, 0},
    {"barHeight", &Theme::barHeight, 44, 44, 44},
    {"layoutMetric0", &Theme::layoutMetric0, 140, 140, 140},
    {"dockSplitBar", &Theme::dockSplitBar, 5, 5, 5},
    {"dockGap", &Theme::dockGap, 0, 0, 8},
    {"dockCornerRadius", &Theme::dockCornerRadius, 0, 0, 0},
    // Group 5
    {"buttonMinWidth", &Theme::buttonMinWidth, 30, 30, 30},
    {"layoutRatio", &Theme::layoutRatio, 0.46f, 0.46f, 0.46f},
    {"playheadHandleSize", &Theme::playheadHandleSize, 10, 10, 10},
    {"trackHeaderWidth", &Theme::trackHeaderWidth, 168, 168, 168},
    {"layoutMetric8", &Theme::layoutMetric8, 3, 3, 3},
    {"extraOpacity", &Theme::extraOpacity, 0.26f, 0.26f, 0.26f},
    {"dimmedPictureOpacity", &Theme::dimmedPictureOpacity, 0.35f, 0.35f, 0.35f},
    {"disabledOpacity", &Theme::disabledOpacity, 0.72f, 0.72f, 0.72f},
    {"motionShortMs", &Theme::motionShortMs, 90, 90, 90},
    {"motionLongMs", &Theme::motionLongMs, 340, 340, 340},
    {"extraMetric1", &Theme::extraMetric1, 240, 240, 240},
    {"extraMetric5", &Theme::extraMetric5, 3, 3, 3},
    {"surfaceLightStrength", &Theme::surfaceLightStrength, 1, 0.68f, 0},
};

TEST(ThemeValues, ColoursOfEveryGroupMatchTheTable) {
  const Theme themes[3] = {DarkThemeValues(), LightThemeValues(), ZenThemeValues()};
  for (const ColorRow& row : kColorRows) {
    const char* expected[3] = {row.dark, row.light, row.zen};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(themes[i].*row.member, ParseTableColor(expected[i])) << row.field << " in theme " << i;
    }
  }
}

TEST(ThemeValues, MetricsFontsFlagsAndMaterialMatchTheTable) {
  const Theme themes[3] = {DarkThemeValues(), LightThemeValues(), ZenThemeValues()};
  for (const MetricRow& row : kMetricRows) {
    const float expected[3] = {row.dark, row.light, row.zen};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(themes[i].*row.member, expected[i]) << row.field << " in theme " << i;
  }
  const SurfaceMaterial materials[3] = {SurfaceMaterial::Satin, SurfaceMaterial::Matte, SurfaceMaterial::Flat};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(themes[i].uiFontFamily, L"Inter");
    EXPECT_EQ(themes[i].monoFontFamily, L"JetBrains Mono");
    EXPECT_FALSE(themes[i].extraFlag);
    EXPECT_FALSE(themes[i].dockTabStripBare);
    EXPECT_EQ(themes[i].surfaceMaterial, materials[i]);
  }
}

// The record's layout is part of its contract: the groups hold 99 colours, two
// font views, 34 metrics, 8 colours and a flag, 24 floats, the material, then
// the dock fields, in this order.
TEST(ThemeValues, FieldCountsAndOrderOfTheGroups) {
  static_assert(std::is_standard_layout_v<Theme>);
  EXPECT_EQ(offsetof(Theme, windowBackground), 0u);
  EXPECT_EQ(offsetof(Theme, successTranslucent), 98 * sizeof(Color));
  EXPECT_EQ(offsetof(Theme, uiFontFamily), 99 * sizeof(Color));
  EXPECT_EQ(offsetof(Theme, monoFontFamily), offsetof(Theme, uiFontFamily) + sizeof(std::wstring_view));
  EXPECT_EQ(offsetof(Theme, fontSizeBody), offsetof(Theme, monoFontFamily) + sizeof(std::wstring_view));
  EXPECT_EQ(offsetof(Theme, dockCornerRadius), offsetof(Theme, fontSizeBody) + 33 * sizeof(float));
  EXPECT_EQ(offsetof(Theme, extraColor1), offsetof(Theme, fontSizeBody) + 34 * sizeof(float));
  EXPECT_EQ(offsetof(Theme, extraFlag), offsetof(Theme, extraColor1) + 8 * sizeof(Color));
  EXPECT_EQ(offsetof(Theme, surfaceLightStrength), offsetof(Theme, buttonMinWidth) + 23 * sizeof(float));
  EXPECT_EQ(offsetof(Theme, surfaceMaterial), offsetof(Theme, buttonMinWidth) + 24 * sizeof(float));
  EXPECT_LT(offsetof(Theme, surfaceMaterial), offsetof(Theme, viewerSurround));
  EXPECT_LT(offsetof(Theme, viewerSurround), offsetof(Theme, dockTabStripBare));
  EXPECT_LT(offsetof(Theme, dockTabStripBare), offsetof(Theme, dockPage));
  EXPECT_LT(offsetof(Theme, dockPage), offsetof(Theme, dockPageEdge));
}

TEST(ThemeValues, DefaultThemeIsDarkAndOnlyZenHasAFace) {
  EXPECT_EQ(Theme(), DarkThemeValues());
  EXPECT_FALSE(LightThemeValues() == DarkThemeValues());
  EXPECT_EQ(ControlFaceColor(DarkThemeValues()), DarkThemeValues().surface);
  EXPECT_EQ(ControlFaceColor(LightThemeValues()), LightThemeValues().surface);
  EXPECT_EQ(ControlFaceColor(ZenThemeValues()), ParseTableColor("#2A3038"));
  EXPECT_EQ(DockPageColor(DarkThemeValues()), DarkThemeValues().windowBackground);
  EXPECT_EQ(DockPageColor(ZenThemeValues()), ParseTableColor("#07080A"));
}

}  // namespace
}  // namespace zk::ui
