#include "framework/automation/AutomationClient.h"

#include "framework/automation/AutomationHost.h"
#include "framework/automation/CommandLineCall.h"
#include "framework/automation/McpBridge.h"
#include "framework/automation/ToolSchemas.h"
#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace zk::automation {
namespace {

namespace fs = std::filesystem;
using zk::platform::Json;
using zk::test::ScopedEnv;
using zk::test::WriteText;

uint64_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<uint64_t>(child);
}

class AutomationClientTest : public ::testing::Test {
 protected:
  zk::test::TempDir temp_{"automation-client"};
  ScopedEnv data_{"ZKCORE_DATA_DIR", temp_.path().string()};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", temp_.path().string()};
  fs::path session_ = temp_.path() / "automation-session.json";
  AutomationClient client_{AutomationClientOptions{"test-client", {}, 2000, 5000}};
};

TEST_F(AutomationClientTest, NoEditorMeansAppUnavailable) {
  const ToolCallResult none = client_.Call("echo", Json::MakeObject());
  EXPECT_EQ(none.error_code, "app_unavailable");
  EXPECT_EQ(none.message.rfind(zk::ToUtf8(GetAppInfo().displayName) + " is not running: ", 0), 0u) << none.message;

  const std::string nonce(64, 'b');
  ASSERT_TRUE(WriteSessionInfo(session_, {1, EndedProcessId(), nonce, "/tmp/x.sock"}));
  const ToolCallResult gone = client_.Call("echo", Json::MakeObject());
  EXPECT_EQ(gone.error_code, "app_unavailable");
  EXPECT_NE(gone.message.find("its automation session belongs to a process that has exited"), std::string::npos);
  EXPECT_FALSE(AutomationClient::ApplicationIsRunning());
}

TEST_F(AutomationClientTest, AnEndpointTheNonceDoesNotYieldIsNeverFollowed) {
  ASSERT_TRUE(
      WriteSessionInfo(session_, {1, static_cast<uint64_t>(::getpid()), std::string(64, 'c'), "/tmp/elsewhere"}));
  const ToolCallResult result = client_.Call("echo", Json::MakeObject());
  EXPECT_EQ(result.error_code, "invalid_session");
  EXPECT_EQ(result.message, "the automation session endpoint does not match its nonce");
}

TEST_F(AutomationClientTest, ANativeDialogOfTheEditorRefusesTheCall) {
  ASSERT_TRUE(WriteSessionInfo(session_, {1, static_cast<uint64_t>(::getpid()), std::string(64, 'd'), "/tmp/x"}));
  WriteText(temp_.path() / "native-dialog.json",
            "{\"process_id\": " + std::to_string(::getpid()) + ", \"title\": \"Save\"}");
  const ToolCallResult result = client_.Call("echo", Json::MakeObject());
  EXPECT_EQ(result.error_code, "native_dialog_active");
  EXPECT_EQ(result.message,
            zk::ToUtf8(GetAppInfo().displayName) +
                " is waiting for the native \"Save\" dialog. Finish or close that dialog, then retry echo.");
}

TEST_F(AutomationClientTest, ACallReachesARunningHost) {
  AutomationHostConfig config;
  ToolDefinition echo;
  echo.name = "echo";
  echo.input_schema = EmptyObjectSchema();
  config.tools = {echo};
  config.call = [](std::string_view, const Json&) {
    ToolCallResult result = ToolCallResult::Success(Json::MakeObject());
    result.images.push_back({"image/png", {1, 2, 3}});
    return result;
  };
  AutomationHost host(config);
  std::string error;
  ASSERT_TRUE(host.Start(&error)) << error;
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done) {
      host.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const ToolCallResult result = client_.Call("echo", Json::MakeObject());
  const ToolCallResult unknown = client_.Call("nope", Json::MakeObject());
  done = true;
  ticker.join();
  ASSERT_TRUE(result.ok) << result.error_code << ": " << result.message;
  ASSERT_EQ(result.images.size(), 1u);
  EXPECT_EQ(result.images[0].data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(unknown.error_code, "unknown_tool");
}

TEST(AutomationClientIds, OneProcessPartAndACounter) {
  const std::string first = NextAutomationRequestId("c");
  const std::string second = NextAutomationRequestId("c");
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first.substr(0, 11), second.substr(0, 11));  // "c-" and the same eight digits
  EXPECT_EQ(std::stoull(second.substr(11)), std::stoull(first.substr(11)) + 1);
}

TEST(ToolImageFiles, NamesNeverReplaceAFile) {
  zk::test::TempDir temp{"tool-images"};
  const std::vector<ToolImage> images = {{"image/png", {1}}, {"image/webp", {2}}};
  Json paths;
  std::string error;
  ASSERT_TRUE(SaveToolImageFiles("media_poster_image", images, temp.path(), &paths, &error)) << error;
  EXPECT_EQ(paths.Write(), "[\"" + (temp.path() / "media_poster_image-1.png").string() + "\",\"" +
                               (temp.path() / "media_poster_image-2.bin").string() + "\"]");
  ASSERT_TRUE(SaveToolImageFiles("media_poster_image", images, temp.path(), &paths, &error));
  EXPECT_TRUE(fs::exists(temp.path() / "media_poster_image-1-2.png"));
  ASSERT_TRUE(SaveToolImageFiles("a/b!", {{"image/jpeg", {3}}}, temp.path(), &paths, &error));
  EXPECT_TRUE(fs::exists(temp.path() / "a_b_-1.jpg"));
  EXPECT_FALSE(SaveToolImageFiles("x", images, temp.path(), nullptr, &error));
}

TEST(McpBridgeLoop, LinesErrorsAndSilence) {
  const std::vector<ToolDefinition> tools;
  McpSession session(tools, nullptr);
  std::istringstream in("\r\n{\n" + std::string(kMaxMcpLineBytes + 1, ' ') + "\n" +
                        R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n");
  std::ostringstream out;
  RunMcpBridgeLoop(session, in, out);
  std::istringstream replies(out.str());
  std::string first;
  std::string second;
  std::string third;
  std::getline(replies, first);
  std::getline(replies, second);
  EXPECT_FALSE(std::getline(replies, third)) << "a notification gets no line";
  Json parsed;
  ASSERT_TRUE(Json::Parse(first, &parsed));
  EXPECT_EQ(parsed["error"]["code"].AsInt(), -32700);
  EXPECT_EQ(parsed["error"]["message"].AsString().rfind("invalid JSON: ", 0), 0u);
  EXPECT_TRUE(parsed["id"].IsNull());
  EXPECT_EQ(
      second,
      R"({"error":{"code":-32700,"message":"message exceeds the maximum line length"},"id":null,"jsonrpc":"2.0"})");
}

}  // namespace
}  // namespace zk::automation
