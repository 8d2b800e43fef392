#include "framework/ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/theme/ThemeValues.h"

namespace zk::ui {
namespace {

// The theme state is process-wide: every test starts from the dark theme at
// scale 1 with the built-in registry entries and no overrides.
class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    for (std::uint32_t id : observers_) RemoveThemeObserver(id);
    Reset();
  }
  static void Reset() {
    RegisterTheme({"dark", L"Dark", DarkThemeValues(), "default"});
    RegisterTheme({"light", L"Light", LightThemeValues(), "default"});
    RegisterTheme({"zen", L"Zen", ZenThemeValues(), "default"});
    SetApplicationFontFamilies(L"", L"");
    SetUiScale(1.0f);
    SetSystemAccessibilityState(false, true);
    SetBaseTheme(DarkThemeValues());
    SelectTheme("dark");
    SetSystemColorSchemeForTesting(std::nullopt);
  }
  // Counts notifications for the rest of the test.
  int* CountNotifications() {
    auto counter = std::make_shared<int>(0);
    observers_.push_back(AddThemeObserver([counter] { ++*counter; }));
    counters_.push_back(counter);
    return counter.get();
  }

 private:
  std::vector<std::uint32_t> observers_;
  std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(ThemeTest, BuiltInRegistry) {
  const auto& themes = RegisteredThemes();
  ASSERT_GE(themes.size(), 3u);
  EXPECT_EQ(themes[0].id, "dark");
  EXPECT_EQ(themes[0].displayName, L"Dark");
  EXPECT_EQ(themes[1].id, "light");
  EXPECT_EQ(themes[1].displayName, L"Light");
  EXPECT_EQ(themes[2].id, "zen");
  EXPECT_EQ(themes[2].displayName, L"Zen");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(themes[i].group, "default");
  EXPECT_EQ(themes[0].values, Theme());
  EXPECT_EQ(themes[2].values, ZenThemeValues());
}

TEST_F(ThemeTest, RegisterRefusesEmptyNamesAndReplacesByIdApplyingTheSelectedOne) {
  int* notified = CountNotifications();
  const std::size_t count = RegisteredThemes().size();
  EXPECT_FALSE(RegisterTheme({"", L"Nameless", Theme(), "user"}));
  EXPECT_FALSE(RegisterTheme({"blank-name", L"", Theme(), "user"}));
  EXPECT_EQ(RegisteredThemes().size(), count);
  EXPECT_EQ(*notified, 0);

  // A new theme is appended; not selected, so nothing is applied.
  Theme ocean;
  ocean.accent = Color{0, 0, 1, 1};
  EXPECT_TRUE(RegisterTheme({"ocean-test", L"Ocean", ocean, "user"}));
  EXPECT_EQ(RegisteredThemes().size(), count + 1);
  EXPECT_EQ(*notified, 0);

  // Replacing the selected dark theme applies it at once.
  Theme darker = DarkThemeValues();
  darker.windowBackground = Color{0, 0, 0, 1};
  const auto generation = ThemeGeneration();
  EXPECT_TRUE(RegisterTheme({"dark", L"Darker", darker, "user"}));
  EXPECT_EQ(RegisteredThemes().size(), count + 1);
  EXPECT_EQ(RegisteredThemes()[0].displayName, L"Darker");
  EXPECT_EQ(GetTheme().windowBackground, (Color{0, 0, 0, 1}));
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(ThemeGeneration(), generation + 1);

  // Replacing a theme that is not selected changes nothing on screen.
  EXPECT_TRUE(RegisterTheme({"ocean-test", L"Ocean 2", DarkThemeValues(), "user"}));
  EXPECT_EQ(*notified, 1);
}

TEST_F(ThemeTest, SelectTheme) {
  int* notified = CountNotifications();
  EXPECT_TRUE(SelectTheme("dark"));  // already selected
  EXPECT_EQ(*notified, 0);
  EXPECT_FALSE(SelectTheme("sepia"));
  EXPECT_EQ(SelectedThemeId(), "dark");

  EXPECT_TRUE(SelectTheme("zen"));
  EXPECT_EQ(SelectedThemeId(), "zen");
  EXPECT_EQ(GetTheme(), ZenThemeValues());
  EXPECT_EQ(BaseTheme(), ZenThemeValues());
  EXPECT_EQ(*notified, 1);

  Theme custom = LightThemeValues();
  custom.accent = Color{1, 0, 1, 1};
  SetBaseTheme(custom);
  EXPECT_EQ(SelectedThemeId(), "");
  EXPECT_EQ(GetTheme().accent, (Color{1, 0, 1, 1}));
  EXPECT_TRUE(SelectTheme("dark"));  // applies again: nothing is selected now
  EXPECT_EQ(GetTheme(), DarkThemeValues());
  EXPECT_EQ(*notified, 3);
}

TEST_F(ThemeTest, ObserversIdsRemovalAndReentrancy) {
  EXPECT_EQ(AddThemeObserver(nullptr), 0u);
  RemoveThemeObserver(0);
  RemoveThemeObserver(0xFFFFFFF0u);  // never handed out

  std::vector<int> calls;
  std::uint32_t second = 0;
  const std::uint32_t first = AddThemeObserver([&] {
    calls.push_back(1);
    RemoveThemeObserver(second);  // the current notification still calls it
  });
  second = AddThemeObserver([&] { calls.push_back(2); });
  EXPECT_GT(first, 0u);
  EXPECT_GT(second, first);

  SelectTheme("light");
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  SelectTheme("dark");
  EXPECT_EQ(calls, (std::vector<int>{1}));
  RemoveThemeObserver(first);
}

TEST_F(ThemeTest, UiScaleClampsAndScalesOnlySizes) {
  SetUiScale(3.0f);
  EXPECT_EQ(UiScale(), 2.0f);
  SetUiScale(0.5f);
  EXPECT_EQ(UiScale(), 0.75f);
  SetUiScale(std::nanf(""));
  EXPECT_EQ(UiScale(), 1.0f);

  SetUiScale(1.5f);
  EXPECT_EQ(GetTheme().controlHeight, 36.0f);
  EXPECT_EQ(BaseTheme().controlHeight, 24.0f);

  const struct {
    const char* field;
    float Theme::*member;
    bool scales;
  } rows[] = {
      {"fontSizeBody", &Theme::fontSizeBody, true},
      {"hairline", &Theme::hairline, true},
      {"radiusMedium", &Theme::radiusMedium, true},
      {"dockSplitBar", &Theme::dockSplitBar, true},
      {"dockCornerRadius", &Theme::dockCornerRadius, true},
      {"buttonMinWidth", &Theme::buttonMinWidth, true},
      {"layoutMetric1", &Theme::layoutMetric1, true},
      {"layoutRatio", &Theme::layoutRatio, false},
      {"layoutMetric2", &Theme::layoutMetric2, true},
      {"playheadHandleSize", &Theme::playheadHandleSize, true},
      {"layoutMetric3", &Theme::layoutMetric3, true},
      {"layoutMetric4", &Theme::layoutMetric4, true},
      {"layoutMetric5", &Theme::layoutMetric5, true},
      {"layoutMetric6", &Theme::layoutMetric6, true},
      {"trackHeaderWidth", &Theme::trackHeaderWidth, true},
      {"layoutMetric7", &Theme::layoutMetric7, true},
      {"layoutMetric8", &Theme::layoutMetric8, true},
      {"extraOpacity", &Theme::extraOpacity, false},
      {"dimmedPictureOpacity", &Theme::dimmedPictureOpacity, false},
      {"disabledOpacity", &Theme::disabledOpacity, false},
      {"motionShortMs", &Theme::motionShortMs, false},
      {"motionMediumMs", &Theme::motionMediumMs, false},
      {"motionLongMs", &Theme::motionLongMs, false},
      {"extraMetric1", &Theme::extraMetric1, false},
      {"extraMetric2", &Theme::extraMetric2, false},
      {"extraMetric3", &Theme::extraMetric3, false},
      {"extraMetric4", &Theme::extraMetric4, false},
      {"extraMetric5", &Theme::extraMetric5, false},
      {"surfaceLightStrength", &Theme::surfaceLightStrength, false},
  };
  for (const auto& row : rows) {
    const float base = BaseTheme().*row.member;
    EXPECT_EQ(GetTheme().*row.member, row.scales ? base * 1.5f : base) << row.field;
  }

  // A rebuilt active theme keeps the scale.
  SelectTheme("zen");
  EXPECT_EQ(GetTheme().dockGap, 12.0f);
}

TEST(UiScaleSteps, SteppedLabelAndTextSize) {
  const struct {
    float scale;
    int steps;
    float expected;
  } stepped[] = {
      {1.0f, 1, 1.15f}, {1.0f, -1, 0.85f}, {1.07f, 1, 1.15f}, {2.0f, 1, 2.0f},   {0.75f, -3, 0.75f},
      {0.8f, 0, 0.75f}, {1.2f, 0, 1.15f},  {5.0f, -1, 1.75f}, {1.0f, 100, 2.0f}, {1.0f, -2147483647 - 1, 0.75f},
  };
  for (const auto& c : stepped) {
    EXPECT_EQ(SteppedUiScale(c.scale, c.steps), c.expected) << c.scale << " " << c.steps;
  }

  EXPECT_EQ(UiScaleLabel(1.15f), L"115%");
  EXPECT_EQ(UiScaleLabel(0.75f), L"75%");
  EXPECT_EQ(UiScaleLabel(2.0f), L"200%");
  EXPECT_EQ(UiScaleLabel(0.85f), L"85%");
  EXPECT_EQ(UiScaleLabel(1.3f), L"130%");
  EXPECT_EQ(UiScaleLabel(1.234f), L"123%");
  EXPECT_EQ(UiScaleLabel(1.236f), L"124%");

  EXPECT_NEAR(UiScaleForTextSizeCategory(TextSizeCategory::ExtraSmall), 14.0f / 17.0f, 1e-6);
  EXPECT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::Large), 1.0f);
  EXPECT_NEAR(UiScaleForTextSizeCategory(TextSizeCategory::ExtraExtraExtraLarge), 23.0f / 17.0f, 1e-6);
  EXPECT_EQ(UiScaleForTextSizeCategory(TextSizeCategory::AccessibilityExtraLarge), 2.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(static_cast<TextSizeCategory>(12)), 1.0f);
  EXPECT_EQ(UiScaleForTextSizeCategory(static_cast<TextSizeCategory>(-1)), 1.0f);
  EXPECT_FALSE(IsAccessibilityTextSize(TextSizeCategory::ExtraExtraExtraLarge));
  EXPECT_TRUE(IsAccessibilityTextSize(TextSizeCategory::AccessibilityMedium));
}

