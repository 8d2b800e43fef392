#include "framework/platform/SystemServices.h"

#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/core/Unicode.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/ServiceSlot.h"

extern char** environ;

namespace zk::platform {
namespace {

// One slot per kind of service, shared by every function of this file.
template <typename T>
detail::ServiceSlot<T>& Slot() {
  static detail::ServiceSlot<T> slot;
  return slot;
}

template <typename T>
std::shared_ptr<T> Current() {
  return Slot<std::shared_ptr<T>>().Get();
}

template <typename T>
std::shared_ptr<T> Install(std::shared_ptr<T> value) {
  return Slot<std::shared_ptr<T>>().Exchange(std::move(value));
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string_view NonEmpty(const char* value) {
  return value ? std::string_view(value) : std::string_view();
}

// Starts argv without a shell. Only standard input, output and error are
// passed on: a long-lived child (a browser started by the opener) must not
// keep this process's descriptors, such as a held sleep inhibitor, open.
bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  // Reap the child whenever it ends so that it does not linger as a zombie.
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
  } catch (...) {
    // Without a thread the child stays a zombie until this process ends;
    // the program was started all the same.
  }
  return true;
}

std::filesystem::path Absolute(const std::filesystem::path& path) {
  if (path.is_absolute()) return path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::filesystem::path() : absolute;
}

bool OpenWithOpener(const std::filesystem::path& path) {
  if (path.empty()) return false;
  // A file URI, never the bare path: a path beginning with "-" would be read
  // by the opener as an option.
  const std::string uri = FileUriFromPath(Absolute(path));
  if (uri.empty()) return false;
  return LaunchProgram({"xdg-open", uri});
}

// A locale name safe to use as a file name under the locale sources.
bool IsPlainLocaleName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@';
    if (!ok) return false;
  }
  return true;
}

// The "language" and "territory" of a locale source file's LC_IDENTIFICATION.
bool ReadLocaleSourceNames(const std::filesystem::path& file, std::string& language, std::string& territory) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  bool inIdentification = false;
  while (std::getline(in, line)) {
    if (line.rfind("LC_IDENTIFICATION", 0) == 0) {
      inIdentification = true;
      continue;
    }
    if (!inIdentification) continue;
    if (line.rfind("END LC_IDENTIFICATION", 0) == 0) break;
    auto quoted = [&line](std::string_view key, std::string& out) {
      if (line.rfind(key, 0) != 0 || line.size() <= key.size() ||
          (line[key.size()] != ' ' && line[key.size()] != '\t')) {
        return;
      }
      const std::size_t open = line.find('"');
      const std::size_t close = line.rfind('"');
      if (open != std::string::npos && close > open) out = line.substr(open + 1, close - open - 1);
    };
    quoted("language", language);
    quoted("territory", territory);
  }
  return !language.empty();
}

std::string LocaleNameFromSystem(const std::string& code) {
  std::string language;
  std::string territory;
  // A compiled locale first.
  for (const std::string& candidate : {code + ".UTF-8", code}) {
    locale_t locale = newlocale(LC_ALL_MASK, candidate.c_str(), static_cast<locale_t>(0));
    if (!locale) continue;
    language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, locale);
    territory = nl_langinfo_l(_NL_IDENTIFICATION_TERRITORY, locale);
    freelocale(locale);
    break;
  }
  // Else the locale sources, which Debian ships whether or not a locale was
  // generated.
  const std::filesystem::path sources = "/usr/share/i18n/locales";
  const bool languageOnly = code.find('_') == std::string::npos;
  if (language.empty() && IsPlainLocaleName(code)) {
    if (!ReadLocaleSourceNames(sources / code, language, territory) && languageOnly) {
      // "de": the language of any of its regional locales.
      std::error_code error;
      for (std::filesystem::directory_iterator it(sources, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(code + "_", 0) == 0 && ReadLocaleSourceNames(it->path(), language, territory)) break;
      }
    }
  }
  if (language.empty()) return {};
  if (languageOnly || territory.empty()) return language;
  return language + " (" + territory + ")";
}

}  // namespace

// ---- Language and locale ---------------------------------------------------------

std::string PreferredLocaleFromEnvironment(const EnvironmentLookup& lookup) {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = NonEmpty(lookup(name));
    if (!locale.empty()) break;
  }
  auto strip = [](std::string_view value) { return std::string(value.substr(0, value.find_first_of(".@"))); };
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
  // LANGUAGE lists the user's languages in order; it is honoured only when a
  // real locale is set, as gettext does.
  std::string_view languages = NonEmpty(lookup("LANGUAGE"));
  while (!languages.empty()) {
    const std::size_t colon = languages.find(':');
    const std::string_view entry = languages.substr(0, colon);
    if (!entry.empty()) {
      std::string stripped = strip(entry);
      if (!stripped.empty()) return stripped;
    }
    if (colon == std::string_view::npos) break;
    languages.remove_prefix(colon + 1);
  }
  return strip(locale);
}

std::wstring LanguageCodeFromLocale(std::string_view locale) {
  const std::string_view part = locale.substr(0, locale.find_first_of("-_"));
  if (part.empty() || ToUtf8(ToWide(part)) != part) return L"en";
  std::string lowered(part);
  for (char& c : lowered) c = AsciiLower(c);
  return ToWide(lowered);
}

std::wstring SystemLanguageCode() {
  return LanguageCodeFromLocale(PreferredLocaleFromEnvironment([](const char* name) { return std::getenv(name); }));
}

std::wstring SystemLocaleCode() {
  return ToWide(PreferredLocaleFromEnvironment([](const char* name) { return std::getenv(name); }));
}

