#pragma once

// The operating system's services behind plain calls: the user's language and
// locale, native alert boxes, opening addresses, files and folders, revealing a
// file in the file manager, starting another instance of the application and
// the desktop's list of recent documents.
//
// Each call runs on the calling thread (the main thread for everything that
// shows interface). Texts cross to the system as UTF-8 and come back as wide
// text. Failures are reported by false, an empty text or AlertResult::None;
// nothing throws.
//
// Desktop parts (alert boxes, the file manager's reveal call, the recent
// documents file) are reached through interfaces that the platform installs
// (platform/linux/LinuxDesktopServices.h). Programs are started without a
// shell: the opener ("xdg-open") and this program get their arguments as an
// argument vector.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/platform/Diagnostics.h"

namespace zk::platform {

// ---- Language and locale ---------------------------------------------------------

// Reads one environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The user's preferred locale as a Linux program finds it: the first non-empty
// of LC_ALL, LC_MESSAGES and LANG; when that is set and is not "C" or "POSIX",
// the first non-empty entry of LANGUAGE (a colon-separated list) takes
// precedence. The codeset (".UTF-8") and modifier ("@euro") are dropped
// ("de_DE.UTF-8" -> "de_DE"). Empty when there is none (or only "C"/"POSIX").
std::string PreferredLocaleFromEnvironment(const EnvironmentLookup& lookup);

// The language part of a locale identifier: the text before the first "-" or
// "_", lower-cased (ASCII A-Z only). "en" when that is empty or not valid UTF-8.
std::wstring LanguageCodeFromLocale(std::string_view locale);

// The user's language ("de" for de_DE.UTF-8); "en" when none is known.
std::wstring SystemLanguageCode();

// The user's preferred locale identifier ("de_DE"); empty when there is none.
std::wstring SystemLocaleCode();

// The name of a locale identifier ("de_DE" -> "German (Germany)") from the
// system's locale data, in English; the code itself when the system has no
// name for it; empty for an empty code.
std::wstring LocaleDisplayName(std::wstring_view code);

// ---- Alerts ---------------------------------------------------------------------

enum class AlertResult : std::uint8_t {
  None = 0,  // no known button (the alert was closed otherwise)
  Ok = 1,
  Yes = 2,
  No = 3,
  Cancel = 4,
};

struct AlertButton {
  std::wstring label;
  AlertResult result = AlertResult::None;
};

// An alert as it is put on the screen: texts after the UI text rewrite, the
// buttons in order, and which one the Return key presses.
struct AlertLayout {
  std::wstring message;
  std::wstring detail;
  AlertKind kind = AlertKind::Information;
  std::vector<AlertButton> buttons;
  std::size_t defaultIndex = 0;
};

// The layout of a request: AlertRequestAsShown's texts; buttons "OK"; "Yes",
// "No"; "Yes", "No", "Cancel"; or "OK", "Cancel" (an entry of `labels` at the
// same position replaces a title); default button second for defaultButton 1,
// third for 2 (when there is one), else first.
AlertLayout LayoutAlert(const AlertRequest& request);

// Shows alert layouts (SDL message boxes on Linux).
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows the alert modally over `window` (may be null) and returns the
  // position of the pressed button, or -1 when none was pressed.
  virtual int Present(void* window, const AlertLayout& layout) = 0;
};

std::shared_ptr<AlertPresenter> SetAlertPresenter(std::shared_ptr<AlertPresenter> presenter);

// Shows a modal alert (main thread) and returns the pressed button's result;
// None when no presenter is installed or the alert was closed otherwise.
// `window` is the parent window (an SDL_Window* on Linux) or null.
AlertResult ShowNativeAlert(void* window, const AlertRequest& request);

// ---- Opening and revealing ------------------------------------------------------

// Whether OpenUrl accepts the text: a well-formed http or https address with a
// host, or a mailto address. Other schemes (file, javascript, custom handlers)
// are refused because an address from a document or a web page must not run
// programs or open local files; files are opened with OpenFile.
bool IsOpenableUrl(std::string_view url);

// Opens an http, https or mailto address with the desktop's default handler.
// False without asking the system when IsOpenableUrl refuses it, or when the
// opener cannot be started.
bool OpenUrl(std::wstring_view url);

// Opens a file the user chose with its default application, or a folder in the
// file manager. False for an empty path or when the opener cannot be started.
bool OpenFile(const std::filesystem::path& path);
bool OpenFolder(const std::filesystem::path& path);

// Shows the file manager with the item selected (or, when the desktop has no
// such service, its folder). True when a file address could be made from the
// path and a request was sent; the file manager's answer is not awaited.
bool RevealFile(const std::filesystem::path& path);

// The file manager's name for texts shown to the user.
std::wstring_view FileManagerName();

// The file manager's "show these items" service.
class FileRevealer {
 public:
  virtual ~FileRevealer() = default;
  // Asks the file manager to show the file URIs selected; false when it
  // cannot be reached.
  virtual bool ShowItems(const std::vector<std::string>& fileUris) = 0;
};

std::shared_ptr<FileRevealer> SetFileRevealer(std::shared_ptr<FileRevealer> revealer);

// ---- Other instances and recent documents ------------------------------------------

// Starts a new instance of this program with the non-empty paths (made
// absolute) as its arguments. False only when the program's own executable
// cannot be found or started.
bool LaunchAnotherInstance(const std::vector<std::filesystem::path>& paths);

// The desktop's list of recently used documents.
class RecentDocumentList {
 public:
  virtual ~RecentDocumentList() = default;
  virtual void Add(const std::filesystem::path& path) = 0;
  // Removes this application's entries.
  virtual void Clear() = 0;
};

std::shared_ptr<RecentDocumentList> SetRecentDocumentList(std::shared_ptr<RecentDocumentList> list);

// Adds an existing file to the recent documents; an empty path or one that
// does not exist adds nothing.
void NoteRecentDocument(const std::filesystem::path& path);

// Empties this application's recent-documents list.
void ClearRecentDocuments();

// ---- Starting programs ---------------------------------------------------------------

// Starts argv[0] (looked up in PATH) with the arguments, without a shell, and
// does not wait for it (it is reaped in the background). False when it could
// not be started. Tests replace it to see what would be run.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;
bool LaunchProgram(const std::vector<std::string>& argv);
ProgramLauncher SetProgramLauncherForTesting(ProgramLauncher launcher);

}  // namespace zk::platform