TEST_F(ThemeTest, IncreasedContrastCopiesColoursInTheActiveThemeOnly) {
  int* notified = CountNotifications();
  SetSystemAccessibilityState(true, true);
  EXPECT_TRUE(SystemHighContrast());
  EXPECT_EQ(*notified, 1);
  const Theme& t = GetTheme();
  const Theme& base = BaseTheme();
  EXPECT_EQ(t.border, base.textPrimary);
  EXPECT_EQ(base.border, DarkThemeValues().border);
  EXPECT_NE(base.border, base.textPrimary);

  for (Color Theme::*f :
       {&Theme::textStrong, &Theme::textSecondary, &Theme::textTertiary, &Theme::iconMuted, &Theme::sliderTrack,
        &Theme::scrollThumb, &Theme::gridLine, &Theme::overlayHover, &Theme::overlayPressed, &Theme::marqueeOutline}) {
    EXPECT_EQ(t.*f, t.textPrimary);
  }
  for (Color Theme::*f : {&Theme::focusRing, &Theme::accentPressed, &Theme::accentForeground}) {
    EXPECT_EQ(t.*f, t.accent);
  }
  for (Color Theme::*f : {&Theme::textOnAccent, &Theme::pictureBackground, &Theme::scopeBackground,
                          &Theme::surfaceDarkest, &Theme::marqueeShadow, &Theme::viewerSurround}) {
    EXPECT_EQ(t.*f, t.windowBackground);
  }
  EXPECT_EQ(t.playingTabTitle, t.warning);
  EXPECT_EQ(t.playingTabTitleDim, t.warning);
  EXPECT_EQ(t.warningTranslucent, t.warning);
  EXPECT_EQ(t.dangerTranslucent, t.danger);
  EXPECT_EQ(t.successTranslucent, t.success);
  EXPECT_EQ(t.dimmedPictureOpacity, 0.65f);
  EXPECT_EQ(t.disabledOpacity, 1.0f);
  EXPECT_EQ(t.divider, base.divider);  // not in the list

  // Contrast survives a theme switch and a scale change.
  SelectTheme("light");
  SetUiScale(2.0f);
  EXPECT_EQ(GetTheme().border, LightThemeValues().textPrimary);
  EXPECT_EQ(GetTheme().disabledOpacity, 1.0f);

  SetSystemAccessibilityState(false, true);
  SetUiScale(1.0f);
  EXPECT_EQ(GetTheme(), LightThemeValues());
}

