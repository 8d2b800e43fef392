#pragma once

// Writers that keep file output off the UI thread, each with one worker thread
// of its own (at the default class).
//
// AsyncJsonWriter writes JSON documents (settings, the watch-folder list and
// other state files) durably: staging file, backup copy, atomic replace.
// AsyncTextWriter writes UTF-8 text files atomically, creating missing folders.
//
// Both coalesce by path: a Write for a path that already waits replaces the
// waiting content in place, so a burst of saves of one document writes only
// the newest version. Each finished write is reported back as a completion
// record that the owner collects with TakeCompleted, normally on the UI
// thread in a tick stage.
//
// Every write accepted before destruction is carried out: the destructor lets
// the worker drain the queue before the thread ends. After destruction has
// begun new writes are refused.
//
// Threads: every public member may be called from any thread. The document or
// text is moved into the job, so the caller keeps no shared reference. File
// work runs outside the writer's mutex.
//
// Failures: a refused Write returns false (the caller may retry on a later
// tick); a failed file write is reported only by its completion record (not
// retried). An exception thrown while writing is caught on the worker,
// reported through ReportWorkerFailure (Diagnostics.h) and the write fails.

#include "framework/platform/Json.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk::platform {

// One finished write.
struct AsyncWriteCompletion {
  std::filesystem::path path;
  bool success = false;
};

// Most jobs that may wait at once in one writer (distinct paths).
inline constexpr std::size_t kAsyncWriterMaxJobs = 256;

namespace detail {
class AsyncFileWriterCore;
}

class AsyncJsonWriter {
 public:
  AsyncJsonWriter();
  ~AsyncJsonWriter();
  AsyncJsonWriter(const AsyncJsonWriter&) = delete;
  AsyncJsonWriter& operator=(const AsyncJsonWriter&) = delete;

  // Queues `document` for `path`, written indented by 2. False for an empty
  // path, after destruction began, or when kAsyncWriterMaxJobs other paths
  // wait. A waiting job of an equal path gets the new document and keeps
  // its place.
  bool Write(const std::filesystem::path& path, Json document);

  // Waits until no job waits and the worker is not writing.
  void Flush();

  // Completed writes, oldest first; the list is left empty.
  std::vector<AsyncWriteCompletion> TakeCompleted();

  // Number of waiting jobs (not counting one being written).
  std::size_t PendingSize() const;

 private:
  std::unique_ptr<detail::AsyncFileWriterCore> core_;
};

class AsyncTextWriter {
 public:
  AsyncTextWriter();
  ~AsyncTextWriter();
  AsyncTextWriter(const AsyncTextWriter&) = delete;
  AsyncTextWriter& operator=(const AsyncTextWriter&) = delete;

  // Queues the UTF-8 `text` for `path`, with the same rules as
  // AsyncJsonWriter::Write. The folders of the path are created when missing.
  bool Write(const std::filesystem::path& path, std::string text);

  // Replaces the callback called after each finished write. It runs on the
  // worker thread, outside the lock. Empty at construction.
  void SetCompletionCallback(std::function<void()> callback);

  // Completed writes, oldest first; the list is left empty.
  std::vector<AsyncWriteCompletion> TakeCompleted();

 private:
  std::unique_ptr<detail::AsyncFileWriterCore> core_;
};

}  // namespace zk::platform
