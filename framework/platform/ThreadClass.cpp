#include "framework/platform/ThreadClass.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

namespace zk::platform {
namespace {

constexpr int kInteractiveNice = 0;
constexpr int kNormalNice = 0;
constexpr int kUtilityNice = 10;
constexpr int kBackgroundNice = 19;

id_t CurrentThreadId() {
  return static_cast<id_t>(::syscall(SYS_gettid));
}

// Moves the calling thread to `nice`. Lower classes never raise a thread that
// already runs lower than asked.
bool SetCurrentThreadNice(int nice, bool lowerOnly) {
  const int current = CurrentThreadNiceValue();
  if (current == nice || (lowerOnly && current > nice)) {
    return true;
  }
  return ::setpriority(PRIO_PROCESS, CurrentThreadId(), nice) == 0;
}

}  // namespace

int CurrentThreadNiceValue() {
  // getpriority can legitimately return -1, so errors are told apart by errno.
  errno = 0;
  const int value = ::getpriority(PRIO_PROCESS, CurrentThreadId());
  return (value == -1 && errno != 0) ? 0 : value;
}

bool SetCurrentThreadUtilityPriority() {
  return SetCurrentThreadNice(kUtilityNice, true);
}

bool SetCurrentThreadBackgroundPriority() {
  return SetCurrentThreadNice(kBackgroundNice, true);
}

bool SetCurrentThreadInteractivePriority() {
  return SetCurrentThreadNice(kInteractiveNice, false);
}

bool SetCurrentThreadNormalPriority() {
  return SetCurrentThreadNice(kNormalNice, false);
}

void EndForkedCopiesWithoutTeardown() {}

}  // namespace zk::platform