TEST_F(ThemeTest, ApplicationFontsReplaceOnlyTheDefaultFamilies) {
  int* notified = CountNotifications();
  {
    std::wstring ui = L"Noto Sans";
    SetApplicationFontFamilies(ui, L"");
    ui.assign(L"overwritten");  // the theme keeps its own copy
  }
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(ApplicationUiFontFamily(), L"Noto Sans");
  EXPECT_TRUE(ApplicationMonoFontFamily().empty());
  EXPECT_EQ(GetTheme().uiFontFamily, L"Noto Sans");
  EXPECT_EQ(BaseTheme().uiFontFamily, L"Noto Sans");
  EXPECT_EQ(GetTheme().monoFontFamily, L"JetBrains Mono");

  SelectTheme("zen");  // applying a theme puts the application family in again
  EXPECT_EQ(GetTheme().uiFontFamily, L"Noto Sans");

  Theme serif = DarkThemeValues();
  serif.uiFontFamily = L"Serif Display";
  ASSERT_TRUE(RegisterTheme({"serif-test", L"Serif", serif, "user"}));
  SelectTheme("serif-test");
  EXPECT_EQ(GetTheme().uiFontFamily, L"Serif Display");

  SetApplicationFontFamilies(L"Noto Sans", L"Fira Code");
  EXPECT_EQ(GetTheme().uiFontFamily, L"Serif Display");  // the selected theme's own font stays
  EXPECT_EQ(GetTheme().monoFontFamily, L"Fira Code");

  SelectTheme("dark");
  SetApplicationFontFamilies(L"", L"");
  EXPECT_EQ(GetTheme().uiFontFamily, L"Inter");
  EXPECT_EQ(GetTheme().monoFontFamily, L"JetBrains Mono");
}

