#pragma once
// The values of the three built-in themes. The registry (Theme.h) is built from
// these; a registered theme may later replace them, these never change.

#include <string_view>

#include "framework/ui/theme/Theme.h"

namespace zk::ui {

// The font families every built-in theme uses; the application's own families
// replace exactly these (SetApplicationFontFamilies).
inline constexpr std::wstring_view kDefaultUiFontFamily = L"Inter";
inline constexpr std::wstring_view kDefaultMonoFontFamily = L"JetBrains Mono";

Theme DarkThemeValues();   // the same as a default-constructed Theme
Theme LightThemeValues();  // dark olive accent, matte, surface light 0.68
Theme ZenThemeValues();    // square corners, 8-point dock gap, flat, no surface light

}  // namespace zk::ui
