#include "framework/platform/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace zk::platform {
namespace {

struct Trail {
  std::mutex mutex;
  std::deque<std::wstring> lines;
};

Trail& TheTrail() {
  // Never destroyed: background threads may still note lines while the
  // process runs its exit handlers.
  static Trail* trail = new Trail();
  return *trail;
}

struct FailureHookSlot {
  std::mutex mutex;
  WorkerFailureHook hook;
};

FailureHookSlot& TheFailureHook() {
  static FailureHookSlot* slot = new FailureHookSlot();
  return *slot;
}

void NoteFailureWithoutHook(std::string_view where, std::string_view what) noexcept {
  try {
    std::wstring line = L"Background failure in ";
    // The texts are ASCII labels and exception messages; a byte-wise widening
    // keeps this path free of the conversion library, which may be what failed.
    for (const char c : where) line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    line += L": ";
    for (const char c : what) line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    NoteDiagnostic(line);
  } catch (...) {}
  std::fprintf(stderr, "Background failure in %.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
               static_cast<int>(what.size()), what.data());
}

std::atomic<AlertTextRewriteSource> rewriteSource{nullptr};

}  // namespace

void NoteDiagnostic(std::wstring_view line) noexcept {
  try {
    std::wstring kept(line.substr(0, kDiagnosticLineLimit));
    Trail& trail = TheTrail();
    std::lock_guard lock(trail.mutex);
    if (trail.lines.size() >= kDiagnosticTrailLines) {
      trail.lines.pop_front();
    }
    trail.lines.push_back(std::move(kept));
  } catch (...) {
    // Out of memory: the line is dropped; noting must never fail.
  }
}

std::vector<std::wstring> RecentDiagnostics() {
  Trail& trail = TheTrail();
  std::lock_guard lock(trail.mutex);
  return {trail.lines.begin(), trail.lines.end()};
}

void ClearDiagnostics() {
  Trail& trail = TheTrail();
  std::lock_guard lock(trail.mutex);
  trail.lines.clear();
}

void SetWorkerFailureHook(WorkerFailureHook hook) {
  FailureHookSlot& slot = TheFailureHook();
  std::lock_guard lock(slot.mutex);
  slot.hook = std::move(hook);
}

void ReportWorkerFailure(std::string_view where, std::string_view what) noexcept {
  WorkerFailureHook hook;
  try {
    FailureHookSlot& slot = TheFailureHook();
    std::lock_guard lock(slot.mutex);
    hook = slot.hook;
  } catch (...) {}
  if (hook) {
    try {
      hook(where, what);
      return;
    } catch (...) {
      // A failing hook must not hide the report.
    }
  }
  NoteFailureWithoutHook(where, what);
}

void ReportCurrentException(std::string_view where) noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    ReportWorkerFailure(where, error.what());
  } catch (...) {
    ReportWorkerFailure(where, "unknown exception");
  }
}

void SetUiTextRewriteSource(AlertTextRewriteSource source) {
  rewriteSource.store(source, std::memory_order_release);
}

AlertRequest AlertRequestAsShown(const AlertRequest& request) {
  AlertRequest shown = request;
  const AlertTextRewriteSource source = rewriteSource.load(std::memory_order_acquire);
  const AlertTextRewrite rewrite = source != nullptr ? source() : nullptr;
  if (rewrite == nullptr) return shown;
  rewrite(shown.message);
  rewrite(shown.detail);
  for (std::wstring& label : shown.labels) rewrite(label);
  return shown;
}

}  // namespace zk::platform