TEST_F(ThemeTest, DockMetrics) {
  SetUiScale(1.5f);
  EXPECT_EQ(DockSplitBarSize(), 7.5f);
  EXPECT_EQ(EffectiveDockGap(), 0.0f);
  EXPECT_FALSE(DockTabStripIsBare());

  SetUiScale(1.0f);
  SelectTheme("zen");
  EXPECT_EQ(DockSplitBarSize(), 8.0f);
  EXPECT_EQ(EffectiveDockGap(), 8.0f);
  EXPECT_FALSE(DockTabStripIsBare());

  Theme bare = ZenThemeValues();
  bare.dockTabStripBare = true;
  bare.dockSplitBar = 11.0f;
  SetBaseTheme(bare);
  EXPECT_TRUE(DockTabStripIsBare());
  EXPECT_EQ(DockSplitBarSize(), 11.0f);  // the larger of gap and bar

  bare.dockGap = -4.0f;
  SetBaseTheme(bare);
  EXPECT_EQ(EffectiveDockGap(), 0.0f);
  EXPECT_FALSE(DockTabStripIsBare());
  EXPECT_EQ(DockSplitBarSize(), 5.0f);
}

TEST_F(ThemeTest, PlayingTabTitlePulse) {
  Theme t;
  t.playingTabTitleDim = Color{0, 0, 0, 0};
  t.playingTabTitle = Color{1, 1, 1, 1};
  const struct {
    double seconds;
    float f;
  } cases[] = {{0.0, 0.39f}, {0.7, 0.60f}, {2.1, 0.18f}, {2.8, 0.39f}};
  for (const auto& c : cases) {
    const Color color = PlayingTabTitleColor(t, c.seconds);
    EXPECT_NEAR(color.r, c.f, 1e-5) << c.seconds;
    EXPECT_NEAR(color.a, c.f, 1e-5) << c.seconds;  // alpha blends too
  }
  SetSystemAccessibilityState(false, false);
  EXPECT_FALSE(SystemMotionEnabled());
  EXPECT_NEAR(PlayingTabTitleColor(t, 0.7).g, 0.28f, 1e-6);
  EXPECT_NEAR(PlayingTabTitleColor(t, 123.4).b, 0.28f, 1e-6);
}

