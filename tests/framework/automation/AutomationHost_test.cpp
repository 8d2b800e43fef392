#include "framework/automation/AutomationHost.h"

#include "framework/automation/FrameworkTools.h"
#include "framework/automation/SessionFile.h"
#include "framework/automation/ToolSchemas.h"
#include "framework/automation/ToolValidation.h"
#include "framework/link/Endpoint.h"
#include "support/ScopedEnv.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace zk::automation {
namespace {

using zk::link::Message;
using zk::link::MessageType;
using zk::platform::Json;
using zk::platform::testing::WaitUntil;
using zk::test::ScopedEnv;

ToolDefinition Tool(const char* name) {
  ToolDefinition tool;
  tool.name = name;
  Json properties = Json::MakeObject();
  properties.Set("n", IntegerSchema(0, 100, ""));
  tool.input_schema = ObjectSchema(properties, {});
  return tool;
}

Json Args(int n) {
  Json arguments = Json::MakeObject();
  arguments.Set("n", Json(int64_t{n}));
  return arguments;
}

// A host over a small tool table: one tool per execution mode.
class AutomationHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ToolDefinition offThread = Tool("read_slow");
    offThread.off_thread = true;
    ToolDefinition prepared = Tool("import_file");
    prepared.prepared = true;
    ToolDefinition deferred = Tool("render_still");
    deferred.deferred = true;
    config_.tools = {Tool("echo"), offThread, prepared, deferred};
    config_.application_name = "TestApp";
    config_.call = [](std::string_view tool, const Json& arguments) {
      Json out = Json::MakeObject();
      out.Set("tool", Json(std::string(tool)));
      out.Set("n", arguments["n"]);
      return ToolCallResult::Success(out);
    };
    config_.call_off_thread = [](std::string_view, const Json& arguments, const std::atomic<bool>&) {
      return ToolCallResult::Success(Args(static_cast<int>(arguments["n"].AsInt()) * 2));
    };
    config_.prepare = [](std::string_view, const Json& arguments, const std::atomic<bool>&) {
      PreparedToolCall call;
      if (arguments["n"].AsInt() == 0) {
        call.result = ToolCallResult::Error("invalid_argument", "nothing to import");
        call.state = std::make_shared<int>(1);  // a result wins over a state
      } else {
        call.state = std::make_shared<int>(static_cast<int>(arguments["n"].AsInt()) + 1000);
      }
      return call;
    };
    config_.commit = [this](std::string_view, std::shared_ptr<void> state) {
      ++commits_;
      return ToolCallResult::Success(Args(*static_cast<int*>(state.get()) % 100));
    };
    config_.call_deferred = [this](std::string_view, const Json& arguments, DeferredReply reply) {
      if (arguments["n"].AsInt() == 1) reply.Complete(ToolCallResult::Success(Args(1)));  // at once
      replies_.push_back(reply);
    };
    config_.deferred_timeout_ms = 1000;
  }

  void StartHostAndClient() {
    host_ = std::make_unique<AutomationHost>(std::move(config_));
    host_->SetClockForTesting([this] { return now_; });
    std::string error;
    ASSERT_TRUE(host_->Start(&error)) << error;
    SessionInfo info;
    ASSERT_TRUE(ReadSessionInfo(*AutomationSessionPath(), info, &error)) << error;
    EXPECT_EQ(info.nonce, host_->Nonce());
    EXPECT_EQ(info.process_id, static_cast<uint64_t>(::getpid()));
    zk::link::Config link;
    link.applicationId = "client";
    link.sessionNonce = info.nonce;
    link.reconnectDelayMs = 10;
    ASSERT_TRUE(client_.Start(link, &error)) << error;
    ASSERT_TRUE(WaitUntil(
        [&] {
          host_->Tick();
          return host_->IsConnected() && client_.IsConnected();
        },
        "the client to be greeted"));
  }

  void Request(const std::string& id, const char* tool, Json arguments) {
    Json payload = Json::MakeObject();
    payload.Set("request_id", Json(id));
    payload.Set("tool", Json(tool));
    payload.Set("arguments", std::move(arguments));
    ASSERT_TRUE(client_.Send(MessageType::AutomationRequest, std::move(payload)));
  }

  // Ticks the host until `count` responses arrived; keyed by request id.
  std::map<std::string, Json> Responses(std::size_t count) {
    std::map<std::string, Json> got;
    WaitUntil(
        [&] {
          host_->Tick();
          for (const Message& m : client_.TakeReceived()) {
            EXPECT_EQ(m.id, "automation-response-" + m.payload["request_id"].AsString());
            got[m.payload["request_id"].AsString()] = m.payload;
          }
          return got.size() >= count;
        },
        "responses");
    return got;
  }

  zk::test::TempDir temp_{"automation-host"};
  ScopedEnv data_{"ZKCORE_DATA_DIR", temp_.path().string()};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", temp_.path().string()};
  AutomationHostConfig config_;
  std::unique_ptr<AutomationHost> host_;
  zk::link::Endpoint client_;
  std::vector<DeferredReply> replies_;
  int commits_ = 0;
  int64_t now_ = 1'000'000'000'000;
};

