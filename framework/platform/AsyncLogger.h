#pragma once

// The application log: lines appended to one file by a worker thread of the
// logger's own (at the default class), so that logging never waits for disk.
//
// Each line is written as
//     "[<ms>] <line>\n"
// where <ms> is the monotonic clock in milliseconds when the line is written
// (not when it was logged) and the line is converted to UTF-8. The worker
// takes all waiting lines at once and opens the file once per batch. The file
// is appended without size limit or rotation; the owner chooses the path.
//
// Every line is first noted in the diagnostic trail (Diagnostics.h), so crash
// reports hold recent lines even when the file cannot be written.
//
// Threads: every public member may be called from any thread.
//
// Failures: lines that cannot be written (no path ever set, a file that cannot
// be opened) are lost silently; the diagnostic trail still has them.

#include <filesystem>
#include <memory>
#include <string_view>

namespace zk::platform {

class AsyncLogger {
 public:
  // Starts the worker; no path is set yet, so lines wait.
  AsyncLogger();
  // Writes the waiting lines when a path is set, then ends the worker.
  ~AsyncLogger();
  AsyncLogger(const AsyncLogger&) = delete;
  AsyncLogger& operator=(const AsyncLogger&) = delete;

  // Sets the log file (created when missing). Lines logged before a path was
  // set are written to it now, in order.
  void SetPath(const std::filesystem::path& path);

  // Notes the line in the diagnostic trail, then queues it. Never blocks on
  // file output; dropped once destruction has begun.
  void Write(std::wstring_view line);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zk::platform