// Sets an environment variable for one scope.
class ScopedSchemeEnv {
 public:
  explicit ScopedSchemeEnv(const char* value) {
    if (const char* old = std::getenv(kName)) saved_ = old;
    setenv(kName, value, 1);
    RefreshSystemColorScheme();
  }
  ~ScopedSchemeEnv() {
    if (saved_) {
      setenv(kName, saved_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "ZKI_TEST_COLOR_SCHEME";
  std::optional<std::string> saved_;
};

TEST_F(ThemeTest, SystemColorSchemeOverridesAndFactoryTheme) {
  {
    ScopedSchemeEnv env("light");
    EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Light);
    for (const char* preferred : {"", "dark", "zen", "missing"}) EXPECT_EQ(FactoryThemeId(preferred), "light");
  }
  {
    ScopedSchemeEnv env("sepia");
    EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Unknown);
    EXPECT_EQ(FactoryThemeId("zen"), "zen");
    EXPECT_EQ(FactoryThemeId(""), "dark");
    EXPECT_EQ(FactoryThemeId("missing"), "missing");  // not registered: the preferred id still
  }
  {
    ScopedSchemeEnv env("dark");
    EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Dark);
    EXPECT_EQ(FactoryThemeId("zen"), "dark");
    // The testing override wins over the environment, and clears again.
    SetSystemColorSchemeForTesting(SystemColorScheme::Light);
    EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Light);
    SetSystemColorSchemeForTesting(std::nullopt);
    EXPECT_EQ(CurrentSystemColorScheme(), SystemColorScheme::Dark);
  }
}

TEST(SystemColorScheme, PortalValuesAndThemeIdForSystem) {
  EXPECT_EQ(ColorSchemeFromPortalValue(0), SystemColorScheme::Unknown);
  EXPECT_EQ(ColorSchemeFromPortalValue(1), SystemColorScheme::Dark);
  EXPECT_EQ(ColorSchemeFromPortalValue(2), SystemColorScheme::Light);
  EXPECT_EQ(ColorSchemeFromPortalValue(3), SystemColorScheme::Unknown);
  EXPECT_FALSE(RunningOnOmarchy());

  const struct {
    SystemColorScheme scheme;
    bool zen;
    const char* preferred;
    const char* expected;
  } cases[] = {
      {SystemColorScheme::Dark, false, "zen", "dark"},
      {SystemColorScheme::Unknown, false, "zen", "zen"},
      {SystemColorScheme::Light, true, "", "zen"},
      {SystemColorScheme::Light, false, "zen", "light"},
      {SystemColorScheme::Unknown, false, "", "dark"},
      {SystemColorScheme::Unknown, false, "missing", "missing"},  // candidate not registered
      {SystemColorScheme::Dark, false, "", "dark"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThemeIdForSystem(c.scheme, c.zen, c.preferred), c.expected)
        << static_cast<int>(c.scheme) << c.zen << c.preferred;
  }
}

TEST(SurfaceMaterial, Tokens) {
  const struct {
    SurfaceMaterial material;
    const char* token;
  } rows[] = {{SurfaceMaterial::Satin, "satin"},
              {SurfaceMaterial::Matte, "matte"},
              {SurfaceMaterial::Gloss, "gloss"},
              {SurfaceMaterial::Flat, "flat"},
              {SurfaceMaterial::Grain, "grain"}};
  for (const auto& row : rows) {
    EXPECT_STREQ(SurfaceMaterialToken(row.material), row.token);
    EXPECT_EQ(SurfaceMaterialFromToken(row.token), row.material);
  }
  EXPECT_STREQ(SurfaceMaterialToken(static_cast<SurfaceMaterial>(9)), "satin");
  EXPECT_EQ(SurfaceMaterialFromToken(nullptr), SurfaceMaterial::Satin);
  EXPECT_EQ(SurfaceMaterialFromToken("Matte"), SurfaceMaterial::Satin);
  EXPECT_EQ(SurfaceMaterialFromToken(""), SurfaceMaterial::Satin);
}

}  // namespace
}  // namespace zk::ui
