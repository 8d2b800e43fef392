#include "framework/platform/ExternalTool.h"

#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

using zk::test::ScopedEnv;

class ExternalToolTest : public ::testing::Test {
 protected:
  // A shell script made executable (or not).
  fs::path Script(const fs::path& path, const std::string& body, bool executable = true) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
    return path;
  }

  ExternalToolResult Run(const fs::path& program, std::vector<std::wstring> arguments = {}) {
    ExternalToolRequest request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.maxOutputBytes = 1 << 20;
    return RunExternalTool(request);
  }

  zk::test::TempDir temp_{"zk-tools"};
  fs::path root_ = fs::canonical(temp_.path());
};

TEST_F(ExternalToolTest, ExitStatusAndCapturedOutput) {
  struct Case {
    const char* name;
    std::string body;
    bool started;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {"success", "echo out; echo err >&2", true, 0, "out\nerr\n"},
      {"exit status 3", "exit 3", true, 3, ""},
      {"killed by signal 15 from outside", "kill -TERM $$; sleep 5", true, 143, ""},
      {"status 255", "exit 255", true, 255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExternalToolResult result = Run(Script(root_ / "tool.sh", c.body));
    EXPECT_EQ(result.started, c.started);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.output, c.output);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.cancelled);
  }
}

TEST_F(ExternalToolTest, WhatIsNotARunnableFileIsNotStarted) {
  const fs::path plain = Script(root_ / "plain.sh", "exit 0", false);
  for (const fs::path& program : {root_, plain, root_ / "missing", fs::path()}) {
    const ExternalToolResult result = Run(program);
    EXPECT_FALSE(result.started) << program;
    EXPECT_EQ(result.exitCode, -1) << program;
  }
  EXPECT_FALSE(LaunchExternalTool(root_, {}, {}));
  EXPECT_FALSE(IsExecutableFile(plain));
}

TEST_F(ExternalToolTest, TimeLimitAndCancellationKillTheChild) {
  ExternalToolRequest request;
  request.program = Script(root_ / "sleepy.sh", "echo started >&2; exec sleep 30");
  request.timeoutMs = 200;
  request.maxOutputBytes = 100;
  ExternalToolResult result = RunExternalTool(request);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.exitCode, 137);

  int polls = 0;
  request.timeoutMs = 0;
  request.cancelled = [&] { return ++polls >= 3; };
  result = RunExternalTool(request);
  EXPECT_TRUE(result.cancelled);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 137);
  EXPECT_EQ(polls, 3);
}

TEST_F(ExternalToolTest, OutputIsCappedWhileTheCallbackSeesEverything) {
  ExternalToolRequest request;
  request.program =
      Script(root_ / "loud.sh", "i=0; while [ $i -lt 1000 ]; do printf '%09d\\n' $i >&2; i=$((i+1)); done");
  request.maxOutputBytes = 100;
  std::string streamed;
  request.onOutput = [&](const char* bytes, std::size_t size) { streamed.append(bytes, size); };
  const ExternalToolResult result = RunExternalTool(request);
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(streamed.size(), 10000u);
  EXPECT_EQ(result.output, streamed.substr(0, 100));
}

TEST_F(ExternalToolTest, StandardOutputGoesOnlyToItsCallbackWhenGiven) {
  ExternalToolRequest request;
  request.program = Script(root_ / "both.sh", "echo to-stdout; echo to-stderr >&2");
  request.maxOutputBytes = 1000;
  std::string stdoutText;
  request.onStdout = [&](const char* bytes, std::size_t size) { stdoutText.append(bytes, size); };
  const ExternalToolResult result = RunExternalTool(request);
  EXPECT_EQ(stdoutText, "to-stdout\n");
  EXPECT_EQ(result.output, "to-stderr\n");
}

TEST_F(ExternalToolTest, ArgumentsAndFolderReachTheChildVerbatim) {
  ExternalToolRequest request;
  request.program = Script(root_ / "args.sh", "pwd; for a in \"$@\"; do echo \"[$a]\"; done");
  request.arguments = {L"two words", L"$HOME;rm -rf x", L"Ünïcødé", L""};
  request.workingDirectory = root_;
  request.maxOutputBytes = 1000;
  const ExternalToolResult result = RunExternalTool(request);
  EXPECT_EQ(result.output, root_.native() + "\n[two words]\n[$HOME;rm -rf x]\n[Ünïcødé]\n[]\n");
}

TEST_F(ExternalToolTest, ChildGetsNeitherTheLinkSecretNorOurDescriptors) {
  ScopedEnv secret("ZK_LINK_NONCE", "s3cret");
  ScopedEnv visible("ZK_TOOL_TEST_VISIBLE", "yes");
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 0);
  ASSERT_EQ(::dup2(leaked, 200), 200);
  const ExternalToolResult result =
      Run(Script(root_ / "env.sh",
                 "echo \"nonce=${ZK_LINK_NONCE-unset} visible=${ZK_TOOL_TEST_VISIBLE-unset}\"\n"
                 "if [ -e /proc/$$/fd/200 ]; then echo fd200-open; else echo fd200-closed; fi"));
  ::close(200);
  ::close(leaked);
  EXPECT_EQ(result.output, "nonce=unset visible=yes\nfd200-closed\n");
}

TEST_F(ExternalToolTest, CandidatesComeInOrderOnceAndOnlyFromAbsoluteFolders) {
  const std::wstring name = L"zk-tool-probe-" + std::to_wstring(::getpid());
  const std::string narrow(name.begin(), name.end());
  const fs::path first = Script(root_ / "bin1" / narrow, "exit 0");
  const fs::path second = Script(root_ / "bin2" / narrow, "exit 0");
  const fs::path explicitTool = Script(root_ / "mine" / "custom-name", "exit 0");
  const fs::path notExecutable = Script(root_ / "mine" / "plain", "exit 0", false);
  const fs::path extra = Script(root_ / "extra" / "tool", "exit 0");
  Script(root_ / "rel" / narrow, "exit 0");  // reachable only through a relative PATH element

  // The program's own folder is asked too; keep the application folders it resolves in the test folder.
  ScopedEnv dataDir("ZKCORE_DATA_DIR", (root_ / "data").native());
  const fs::path cwd = fs::current_path();
  fs::current_path(root_);
  ScopedEnv path("PATH", "rel::" + (root_ / "bin1").native() + ":" + (root_ / "bin1" / ".").native() + ":" +
                             (root_ / "bin2").native() + ":./rel");
  const auto list = ExternalToolCandidates(name, explicitTool, {extra, extra, root_ / "missing"});
  const auto fallback = FindExternalTool(name, notExecutable, {});
  const auto none = FindExternalTool(L"zk-no-such-tool-anywhere", {}, {});
  fs::current_path(cwd);

  EXPECT_EQ(list, (std::vector<fs::path>{explicitTool, first, second, extra}));
  EXPECT_EQ(fallback, first);
  EXPECT_FALSE(none);
}

TEST_F(ExternalToolTest, LaunchedToolRunsOnItsOwn) {
  const fs::path marker = root_ / "marker";
  ASSERT_TRUE(LaunchExternalTool(Script(root_ / "bg.sh", "touch \"$1\""), {zk::ToWide(marker.native())}, root_));
  // Wait for the child's effect (bounded, so a broken launch fails instead of hanging).
  for (int i = 0; i < 1000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker));
}

}  // namespace
