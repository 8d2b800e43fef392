#pragma once
// Runs project file work off the UI thread: opening and saving projects, and writing,
// reading and listing recovery copies. One worker thread per queue executes requests one
// at a time in the order they were queued and records a completion for each; the owner
// takes the completions with TakeCompleted (in finishing order, which is request order).
//
// Threads: the owner's thread (the UI thread) calls every member; the worker runs the
// work outside the lock. `Busy` may be polled from any thread. Requests carry
// copy-on-write snapshots, so the live project may be edited while a save runs.
//
// The application keeps two queues: one for Load/Save, one for recovery copies, on
// which it calls WaitForIdle at shutdown. Destroying a queue runs every request already
// accepted, then discards the completions nobody took.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "project/Project.h"
#include "project/ProjectFileState.h"
#include "project/file/ProjectFile.h"
#include "project/file/RecoveryProject.h"

namespace mt::project {

class ProjectIOQueue {
 public:
  enum class Kind : int32_t { Load = 0, Save = 1, LoadRecovery = 2, SaveRecovery = 3, DiscoverRecoveries = 4 };

  struct Request {
    uint64_t id = 0;
    Kind kind = Kind::Load;
    std::filesystem::path path;  // project file, recovery copy or recovery folder
    uint64_t revision = 0;       // the caller's document revision, handed back
    Project project;             // the snapshot to save (Save, SaveRecovery)
    uint64_t limit = 0;          // recovery copies to keep (SaveRecovery, DiscoverRecoveries)
  };

  struct Completed {
    uint64_t id = 0;
    Kind kind = Kind::Load;
    std::filesystem::path path;  // the request's; after a SaveRecovery, the copy written
    uint64_t revision = 0;
    bool ok = false;
    Project project;                              // Load, LoadRecovery: the project read
    ProjectFileState fileState;                   // Save (on success): the saved snapshot's file state
    ProjectLoadReport report;                     // Load, LoadRecovery
    ProjectRecoveryInfo recovery;                 // SaveRecovery, LoadRecovery
    std::vector<ProjectRecoveryInfo> recoveries;  // DiscoverRecoveries, newest first
    std::string error;
    std::string warning;  // Save
  };

  // Starts the worker; throws std::system_error when no thread can be made.
  ProjectIOQueue();
  // Runs every accepted request, then stops the worker.
  ~ProjectIOQueue();
  ProjectIOQueue(const ProjectIOQueue&) = delete;
  ProjectIOQueue& operator=(const ProjectIOQueue&) = delete;

  // Each returns the request's id (1, 2, 3 ... across all kinds) or 0 when the queue is
  // stopping and nothing was queued.
  uint64_t Load(std::filesystem::path path, uint64_t revision);
  uint64_t Save(Project snapshot, std::filesystem::path path, uint64_t revision);
  uint64_t LoadRecovery(std::filesystem::path path, uint64_t revision);
  uint64_t SaveRecovery(Project snapshot, std::filesystem::path folder, uint64_t revision, uint64_t limit);
  uint64_t DiscoverRecoveries(std::filesystem::path folder, uint64_t limit, uint64_t revision);

  // Blocks until every accepted request has finished.
  void WaitForIdle();
  // Moves out the completions gathered so far.
  std::vector<Completed> TakeCompleted();
  // True from the acceptance of a request until nothing is pending after one finishes.
  bool Busy() const noexcept { return busy_.load(std::memory_order_acquire); }

 private:
  uint64_t Enqueue(Request request);
  void Run();
  static Completed Execute(Request& request);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Request> pending_;
  std::vector<Completed> completed_;
  std::atomic<bool> busy_{false};
  uint64_t nextId_ = 1;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace mt::project
