#include "project/file/EditorStamp.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cwctype>

#include "framework/core/Unicode.h"
#include "project/file/ProjectFile.h"

#ifndef VU_EDITOR_BUILD_TEXT
#define VU_EDITOR_BUILD_TEXT ""
#endif
#ifndef VU_EDITOR_BUILD_NUMBER_TEXT
#define VU_EDITOR_BUILD_NUMBER_TEXT "0"
#endif

namespace mt::project {
namespace {

constexpr std::string_view kEditorVersion = "1.1.1";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads a decimal integer after optional blanks, as the C library's scanners do.
bool ReadInt(std::string_view text, size_t& at, int& out) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  const auto [next, ec] = std::from_chars(begin, end, out);
  if (ec != std::errc{} || next == begin) return false;
  at += static_cast<size_t>(next - begin);
  return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

bool IsProjectPath(const std::filesystem::path& path) {
  std::wstring extension = zk::PathToWide(path.extension());
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return extension == L".montra" || extension == L".zoaproj";
}

std::string FormatEditorBuildTimestamp(std::string_view date, std::string_view time) {
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  size_t at = 0;
  while (at < date.size() && IsBlank(date[at])) ++at;
  const size_t wordStart = at;
  while (at < date.size() && !IsBlank(date[at]) && at - wordStart < 3) ++at;
  const std::string_view word = date.substr(wordStart, at - wordStart);
  int day = 0, year = 0;
  if (word.empty() || !ReadInt(date, at, day) || !ReadInt(date, at, year)) return {};
  size_t t = 0;
  int hours = 0, minutes = 0, seconds = 0;
  if (!ReadInt(time, t, hours) || !Expect(time, t, ':') || !ReadInt(time, t, minutes) || !Expect(time, t, ':') ||
      !ReadInt(time, t, seconds)) {
    return {};
  }
  int month = 0;
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (word == kMonths[i]) month = static_cast<int>(i) + 1;
  }
  if (month == 0 || day < 1 || day > 31 || year < 1970 || year > 9999 || hours < 0 || hours > 23 || minutes < 0 ||
      minutes > 59 || seconds < 0 || seconds > 60) {
    return {};
  }
  char buffer[32];
  const int written =
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hours, minutes, seconds);
  if (written != 19) return {};
  return std::string(buffer, 19);
}

std::string CurrentEditorBuildTimestamp() {
  // The setting holds the compiler's "Mmm dd yyyy" date, a blank and "hh:mm:ss".
  std::string_view text = VU_EDITOR_BUILD_TEXT;
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  const size_t split = text.find_last_of(' ');
  if (split == std::string_view::npos) return {};
  return FormatEditorBuildTimestamp(text.substr(0, split), text.substr(split + 1));
}

int64_t CurrentEditorBuildNumber() {
  static const int64_t number = [] {
    const std::string_view text = VU_EDITOR_BUILD_NUMBER_TEXT;
    int64_t value = 0;
    const auto [next, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && next == text.data() + text.size() ? value : int64_t{0};
  }();
  return number;
}

std::string CurrentEditorVersion() {
  return std::string(kEditorVersion);
}

bool SavedByNewerEditor(std::string_view product, int64_t saved, int64_t current) {
  return product == kEditorProduct && saved > current;
}

void WriteEditorStamp(zk::platform::Json& root) {
  const std::string build = CurrentEditorBuildTimestamp();
  if (!build.empty()) root.Set("editorBuild", build);
  root.Set("editorProduct", std::string(kEditorProduct));
  root.Set("editorBuildNumber", CurrentEditorBuildNumber());
  root.Set("editorVersion", CurrentEditorVersion());
}

EditorStamp EditorStampFromDocument(const zk::platform::Json& document) {
  EditorStamp stamp;
  if (document["editorBuild"].IsString()) stamp.build = document["editorBuild"].AsStringRef();
  if (document["editorProduct"].IsString()) stamp.product = document["editorProduct"].AsStringRef();
  if (document["editorVersion"].IsString()) stamp.version = document["editorVersion"].AsStringRef();
  if (document["editorBuildNumber"].IsInteger()) stamp.buildNumber = document["editorBuildNumber"].AsInt(0);
  return stamp;
}

void RecordEditorStamp(const EditorStamp& stamp, ProjectLoadReport* report) {
  if (!report) return;
  report->editorStamp = stamp;
  report->savedByNewerEditor = SavedByNewerEditor(stamp.product, stamp.buildNumber, CurrentEditorBuildNumber());
}

}  // namespace mt::project
