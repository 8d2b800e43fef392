#include "framework/ui/theme/DesktopAppearance.h"

#include <gtest/gtest.h>

namespace zk::ui::detail {
namespace {

TEST(DesktopAppearance, GnomeColorSchemeText) {
  const struct {
    const char* text;
    unsigned expected;
  } cases[] = {
      {"'prefer-dark'\n", 1}, {"'prefer-light'\n", 2}, {"'default'\n", 0},   {"", 0},
      {"prefer-dark", 1},     {"'prefer-darker'", 0},  {"'Prefer-Dark'", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PortalValueFromGnomeColorScheme(c.text), c.expected) << c.text;
}

TEST(DesktopAppearance, DarkThemeNames) {
  for (const char* dark : {"Adwaita-dark", "'Adwaita-dark'\n", "Adwaita:dark", "Yaru_dark", "dark", "ARC-DARK"}) {
    EXPECT_TRUE(IsDarkGtkThemeName(dark)) << dark;
  }
  for (const char* light : {"Adwaita", "'Adwaita'\n", "Darkness", "dar", "", "Breeze-darkish", "-dar"}) {
    EXPECT_FALSE(IsDarkGtkThemeName(light)) << light;
  }
}

TEST(DesktopAppearance, GtkSettingsIni) {
  const struct {
    const char* name;
    const char* ini;
    SystemColorScheme expected;
  } cases[] = {
      {"prefer dark flag", "[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-theme-name=Adwaita\n",
       SystemColorScheme::Dark},
      {"prefer dark true with spaces", "[Settings]\r\ngtk-application-prefer-dark-theme = true\r\n",
       SystemColorScheme::Dark},
      {"dark theme name", "[Settings]\ngtk-theme-name=Adwaita-dark", SystemColorScheme::Dark},
      {"light theme name", "[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=0\n",
       SystemColorScheme::Light},
      {"commented out", "[Settings]\n# gtk-theme-name=Adwaita-dark\n", SystemColorScheme::Unknown},
      {"empty", "", SystemColorScheme::Unknown},
      {"no equals sign", "gtk-theme-name Adwaita-dark\n", SystemColorScheme::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(SchemeFromGtkSettings(c.ini), c.expected) << c.name;
}

TEST(DesktopAppearance, RunProgramOutputWithoutShell) {
  const auto echoed = RunProgramOutput({"echo", "a b;", "$HOME"}, 5000);
  ASSERT_TRUE(echoed.has_value());
  EXPECT_EQ(*echoed, "a b; $HOME\n");  // arguments reach the program untouched, no shell expansion

  EXPECT_FALSE(RunProgramOutput({"false"}, 5000).has_value());  // failure exit
  EXPECT_FALSE(RunProgramOutput({"no-such-program-zk-test"}, 5000).has_value());
  EXPECT_FALSE(RunProgramOutput({}, 5000).has_value());
  EXPECT_FALSE(RunProgramOutput({"sleep", "30"}, 100).has_value());  // killed at the time limit
}

}  // namespace
}  // namespace zk::ui::detail
