#include "framework/platform/AsyncWriter.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/DurableFile.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace zk::platform {
namespace detail {

// The queue, coalescing and worker shared by the JSON and text writers; what
// a job writes is the content's business.
class AsyncFileWriterCore {
 public:
  struct Content {
    virtual ~Content() = default;
    virtual bool WriteTo(const std::filesystem::path& path) = 0;
  };

  explicit AsyncFileWriterCore(const char* label) : label_(label) {
    thread_ = std::thread([this] { WorkerLoop(); });
  }

  ~AsyncFileWriterCore() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  bool Write(const std::filesystem::path& path, std::unique_ptr<Content> content) {
    if (path.empty()) return false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      auto waiting = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.path == path; });
      if (waiting != jobs_.end()) {
        std::swap(waiting->content, content);  // the replaced content dies outside the lock
      } else if (jobs_.size() >= kAsyncWriterMaxJobs) {
        return false;
      } else {
        jobs_.push_back({path, std::move(content)});
      }
    }
    wake_.notify_all();
    return true;
  }

  void Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

  std::vector<AsyncWriteCompletion> TakeCompleted() {
    std::vector<AsyncWriteCompletion> taken;
    std::lock_guard lock(mutex_);
    taken.swap(completed_);
    return taken;
  }

  std::size_t PendingSize() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

  void SetCompletionCallback(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    std::swap(callback_, callback);
  }

 private:
  struct Job {
    std::filesystem::path path;
    std::unique_ptr<Content> content;
  };

  void WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      if (jobs_.empty()) break;  // stopping, everything written

      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();

      bool success = false;
      try {
        success = job.content->WriteTo(job.path);
      } catch (...) {
        ReportCurrentException(label_);
      }
      job.content.reset();

      lock.lock();
      completed_.push_back({std::move(job.path), success});
      busy_ = false;
      std::function<void()> callback = callback_;
      lock.unlock();
      idle_.notify_all();
      if (callback) {
        try {
          callback();
        } catch (...) {
          ReportCurrentException(label_);
        }
      }
      callback = nullptr;
      lock.lock();
    }
    busy_ = false;
    lock.unlock();
    idle_.notify_all();
  }

  const char* label_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // wakes the worker
  std::condition_variable idle_;  // wakes Flush callers
  std::deque<Job> jobs_;
  std::vector<AsyncWriteCompletion> completed_;
  std::function<void()> callback_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace detail

namespace {

struct JsonContent final : detail::AsyncFileWriterCore::Content {
  explicit JsonContent(Json d) : document(std::move(d)) {}
  bool WriteTo(const std::filesystem::path& path) override { return Json::WriteFile(path, document, 2); }
  Json document;
};

struct TextContent final : detail::AsyncFileWriterCore::Content {
  explicit TextContent(std::string t) : text(std::move(t)) {}

  bool WriteTo(const std::filesystem::path& path) override {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
      std::error_code error;
      std::filesystem::create_directories(parent, error);
      if (error) return false;
    }
    return CreateFileAtomically(path, [this](const std::filesystem::path& staging) {
      std::ofstream out(staging, std::ios::binary | std::ios::trunc);
      if (!out) return false;
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.close();
      return !out.fail();
    });
  }

  std::string text;
};

}  // namespace

AsyncJsonWriter::AsyncJsonWriter() : core_(std::make_unique<detail::AsyncFileWriterCore>("async JSON writer")) {}
AsyncJsonWriter::~AsyncJsonWriter() = default;

bool AsyncJsonWriter::Write(const std::filesystem::path& path, Json document) {
  if (path.empty()) return false;
  return core_->Write(path, std::make_unique<JsonContent>(std::move(document)));
}

void AsyncJsonWriter::Flush() {
  core_->Flush();
}

std::vector<AsyncWriteCompletion> AsyncJsonWriter::TakeCompleted() {
  return core_->TakeCompleted();
}

std::size_t AsyncJsonWriter::PendingSize() const {
  return core_->PendingSize();
}

AsyncTextWriter::AsyncTextWriter() : core_(std::make_unique<detail::AsyncFileWriterCore>("async text writer")) {}
AsyncTextWriter::~AsyncTextWriter() = default;

bool AsyncTextWriter::Write(const std::filesystem::path& path, std::string text) {
  if (path.empty()) return false;
  return core_->Write(path, std::make_unique<TextContent>(std::move(text)));
}

void AsyncTextWriter::SetCompletionCallback(std::function<void()> callback) {
  core_->SetCompletionCallback(std::move(callback));
}

std::vector<AsyncWriteCompletion> AsyncTextWriter::TakeCompleted() {
  return core_->TakeCompleted();
}

}  // namespace zk::platform
