#pragma once
// Where this platform keeps the user's light or dark preference: the GNOME
// "color-scheme" setting (the value the freedesktop appearance portal serves),
// else a dark GTK theme. Internal to the theme module; Theme.h is the interface.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/theme/Theme.h"

namespace zk::ui::detail {

// The desktop's scheme: Dark or Light from the "color-scheme" setting when it
// states a preference; otherwise Dark when the GTK theme (GTK_THEME, the
// "gtk-theme" setting, or gtk settings.ini) is a dark one; otherwise Light, the
// desktops' default look. Never fails; may take up to a few seconds when the
// settings tool hangs. Any thread.
SystemColorScheme ReadDesktopColorScheme();

// The appearance portal's value for the text gsettings prints for
// org.gnome.desktop.interface color-scheme: "'prefer-dark'" 1, "'prefer-light'"
// 2, anything else ("'default'", empty) 0, no preference.
unsigned PortalValueFromGnomeColorScheme(std::string_view text);

// True for a GTK theme name that names a dark variant ("Adwaita-dark",
// "Adwaita:dark", "'Yaru-dark'"), ignoring case.
bool IsDarkGtkThemeName(std::string_view name);

// The scheme a GTK settings.ini states: Dark for
// gtk-application-prefer-dark-theme=1/true or a dark gtk-theme-name; Light when
// it names a theme that is not dark; Unknown when it says neither.
SystemColorScheme SchemeFromGtkSettings(std::string_view iniText);

// Runs `argv[0]` (looked up in PATH, no shell) with the given arguments and
// returns what it wrote to standard output, at most 64 KiB; nullopt when it
// cannot be started, exits with a failure or runs longer than `timeoutMs`
// (it is then killed).
std::optional<std::string> RunProgramOutput(const std::vector<std::string>& argv, int timeoutMs);

}  // namespace zk::ui::detail
