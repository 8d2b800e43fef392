#pragma once

// Command-line programs run as child processes (the offline speech recognizer
// runs one for every transcription): finding them by name, running them with
// their output captured under a byte cap, a time limit and a cancellation
// test, and starting one in the background.
//
// Children are started with posix_spawn, never through a shell: arguments reach
// the program exactly as given. A child inherits the environment except
// ZK_LINK_NONCE (the automation channel's secret), and no descriptor of this
// process except standard input (and the pipes made for it).
//
// Free functions; any thread; nothing throws.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk::platform {

struct ExternalToolRequest {
  std::filesystem::path program;           // the executable; also passed as the first argument
  std::vector<std::wstring> arguments;     // further arguments, passed as UTF-8
  std::filesystem::path workingDirectory;  // empty: this process's current folder
  std::function<bool()> cancelled;         // may be empty; polled while the child runs; true kills it
  std::int64_t timeoutMs = 0;              // limit from the start in ms; 0 or less: none
  std::size_t maxOutputBytes = 0;          // the most bytes `output` keeps (the first ones)
  // When given, standard output goes to its own pipe and only to this callback.
  std::function<void(const char* bytes, std::size_t size)> onStdout;
  // When given, receives every chunk of the captured stream as it arrives, also beyond the cap.
  std::function<void(const char* bytes, std::size_t size)> onOutput;
};

struct ExternalToolResult {
  bool started = false;        // the child process was started
  bool cancelled = false;      // killed because `cancelled` answered true
  bool timedOut = false;       // killed because the time limit passed
  std::int32_t exitCode = -1;  // 0..255; 128 + signal when a signal ended it; -1 when not started
  // Standard error, and standard output too when onStdout is empty; at most
  // maxOutputBytes bytes.
  std::string output;
};

// Not empty, a regular file, and executable by this process.
bool IsExecutableFile(const std::filesystem::path& path);

// The executables that `name` may mean, best first, each once (lexically
// normal), only those that pass IsExecutableFile:
//   1. explicitPath;
//   2. the program's own folder (AppPaths::resourceDirectory) joined with the
//      name: the tools the program ships win over same-named ones elsewhere;
//   3. each absolute element of PATH joined with the name (empty and relative
//      elements are skipped: they would make the current folder decide);
//   4. "/opt/homebrew/bin", "/usr/local/bin", "/opt/local/bin" joined with the name;
//   5. extraCandidates as given.
std::vector<std::filesystem::path> ExternalToolCandidates(const std::wstring& name,
                                                          const std::filesystem::path& explicitPath,
                                                          const std::vector<std::filesystem::path>& extraCandidates);

// The first candidate, if any.
std::optional<std::filesystem::path> FindExternalTool(const std::wstring& name,
                                                      const std::filesystem::path& explicitPath,
                                                      const std::vector<std::filesystem::path>& extraCandidates);

// Runs the program and blocks until it ended. Cancellation and the time limit
// kill the child at once (SIGKILL, exit code 137). The callbacks run on the
// calling thread. A missing or non-executable program, a pipe or a spawn that
// fails give started false and exit code -1.
ExternalToolResult RunExternalTool(const ExternalToolRequest& request);

// Starts the program without waiting (output not redirected). A detached
// thread reaps the child when it ends. False when it could not be started.
bool LaunchExternalTool(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                        const std::filesystem::path& workingDirectory);

}  // namespace zk::platform
