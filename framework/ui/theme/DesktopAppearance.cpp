#include "framework/ui/theme/DesktopAppearance.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace zk::ui::detail {
namespace {

constexpr int kSettingsTimeoutMs = 2000;
constexpr std::size_t kMaxOutput = 64 * 1024;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// gsettings prints strings quoted: 'prefer-dark'.
std::string_view Unquote(std::string_view text) {
  text = Trim(text);
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

std::optional<std::string> GnomeInterfaceSetting(const char* key) {
  return RunProgramOutput({"gsettings", "get", "org.gnome.desktop.interface", key}, kSettingsTimeoutMs);
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return {};
}

}  // namespace

unsigned PortalValueFromGnomeColorScheme(std::string_view text) {
  const std::string_view value = Unquote(text);
  if (value == "prefer-dark") return 1;
  if (value == "prefer-light") return 2;
  return 0;
}

bool IsDarkGtkThemeName(std::string_view name) {
  const std::string lower = Lower(Unquote(name));
  // "Adwaita-dark", "Adwaita:dark", "Yaru_dark", "dark": the variant suffix.
  if (lower.size() < 5) return lower == "dark";
  const std::string_view tail = std::string_view(lower).substr(lower.size() - 5);
  return tail == "-dark" || tail == ":dark" || tail == "_dark";
}

SystemColorScheme SchemeFromGtkSettings(std::string_view iniText) {
  SystemColorScheme result = SystemColorScheme::Unknown;
  bool preferDark = false;
  while (!iniText.empty()) {
    const std::size_t end = iniText.find('\n');
    std::string_view line = Trim(iniText.substr(0, end));
    iniText = end == std::string_view::npos ? std::string_view() : iniText.substr(end + 1);
    const std::size_t eq = line.find('=');
    if (line.empty() || line.front() == '#' || line.front() == ';' || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Unquote(line.substr(eq + 1));
    if (key == "gtk-application-prefer-dark-theme") {
      const std::string v = Lower(value);
      preferDark = v == "1" || v == "true";
    } else if (key == "gtk-theme-name" && !value.empty()) {
      result = IsDarkGtkThemeName(value) ? SystemColorScheme::Dark : SystemColorScheme::Light;
    }
  }
  return preferDark ? SystemColorScheme::Dark : result;
}

SystemColorScheme ReadDesktopColorScheme() {
  // The stated preference wins.
  if (auto scheme = GnomeInterfaceSetting("color-scheme")) {
    const SystemColorScheme s = ColorSchemeFromPortalValue(PortalValueFromGnomeColorScheme(*scheme));
    if (s != SystemColorScheme::Unknown) return s;
  }
  // No preference: a dark theme still means the user works in the dark.
  if (const char* gtkTheme = std::getenv("GTK_THEME"); gtkTheme && *gtkTheme) {
    if (IsDarkGtkThemeName(gtkTheme)) return SystemColorScheme::Dark;
  }
  if (auto theme = GnomeInterfaceSetting("gtk-theme"); theme && IsDarkGtkThemeName(*theme)) {
    return SystemColorScheme::Dark;
  }
  const std::string config = ConfigFolder();
  if (!config.empty()) {
    for (const char* file : {"/gtk-4.0/settings.ini", "/gtk-3.0/settings.ini"}) {
      if (auto text = ReadSmallFile(config + file)) {
        if (SchemeFromGtkSettings(*text) == SystemColorScheme::Dark) return SystemColorScheme::Dark;
      }
    }
  }
  return SystemColorScheme::Light;
}

std::optional<std::string> RunProgramOutput(const std::vector<std::string>& argv, int timeoutMs) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return std::nullopt;
  }

  std::string output;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of output
    output.append(buffer, static_cast<std::size_t>(
                              std::min<std::size_t>(static_cast<std::size_t>(n), kMaxOutput - output.size())));
    if (output.size() >= kMaxOutput) break;
  }
  close(fds[0]);
  if (timedOut) kill(pid, SIGKILL);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace zk::ui::detail
