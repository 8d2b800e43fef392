#pragma once
// Test helper: runs part of a test in a forked child, for what must not touch the
// test process itself (another user id, a private mount namespace, a kill).
//
// The body returns its failures as text, one line each ("" when everything held),
// or a line starting with kChildSkip when the machine cannot run it. An alarm
// ends a child that hangs, so a fault fails the test instead of stalling it.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk::test {

inline constexpr std::string_view kChildSkip = "skip: ";

struct ChildOutcome {
  bool skipped = false;
  std::string text;  // the failures, or the reason of the skip
};

// Forks, runs `body` in the child with an alarm of `limitSeconds`, and returns
// what it reported. A child that ends without reporting (a signal, a crash)
// reports that as its failure.
inline ChildOutcome RunInChild(const std::function<std::string()>& body, unsigned limitSeconds = 60) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {false, "no pipe to a child could be made"};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return {false, "no child could be started"};
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::alarm(limitSeconds);
    const std::string text = body();
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(pipeEnds[1], data, left);
      if (n <= 0) break;
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    text += "the child ended without finishing (signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) +
            ")\n";
  }
  if (text.rfind(kChildSkip, 0) == 0) return {true, text.substr(kChildSkip.size())};
  return {false, text};
}

// In a child: gives up root for the unprivileged account "nobody" (uid and gid
// 65534), so that permission bits apply again. False when that is not possible.
inline bool BecomeUnprivilegedUser() {
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNoGroup = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

}  // namespace zk::test

// Reports a child's outcome in the calling test: a skip, or its failures.
#define VU_EXPECT_CHILD_PASSES(outcome)                        \
  do {                                                         \
    const ::zk::test::ChildOutcome vuChildOutcome = (outcome); \
    if (vuChildOutcome.skipped) {                              \
      GTEST_SKIP() << vuChildOutcome.text;                     \
    }                                                          \
    EXPECT_EQ(vuChildOutcome.text, "");                        \
  } while (false)
