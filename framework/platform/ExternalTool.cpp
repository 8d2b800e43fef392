#include "framework/platform/ExternalTool.h"

#include "framework/core/Unicode.h"
#include "framework/platform/AppPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSearchFolders[] = {"/opt/homebrew/bin", "/usr/local/bin", "/opt/local/bin"};

// The automation channel's secret: a child must never learn it.
constexpr std::string_view kScrubbedVariables[] = {"ZK_LINK_NONCE"};

bool IsScrubbed(const char* entry) {
  const std::string_view text(entry);
  for (std::string_view name : kScrubbedVariables)
    if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') return true;
  return false;
}

std::vector<char*> ChildEnvironment() {
  std::vector<char*> env;
  for (char** entry = environ; entry && *entry; ++entry)
    if (!IsScrubbed(*entry)) env.push_back(*entry);
  env.push_back(nullptr);
  return env;
}

struct Argv {
  std::vector<std::string> texts;
  std::vector<char*> pointers;

  Argv(const fs::path& program, const std::vector<std::wstring>& arguments) {
    texts.push_back(program.native());
    for (const std::wstring& argument : arguments) texts.push_back(ToUtf8(argument));
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
  }
};

// Spawn attributes that give the child default signal handling and an empty
// signal mask, whatever this process ignores or blocks.
struct SpawnAttributes {
  posix_spawnattr_t attr{};
  bool ready = false;

