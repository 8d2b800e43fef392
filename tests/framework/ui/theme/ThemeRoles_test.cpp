#include "framework/ui/theme/ThemeRoles.h"

#include <gtest/gtest.h>

namespace zk::ui {
namespace {

// The roles interface code names resolve to the values the base theme gives
// them: a short motion is 90 ms, a medium one 160 ms, the bar 44 points high.
TEST(ThemeRoles, RolesNameTheBaseThemeValues) {
  const Theme dark;
  struct Case {
    const char* name;
    MetricRole role;
    float value;
  };
  const Case cases[] = {
      {"short motion", role::kMotionShortMs, 90.0f},
      {"medium motion", role::kMotionMediumMs, 160.0f},
      {"bar height", role::kBarHeight, 44.0f},
      {"control gap", role::kControlGap, 4.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(dark.*c.role, c.value) << c.name;
  EXPECT_FLOAT_EQ(PresentationDurationSeconds(dark), 0.16f);
  EXPECT_FLOAT_EQ(DismissalDurationSeconds(dark), 0.09f);
  EXPECT_EQ(dark.*role::kWindowBackground, dark.windowBackground);
  for (const char* id : {"dark", "light", "zen"}) {
    for (const NamedTheme& t : RegisteredThemes())
      if (t.id == id) {
        EXPECT_EQ(t.values.*role::kControlGap, 4.0f) << id;
      }
  }
}

}  // namespace
}  // namespace zk::ui
