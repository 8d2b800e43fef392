#pragma once
// How a project file is recognised, and the stamp of the editor build that wrote it.
//
// Every saved document carries four root keys naming the editor that wrote it:
// "editorBuild" (build date and time, left out when unknown), "editorProduct",
// "editorBuildNumber" and "editorVersion". A load reads them back so the application
// can tell whether a newer build of this editor last saved the file and ask before
// opening it.
//
// The build date and time and the build number come from the build settings
// (VU_EDITOR_BUILD, VU_EDITOR_BUILD_NUMBER), never from the clock, so that the same
// sources always write the same bytes. Pure functions, safe from any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/platform/Json.h"

namespace mt::project {

struct ProjectLoadReport;

// The product identifier every document of this editor carries.
inline constexpr std::string_view kEditorProduct = "vedirudedez";

// The stamp read from a document; fields absent or of the wrong kind stay empty / 0.
struct EditorStamp {
  std::string build;        // "2026-11-22T13:26:09"
  std::string product;      // "vedirudedez"
  int64_t buildNumber = 0;  // 10110
  std::string version;      // "1.1.1"

  friend bool operator==(const EditorStamp&, const EditorStamp&) = default;
};

// True for the extensions ".montra" and the legacy ".zoaproj", in any letter case.
bool IsProjectPath(const std::filesystem::path& path);

// "Nov 22 2026" + "13:26:09" -> "2026-11-22T13:26:09" (the compiler's date and time
// forms; a one-digit day may be padded with a blank). Month names are English and
// case-sensitive; day 1..31 (not checked against the month), year 1970..9999, hours
// 0..23, minutes 0..59, seconds 0..60. Anything else gives an empty string.
std::string FormatEditorBuildTimestamp(std::string_view date, std::string_view time);

// This build's stamp: the timestamp from VU_EDITOR_BUILD (empty when that is not a
// date and time), the build number from VU_EDITOR_BUILD_NUMBER, and the version text.
std::string CurrentEditorBuildTimestamp();
int64_t CurrentEditorBuildNumber();
std::string CurrentEditorVersion();

// True exactly when `product` is this editor's and `saved` is above `current`.
bool SavedByNewerEditor(std::string_view product, int64_t saved, int64_t current);

// Sets the four stamp keys of this build on a document root.
void WriteEditorStamp(zk::platform::Json& root);

// Reads the stamp keys of a document root. Text keys are taken only when they are
// strings, the build number only when it is an integer (an unsigned value above the
// signed range reads 0). Never fails.
EditorStamp EditorStampFromDocument(const zk::platform::Json& document);

// Copies the stamp into the report and sets its savedByNewerEditor flag against this
// build. A null report is ignored.
void RecordEditorStamp(const EditorStamp& stamp, ProjectLoadReport* report);

}  // namespace mt::project