TEST_F(AutomationHostTest, EachExecutionModeAnswersOnce) {
  StartHostAndClient();
  Request("a", "echo", Args(7));
  Request("b", "read_slow", Args(21));
  Request("c", "import_file", Args(5));
  Request("d", "import_file", Args(0));
  Request("e", "render_still", Args(1));
  Request("f", "nope", Args(1));
  Request("g", "echo", Args(101));
  std::map<std::string, Json> got = Responses(7);
  EXPECT_EQ(got["a"].Write(), R"({"ok":true,"request_id":"a","result":{"n":7,"tool":"echo"}})");
  EXPECT_EQ(got["b"]["result"]["n"].AsInt(), 42);
  EXPECT_EQ(got["c"]["result"]["n"].AsInt(), 5);
  EXPECT_EQ(got["d"].Write(),
            R"({"error":{"code":"invalid_argument","message":"nothing to import"},"ok":false,"request_id":"d"})");
  EXPECT_EQ(commits_, 1);
  EXPECT_EQ(got["e"]["result"]["n"].AsInt(), 1);
  EXPECT_EQ(got["f"]["error"].Write(), R"({"code":"unknown_tool","message":"unknown tool: nope"})");
  EXPECT_EQ(got["g"]["error"]["message"].AsString(), "`n` takes a whole number no larger than 100, and got 101.");
}

TEST_F(AutomationHostTest, DeferredCallsAnswerWhenCompletedOrAtTheirDeadline) {
  StartHostAndClient();
  Request("late", "render_still", Args(2));
  Request("never", "render_still", Args(3));
  ASSERT_TRUE(WaitUntil(
      [&] {
        host_->Tick();
        return replies_.size() == 2;
      },
      "both deferred calls started"));
  replies_[0].Complete(ToolCallResult::Success(Args(2)));
  replies_[0].Complete(ToolCallResult::Success(Args(99)));  // only the first completion counts
  std::map<std::string, Json> got = Responses(1);
  EXPECT_EQ(got["late"]["result"]["n"].AsInt(), 2);
  now_ += 1'000'000'000;  // the deadline
  got = Responses(1);
  EXPECT_EQ(got["never"]["error"].Write(),
            R"({"code":"timeout","message":"render_still did not finish inside the automation deadline"})");
  EXPECT_TRUE(replies_[1].Canceled());
}

TEST_F(AutomationHostTest, TheRateWindowRefusesPastItsLimit) {
  config_.max_calls_per_second = 2;
  StartHostAndClient();
  for (const char* id : {"1", "2", "3"}) Request(id, "echo", Args(1));
  std::map<std::string, Json> got = Responses(3);
  EXPECT_TRUE(got["1"]["ok"].AsBool());
  EXPECT_TRUE(got["2"]["ok"].AsBool());
  EXPECT_EQ(got["3"]["error"].Write(),
            R"({"code":"rate_limited","message":"this application accepts at most 2 automation calls per second"})");
  now_ += 1'000'000'000;
  Request("4", "echo", Args(1));
  EXPECT_TRUE(Responses(1)["4"]["ok"].AsBool());
}

