#include "project/file/ProjectIOQueue.h"

#include <new>
#include <utility>

namespace mt::project {

ProjectIOQueue::ProjectIOQueue() : worker_([this] { Run(); }) {}

ProjectIOQueue::~ProjectIOQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

uint64_t ProjectIOQueue::Load(std::filesystem::path path, uint64_t revision) {
  Request request;
  request.kind = Kind::Load;
  request.path = std::move(path);
  request.revision = revision;
  return Enqueue(std::move(request));
}

uint64_t ProjectIOQueue::Save(Project snapshot, std::filesystem::path path, uint64_t revision) {
  Request request;
  request.kind = Kind::Save;
  request.path = std::move(path);
  request.revision = revision;
  request.project = std::move(snapshot);
  return Enqueue(std::move(request));
}

uint64_t ProjectIOQueue::LoadRecovery(std::filesystem::path path, uint64_t revision) {
  Request request;
  request.kind = Kind::LoadRecovery;
  request.path = std::move(path);
  request.revision = revision;
  return Enqueue(std::move(request));
}

uint64_t ProjectIOQueue::SaveRecovery(Project snapshot, std::filesystem::path folder, uint64_t revision,
                                      uint64_t limit) {
  Request request;
  request.kind = Kind::SaveRecovery;
  request.path = std::move(folder);
  request.revision = revision;
  request.project = std::move(snapshot);
  request.limit = limit;
  return Enqueue(std::move(request));
}

uint64_t ProjectIOQueue::DiscoverRecoveries(std::filesystem::path folder, uint64_t limit, uint64_t revision) {
  Request request;
  request.kind = Kind::DiscoverRecoveries;
  request.path = std::move(folder);
  request.revision = revision;
  request.limit = limit;
  return Enqueue(std::move(request));
}

uint64_t ProjectIOQueue::Enqueue(Request request) {
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return 0;
    id = nextId_++;
    request.id = id;
    pending_.push_back(std::move(request));
    busy_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
  return id;
}

void ProjectIOQueue::WaitForIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_.load(std::memory_order_acquire); });
}

std::vector<ProjectIOQueue::Completed> ProjectIOQueue::TakeCompleted() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(completed_, {});
}

void ProjectIOQueue::Run() {
  for (;;) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) {
        busy_.store(false, std::memory_order_release);
        changed_.notify_all();
        return;
      }
      request = std::move(pending_.front());
      pending_.pop_front();
    }
    Completed done;
    try {
      done = Execute(request);
    } catch (const std::bad_alloc&) {
      done = Completed{};
      done.error =
          "There was not enough memory to finish the project operation. Close other documents or "
          "applications and try again.";
    }
    done.id = request.id;
    done.kind = request.kind;
    done.revision = request.revision;
    if (done.path.empty()) done.path = request.path;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      completed_.push_back(std::move(done));
      if (pending_.empty()) busy_.store(false, std::memory_order_release);
    }
    changed_.notify_all();
  }
}

ProjectIOQueue::Completed ProjectIOQueue::Execute(Request& request) {
  Completed done;
  done.id = request.id;
  done.kind = request.kind;
  done.path = request.path;
  done.revision = request.revision;
  switch (request.kind) {
    case Kind::Load:
      done.ok = LoadProject(request.path, &done.project, &done.report, &done.error);
      break;
    case Kind::Save:
      request.project.SetPath(request.path);
      done.ok = SaveProject(request.project, request.path, &done.error, &done.warning);
      if (done.ok) done.fileState = request.project.FileState();
      break;
    case Kind::LoadRecovery:
      done.ok = LoadRecoveryProject(request.path, &done.project, &done.recovery, &done.error, &done.report);
      break;
    case Kind::SaveRecovery:
      done.ok = SaveRecoveryProject(request.project, request.path, request.revision, &done.recovery, &done.error);
      if (done.ok) {
        done.path = done.recovery.path;
        // Prunes the copies beyond the limit and those a later save made stale.
        (void)DiscoverRecoveryProjects(request.path, request.limit, nullptr);
      }
      break;
    case Kind::DiscoverRecoveries:
      done.recoveries = DiscoverRecoveryProjects(request.path, request.limit, &done.error);
      done.ok = done.error.empty();
      break;
  }
  return done;
}

}  // namespace mt::project
