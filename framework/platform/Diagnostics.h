#pragma once

// Services of crash reporting that the framework calls: the in-memory trail of
// recent diagnostic lines, the report of a failure caught at the edge of a
// background thread, and the alert request shown by native alerts.
//
// Every function here may be called from any thread and never throws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

// ---- Diagnostic trail --------------------------------------------------------

// The trail keeps the newest kDiagnosticTrailLines lines; a longer line is cut
// to kDiagnosticLineLimit characters. Crash reports and diagnostics packages
// include it, so it must stay small whatever the program logs.
inline constexpr std::size_t kDiagnosticTrailLines = 256;
inline constexpr std::size_t kDiagnosticLineLimit = 4096;

// Records one line in the trail (the oldest line goes when it is full).
// Called by AsyncLogger::Write for every log line before the line is queued.
// Never fails: when memory runs out the line is dropped.
void NoteDiagnostic(std::wstring_view line) noexcept;

// The trail, oldest line first.
std::vector<std::wstring> RecentDiagnostics();

// Empties the trail (for tests and after a diagnostics package was written).
void ClearDiagnostics();

// ---- Failures caught at a background thread's edge ------------------------------

// An exception that escapes a worker function, a range callback, a debounced
// task or a writer job would end the program. The framework catches it where
// its thread runs the work, reports it here and counts the job as failed.
//
// `where` names the kind of work ("work queue", "worker pool", ...), `what` is
// the exception's message (UTF-8; "unknown exception" when it had none).
//
// With a hook installed (normally one that writes to the application log) the
// report goes to the hook alone. Without one it is noted in the diagnostic
// trail and written to standard error, so reports made before the log exists,
// or after it is gone, are not lost. The hook runs on the failing thread,
// outside every lock of the framework; it must not throw (a throwing hook is
// ignored).
using WorkerFailureHook = std::function<void(std::string_view where, std::string_view what)>;
void SetWorkerFailureHook(WorkerFailureHook hook);
void ReportWorkerFailure(std::string_view where, std::string_view what) noexcept;

// Reports the exception being handled (call only inside a catch block).
void ReportCurrentException(std::string_view where) noexcept;

// ---- Alert requests -------------------------------------------------------------

enum class AlertKind : std::uint8_t {
  Information = 0,
  Warning = 1,
  Error = 2,
  Question = 3,
};

// Which buttons an alert has.
enum class AlertButtons : std::uint8_t {
  Ok = 0,
  YesNo = 1,
  YesNoCancel = 2,
  OkCancel = 3,
};

// A native alert as the caller words it. Texts are UI text (already in the
// user's language where the caller translated them).
struct AlertRequest {
  std::wstring message;  // the alert's main text
  std::wstring detail;   // the informative text under it
  AlertButtons buttons = AlertButtons::Ok;
  AlertKind kind = AlertKind::Information;
  int defaultButton = 0;             // 0 first, 1 second, 2 third button
  std::vector<std::wstring> labels;  // replaces the standard button titles by position
};

// The UI text rewrite lives with UI text (ui/Localization.h), a layer above
// this one, so it reaches alerts through its accessor: start-up installs
//     zk::platform::SetUiTextRewriteSource(&zk::ActiveUiTextRewrite);
// Until a source is installed (or while it answers none) texts are shown as
// they are.
using AlertTextRewrite = void (*)(std::wstring& text);
using AlertTextRewriteSource = AlertTextRewrite (*)();
void SetUiTextRewriteSource(AlertTextRewriteSource source);

// The request as the alert shows it: message, detail and every label passed
// through the active UI text rewrite; the other fields copied unchanged.
AlertRequest AlertRequestAsShown(const AlertRequest& request);

}  // namespace zk::platform
