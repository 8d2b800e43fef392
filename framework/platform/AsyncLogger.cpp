#include "framework/platform/AsyncLogger.h"

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zk::platform {
namespace {

unsigned long long MonotonicMilliseconds() {
  using namespace std::chrono;
  return static_cast<unsigned long long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Appends one batch; a file that cannot be opened drops the batch.
void AppendLines(const std::filesystem::path& path, const std::vector<std::wstring>& lines) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  for (const std::wstring& line : lines) {
    const std::string utf8 = zk::ToUtf8(line);
    // "[%llu] %.*s\n", with the text written by length so that a NUL inside
    // a line does not cut it short.
    std::fprintf(file, "[%llu] ", MonotonicMilliseconds());
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fputc('\n', file);
  }
  std::fclose(file);
}

}  // namespace

struct AsyncLogger::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::filesystem::path path;
  std::vector<std::wstring> lines;
  bool stopping = false;
  std::thread thread;

  void WorkerLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || (!path.empty() && !lines.empty()); });
      if (path.empty()) break;  // stopping without a file: the waiting lines are dropped
      std::vector<std::wstring> batch;
      batch.swap(lines);
      const std::filesystem::path target = path;
      lock.unlock();
      if (!batch.empty()) {
        try {
          AppendLines(target, batch);
        } catch (...) {
          ReportCurrentException("async logger");
        }
      }
      batch.clear();
      lock.lock();
      if (stopping && lines.empty()) break;
    }
  }
};

AsyncLogger::AsyncLogger() : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get()] { state->WorkerLoop(); });
}

AsyncLogger::~AsyncLogger() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  state_->thread.join();
}

void AsyncLogger::SetPath(const std::filesystem::path& path) {
  {
    std::lock_guard lock(state_->mutex);
    state_->path = path;
  }
  state_->wake.notify_all();
}

void AsyncLogger::Write(std::wstring_view line) {
  NoteDiagnostic(line);
  std::wstring queued(line);
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->lines.push_back(std::move(queued));
  }
  state_->wake.notify_one();
}

}  // namespace zk::platform
