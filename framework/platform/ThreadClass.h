#pragma once

// Scheduling classes of threads, and the places where a process is forked.
//
// Background threads (work-queue workers, worker-pool threads, the debounced
// task) lower themselves to the utility class once, when they start, so that
// they never compete with the UI thread. The asynchronous file writers and the
// logger keep the default class.
//
// On this platform a class is a nice value of the calling thread (Linux keeps
// one per thread):
//
//   class            nice
//   user-initiated      0
//   default             0
//   utility            10
//   background         19
//
// A thread is never raised above the nice value it already has by the lower
// classes: asking for utility on a thread that is already at 19 keeps 19.
// Going back up (to default or user-initiated) needs a privilege that ordinary
// processes lack; without it the thread stays where it is.
//
// Each call affects only the calling thread and returns true when the thread
// now runs at (or below) the asked class; false when the system refused.

namespace zk::platform {

bool SetCurrentThreadUtilityPriority();
bool SetCurrentThreadBackgroundPriority();
bool SetCurrentThreadInteractivePriority();
bool SetCurrentThreadNormalPriority();

// The calling thread's nice value (0 is the default; higher is lower priority).
int CurrentThreadNiceValue();

// Fork-for-exec hooks. Another platform prepares a child process here or ends
// forked copies of the process before starting threads; on this platform both
// do nothing. They mark the places: a scope around code that forks to run
// another program, and a call before a queue starts its threads.
class ForkForExecScope {
 public:
  ForkForExecScope() = default;
  ~ForkForExecScope() = default;
  ForkForExecScope(const ForkForExecScope&) = delete;
  ForkForExecScope& operator=(const ForkForExecScope&) = delete;
};

void EndForkedCopiesWithoutTeardown();

}  // namespace zk::platform