std::wstring LocaleDisplayName(std::wstring_view code) {
  if (code.empty()) return {};
  std::string name = ToUtf8(code);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  const std::string shown = IsPlainLocaleName(name) ? LocaleNameFromSystem(name) : std::string();
  return shown.empty() ? std::wstring(code) : ToWide(shown);
}

// ---- Alerts ---------------------------------------------------------------------

AlertLayout LayoutAlert(const AlertRequest& request) {
  const AlertRequest shown = AlertRequestAsShown(request);
  AlertLayout layout;
  layout.message = shown.message;
  layout.detail = shown.detail;
  layout.kind = shown.kind;
  switch (shown.buttons) {
    case AlertButtons::Ok:
      layout.buttons = {{L"OK", AlertResult::Ok}};
      break;
    case AlertButtons::YesNo:
      layout.buttons = {{L"Yes", AlertResult::Yes}, {L"No", AlertResult::No}};
      break;
    case AlertButtons::YesNoCancel:
      layout.buttons = {{L"Yes", AlertResult::Yes}, {L"No", AlertResult::No}, {L"Cancel", AlertResult::Cancel}};
      break;
    case AlertButtons::OkCancel:
      layout.buttons = {{L"OK", AlertResult::Ok}, {L"Cancel", AlertResult::Cancel}};
      break;
    default:
      // An unknown button set still needs a way to close the alert; it
      // stands for no known button.
      layout.buttons = {{L"OK", AlertResult::None}};
      break;
  }
  for (std::size_t i = 0; i < layout.buttons.size() && i < shown.labels.size(); ++i) {
    layout.buttons[i].label = shown.labels[i];
  }
  if (shown.defaultButton == 1 && layout.buttons.size() > 1) layout.defaultIndex = 1;
  if (shown.defaultButton == 2 && layout.buttons.size() > 2) layout.defaultIndex = 2;
  return layout;
}

std::shared_ptr<AlertPresenter> SetAlertPresenter(std::shared_ptr<AlertPresenter> presenter) {
  return Install(std::move(presenter));
}

AlertResult ShowNativeAlert(void* window, const AlertRequest& request) {
  const std::shared_ptr<AlertPresenter> presenter = Current<AlertPresenter>();
  if (!presenter) return AlertResult::None;
  const AlertLayout layout = LayoutAlert(request);
  const int pressed = presenter->Present(window, layout);
  if (pressed < 0 || static_cast<std::size_t>(pressed) >= layout.buttons.size()) return AlertResult::None;
  return layout.buttons[static_cast<std::size_t>(pressed)].result;
}

// ---- Opening and revealing ------------------------------------------------------

bool IsOpenableUrl(std::string_view url) {
  if (url.empty()) return false;
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
    if (std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) return false;
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, colon);
  const std::string_view rest = url.substr(colon + 1);
  if (EqualsNoCase(scheme, "mailto")) return !rest.empty();
  if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) return false;
  if (rest.substr(0, 2) != "//") return false;
  std::string_view authority = rest.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    return close + 1 == host.size() || host[close + 1] == ':';
  }
  host = host.substr(0, host.find(':'));
  return !host.empty();
}

bool OpenUrl(std::wstring_view url) {
  const std::string utf8 = ToUtf8(url);
  if (!IsOpenableUrl(utf8)) return false;
  return LaunchProgram({"xdg-open", utf8});
}

bool OpenFile(const std::filesystem::path& path) {
  return OpenWithOpener(path);
}

bool OpenFolder(const std::filesystem::path& path) {
  return OpenWithOpener(path);
}

bool RevealFile(const std::filesystem::path& path) {
  if (path.empty()) return false;
  const std::filesystem::path absolute = Absolute(path);
  const std::string uri = FileUriFromPath(absolute);
  if (uri.empty()) return false;
  const std::shared_ptr<FileRevealer> revealer = Current<FileRevealer>();
  if (revealer && revealer->ShowItems({uri})) return true;
  // No file manager service: show the folder that holds the item.
  return OpenWithOpener(absolute.parent_path());
}

std::wstring_view FileManagerName() {
  return L"File Manager";
}

std::shared_ptr<FileRevealer> SetFileRevealer(std::shared_ptr<FileRevealer> revealer) {
  return Install(std::move(revealer));
}

// ---- Other instances and recent documents ------------------------------------------

bool LaunchAnotherInstance(const std::vector<std::filesystem::path>& paths) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return false;
  std::vector<std::string> argv = {self.native()};
  for (const std::filesystem::path& path : paths) {
    if (path.empty()) continue;
    const std::filesystem::path absolute = Absolute(path);
    if (!absolute.empty()) argv.push_back(absolute.native());
  }
  return LaunchProgram(argv);
}

std::shared_ptr<RecentDocumentList> SetRecentDocumentList(std::shared_ptr<RecentDocumentList> list) {
  return Install(std::move(list));
}

void NoteRecentDocument(const std::filesystem::path& path) {
  if (path.empty()) return;
  std::error_code error;
  if (!std::filesystem::exists(path, error) || error) return;
  const std::shared_ptr<RecentDocumentList> list = Current<RecentDocumentList>();
  if (list) list->Add(Absolute(path));
}

void ClearRecentDocuments() {
  const std::shared_ptr<RecentDocumentList> list = Current<RecentDocumentList>();
  if (list) list->Clear();
}

// ---- Starting programs ---------------------------------------------------------------

bool LaunchProgram(const std::vector<std::string>& argv) {
  const ProgramLauncher launcher = Slot<ProgramLauncher>().Get();
  return launcher ? launcher(argv) : SpawnDetached(argv);
}

ProgramLauncher SetProgramLauncherForTesting(ProgramLauncher launcher) {
  return Slot<ProgramLauncher>().Exchange(std::move(launcher));
}

}  // namespace zk::platform