  SpawnAttributes() {
    if (posix_spawnattr_init(&attr) != 0) return;
    ready = true;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() {
    if (ready) posix_spawnattr_destroy(&attr);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

struct FileActions {
  posix_spawn_file_actions_t actions{};
  bool ready = false;

  FileActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
  ~FileActions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

void CloseFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Reads what the pipe holds now, in blocks of `blockSize`; stops at the end
// of the data or when nothing more is available yet.
template <class Sink>
void Drain(int fd, std::size_t blockSize, Sink&& sink) {
  if (fd < 0) return;
  std::vector<char> buffer(blockSize);
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    sink(buffer.data(), static_cast<std::size_t>(got));
  }
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void AddCandidate(std::vector<fs::path>& list, const fs::path& path) {
  if (path.empty() || !IsExecutableFile(path)) return;
  fs::path normal = path.lexically_normal();
  if (std::find(list.begin(), list.end(), normal) == list.end()) list.push_back(std::move(normal));
}

}  // namespace

bool IsExecutableFile(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::is_regular_file(status) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<fs::path> ExternalToolCandidates(const std::wstring& name, const fs::path& explicitPath,
                                             const std::vector<fs::path>& extraCandidates) {
  std::vector<fs::path> list;
  const fs::path file = PathFromUtf8(ToUtf8(name));
  AddCandidate(list, explicitPath);
  if (!name.empty()) {
    if (const auto paths = ResolveAppPaths(); paths && !paths->resourceDirectory.empty())
      AddCandidate(list, paths->resourceDirectory / file);
    if (const char* searchPath = std::getenv("PATH")) {
      const std::string_view text(searchPath);
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t end = text.find(':', start);
        if (end == std::string_view::npos) end = text.size();
        const fs::path folder(std::string(text.substr(start, end - start)));
        if (!folder.empty() && folder.is_absolute()) AddCandidate(list, folder / file);
        start = end + 1;
      }
    }
    for (const char* folder : kSearchFolders) AddCandidate(list, fs::path(folder) / file);
  }
  for (const fs::path& extra : extraCandidates) AddCandidate(list, extra);
  return list;
}

std::optional<fs::path> FindExternalTool(const std::wstring& name, const fs::path& explicitPath,
                                         const std::vector<fs::path>& extraCandidates) {
  std::vector<fs::path> list = ExternalToolCandidates(name, explicitPath, extraCandidates);
  if (list.empty()) return std::nullopt;
  return std::move(list.front());
}

ExternalToolResult RunExternalTool(const ExternalToolRequest& request) {
  ExternalToolResult result;
  if (!IsExecutableFile(request.program)) return result;

  int capture[2] = {-1, -1};
  int standardOut[2] = {-1, -1};
  if (::pipe2(capture, O_CLOEXEC) != 0) return result;
  if (request.onStdout && ::pipe2(standardOut, O_CLOEXEC) != 0) {
    CloseFd(capture[0]);
    CloseFd(capture[1]);
    return result;
  }
  if (!SetNonBlocking(capture[0]) || (standardOut[0] >= 0 && !SetNonBlocking(standardOut[0]))) {
    for (int* fd : {&capture[0], &capture[1], &standardOut[0], &standardOut[1]}) CloseFd(*fd);
    return result;
  }

  Argv argv(request.program, request.arguments);
  std::vector<char*> env = ChildEnvironment();
  FileActions files;
  SpawnAttributes attributes;
  pid_t child = -1;
  bool spawned = false;
  if (files.ready && attributes.ready) {
    const int outTarget = standardOut[1] >= 0 ? standardOut[1] : capture[1];
    bool ok = posix_spawn_file_actions_adddup2(&files.actions, outTarget, STDOUT_FILENO) == 0 &&
              posix_spawn_file_actions_adddup2(&files.actions, capture[1], STDERR_FILENO) == 0 &&
              // Nothing of this process beyond the three standard streams reaches the child.
              posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1) == 0;
    if (ok && !request.workingDirectory.empty())
      ok = posix_spawn_file_actions_addchdir_np(&files.actions, request.workingDirectory.c_str()) == 0;
    spawned = ok && posix_spawn(&child, request.program.c_str(), &files.actions, &attributes.attr, argv.pointers.data(),
                                env.data()) == 0;
  }
  CloseFd(capture[1]);
  CloseFd(standardOut[1]);
  if (!spawned) {
    CloseFd(capture[0]);
    CloseFd(standardOut[0]);
    return result;
  }

  result.started = true;
  const auto start = std::chrono::steady_clock::now();
  auto captureSink = [&](const char* bytes, std::size_t size) {
    if (request.onOutput) request.onOutput(bytes, size);
    if (result.output.size() < request.maxOutputBytes)
      result.output.append(bytes, std::min(size, request.maxOutputBytes - result.output.size()));
  };
  auto stdoutSink = [&](const char* bytes, std::size_t size) {
    if (request.onStdout) request.onStdout(bytes, size);
  };
  const auto pause = std::chrono::milliseconds(request.onStdout || request.onOutput ? 1 : 15);

  int status = 0;
  bool haveStatus = false;
  while (true) {
    Drain(capture[0], 4096, captureSink);
    Drain(standardOut[0], 65536, stdoutSink);
    const pid_t waited = ::waitpid(child, &status, WNOHANG);
    if (waited == child) {
      haveStatus = true;
      break;
    }
    if (waited < 0 && errno != EINTR) break;
    bool killed = false;
    if (request.cancelled && request.cancelled()) {
      result.cancelled = true;
      ::kill(child, SIGKILL);
      killed = true;
    }
    if (!killed && request.timeoutMs > 0 &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(request.timeoutMs)) {
      result.timedOut = true;
      ::kill(child, SIGKILL);
      killed = true;
    }
    if (killed) {
      pid_t done;
      do {
        done = ::waitpid(child, &status, 0);
      } while (done < 0 && errno == EINTR);
      haveStatus = done == child;
      break;
    }
    std::this_thread::sleep_for(pause);
  }

  Drain(capture[0], 4096, captureSink);
  CloseFd(capture[0]);
  Drain(standardOut[0], 65536, stdoutSink);
  CloseFd(standardOut[0]);

  if (haveStatus) {
    if (WIFSIGNALED(status))
      result.exitCode = 128 + WTERMSIG(status);
    else if (WIFEXITED(status))
      result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

bool LaunchExternalTool(const fs::path& program, const std::vector<std::wstring>& arguments,
                        const fs::path& workingDirectory) {
  if (!IsExecutableFile(program)) return false;
  Argv argv(program, arguments);
  std::vector<char*> env = ChildEnvironment();
  FileActions files;
  SpawnAttributes attributes;
  if (!files.ready || !attributes.ready) return false;
  if (posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1) != 0) return false;
  if (!workingDirectory.empty() && posix_spawn_file_actions_addchdir_np(&files.actions, workingDirectory.c_str()) != 0)
    return false;
  pid_t child = -1;
  if (posix_spawn(&child, program.c_str(), &files.actions, &attributes.attr, argv.pointers.data(), env.data()) != 0)
    return false;
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
  return true;
}

}  // namespace zk::platform