TEST_F(AutomationHostTest, RequestShapes) {
  StartHostAndClient();
  Json noTool = Json::MakeObject();
  noTool.Set("request_id", Json("x"));
  ASSERT_TRUE(client_.Send(MessageType::AutomationRequest, noTool));
  Json numericId = Json::MakeObject();
  numericId.Set("request_id", Json(int64_t{5}));
  numericId.Set("tool", Json("echo"));
  ASSERT_TRUE(client_.Send(MessageType::AutomationRequest, numericId, "message-id-7"));
  std::map<std::string, Json> got = Responses(2);
  EXPECT_EQ(got["x"]["error"]["message"].AsString(), "automation request is missing a tool name");
  EXPECT_TRUE(got["message-id-7"]["ok"].AsBool());
}

TEST_F(AutomationHostTest, StartStopAndTheSessionFile) {
  host_ = std::make_unique<AutomationHost>(std::move(config_));
  std::string error;
  ASSERT_TRUE(host_->Start(&error)) << error;
  const std::string nonce = host_->Nonce();
  ASSERT_TRUE(host_->Start(&error));
  EXPECT_EQ(host_->Nonce(), nonce);
  host_->Stop();
  EXPECT_FALSE(std::filesystem::exists(*AutomationSessionPath()));
  AutomationHost never(AutomationHostConfig{});
  never.Stop();  // quietly
}

TEST(AutomationResponses, ResponsePayloadShapes) {
  ToolCallResult ok = ToolCallResult::Success(Json(int64_t{3}));
  EXPECT_EQ(ResponsePayload("r", ok).Write(), R"({"ok":true,"request_id":"r","result":3})");
  ok.images.push_back({"image/png", {'a', 'b', 'c'}});
  EXPECT_EQ(ResponsePayload("r", ok).Write(),
            R"({"images":[{"data":"YWJj","mime_type":"image/png"}],"ok":true,"request_id":"r","result":3})");
}

TEST(FrameworkTools, ChoreographyAndDesktop) {
  const std::vector<ToolDefinition> tools = ChoreographyTools();
  ASSERT_EQ(tools.size(), 11u);
  std::string error;
  EXPECT_TRUE(ValidateToolTable(tools, &error)) << error;
  for (const ToolDefinition& tool : tools) {
    EXPECT_TRUE(IsChoreographyTool(tool.name)) << tool.name;
    EXPECT_TRUE(tool.read_only && tool.idempotent && !tool.destructive) << tool.name;
    EXPECT_EQ(tool.input_schema["type"].AsString(), "object") << tool.name;
  }
  for (const char* other : {"choreo", "choreo_loads", "Choreo_load", "ui_find "})
    EXPECT_FALSE(IsChoreographyTool(other));
  EXPECT_TRUE(IsDesktopTool("desktop_state"));
  EXPECT_FALSE(IsDesktopTool("desktop_stat"));
  EXPECT_FALSE(IsDesktopTool("desktop_states"));
  std::string refusal;
  Json frames = Json::MakeObject();
  frames.Set("frames", Json(int64_t{100001}));
  EXPECT_FALSE(ValidateToolArguments(FindTool(tools, "choreo_step")->input_schema, frames, &refusal));
  const DesktopApplication app{"Vedir Udedez", "montra"};
  EXPECT_TRUE(DesktopTools(app).empty());
  EXPECT_EQ(DesktopResourceUri(app), "montra://system/desktop");
  EXPECT_FALSE(InspectDesktopEnvironment(app)["available"].AsBool());
  EXPECT_EQ(QueryProcessState(0), ProcessState::Unknown);
  EXPECT_EQ(QueryProcessState(static_cast<uint64_t>(::getpid())), ProcessState::Running);
  EXPECT_FALSE(ProcessIsRunning(0));
  EXPECT_TRUE(ProcessIsRunning(uint64_t{1} << 40));
}

}  // namespace
}  // namespace zk::automation
