#include "framework/automation/McpSession.h"

#include "framework/automation/ToolSchemas.h"
#include "framework/core/AppInfo.h"
#include "framework/text/Localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::automation {
namespace {

using zk::platform::Json;

Json Parsed(const std::string& text) {
  Json value;
  EXPECT_TRUE(Json::Parse(text, &value)) << text;
  return value;
}

class ScopedAppInfo {
 public:
  explicit ScopedAppInfo(AppInfo info) : saved_(GetAppInfo()) { InstallAppInfo(std::move(info)); }
  ~ScopedAppInfo() { InstallAppInfo(saved_); }

 private:
  AppInfo saved_;
};

AppInfo Editor() {
  AppInfo info;
  info.displayName = L"Vedir Udedez";
  info.lowerCaseId = "vedirudedez";
  info.version = "1.1.1.0";
  return info;
}

std::vector<ToolDefinition> Tools() {
  ToolDefinition state;
  state.name = "sequence_state";
  state.title = "Sequence state";
  state.read_only = true;
  state.input_schema = EmptyObjectSchema();
  ToolDefinition trim;
  trim.name = "trim_clip";
  Json properties = Json::MakeObject();
  properties.Set("clip_id", IntegerSchema(1, std::nullopt, ""));
  trim.input_schema = ObjectSchema(properties, {"clip_id"});
  trim.destructive = true;
  return {state, trim};
}

ResourceDefinition Resource(const char* uri, const char* name) {
  ResourceDefinition resource;
  resource.uri = uri;
  resource.name = name;
  return resource;
}

constexpr const char* kInit =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
constexpr const char* kReady = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

// Every call answered, with what the tool was asked.
struct Fixture {
  std::vector<ToolDefinition> tools = Tools();
  std::vector<ResourceDefinition> resources = {Resource("montra://agent/guide", "guide")};
  std::vector<std::string> calls;
  ToolCallResult next = ToolCallResult::Success(Parsed(R"({"clips":2})"));
  ResourceReadResult read = ResourceReadResult::Success(ResourceContent::Text("", "hello", "text/markdown"));

  McpSession WithResources() {
    return McpSession(
        tools,
        [this](std::string_view name, const Json& arguments) {
          calls.push_back(std::string(name) + " " + arguments.Write());
          return next;
        },
        resources, [this](std::string_view) { return read; });
  }
  McpSession Plain() { return McpSession(tools, nullptr); }
};

std::string Reply(McpSession& session, const std::string& message) {
  const std::optional<Json> reply = session.Handle(Parsed(message));
  return reply ? reply->Write() : "<none>";
}

void Open(McpSession& session) {
  ASSERT_NE(Reply(session, kInit), "<none>");
  ASSERT_EQ(Reply(session, kReady), "<none>");
}

TEST(McpSession, RequestsBeforeTheSessionIsReady) {
  ScopedAppInfo app(Editor());
  Fixture f;
  McpSession session = f.WithResources();
  struct Row {
    std::string message;
    std::string reply;
  };
  const Row rows[] = {
      {"[1, 2]", R"({"error":{"code":-32600,"message":"Invalid JSON-RPC request"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":7})",
       R"({"error":{"code":-32600,"message":"Invalid JSON-RPC request"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"1.0","id":7,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"Invalid JSON-RPC request"},"id":null,"jsonrpc":"2.0"})"},
      {kReady, "<none>"},  // before initialize: ignored
      {R"({"jsonrpc":"2.0","id":2,"method":"ping"})",
       R"({"error":{"code":-32002,"message":"MCP connection is not initialized"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{"protocolVersion":"x","capabilities":{},"clientInfo":{"name":"t"}}})",
       R"({"error":{"code":-32602,"message":"initialize requires protocolVersion, capabilities, and clientInfo"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","method":"initialize","params":{}})", "<none>"},  // a notification does not initialize
  };
  for (const Row& row : rows) EXPECT_EQ(Reply(session, row.message), row.reply) << row.message;

  const Json init = Parsed(Reply(session, kInit));
  EXPECT_EQ(init["result"]["protocolVersion"].AsString(), "2025-11-25");
  EXPECT_EQ(init["result"]["serverInfo"].Write(),
            R"({"name":"vedirudedez","title":"Vedir Udedez","version":"1.1.1.0"})");
  EXPECT_EQ(init["result"]["capabilities"].Write(), R"({"resources":{},"tools":{}})");
  EXPECT_EQ(init["result"]["instructions"].AsString().rfind("Start with read-only discovery.", 0), 0u);
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":4,"method":"tools/list"})"),
            R"({"error":{"code":-32002,"message":"MCP connection is not initialized"},"id":4,"jsonrpc":"2.0"})");
  EXPECT_EQ(Reply(session, kInit),
            R"({"error":{"code":-32600,"message":"MCP connection is already initialized"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_EQ(Reply(session, kReady), "<none>");
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":null,"method":"ping"})"),
            R"({"id":null,"jsonrpc":"2.0","result":{}})");
}

TEST(McpSession, ToolsListAndCalls) {
  ScopedAppInfo app(Editor());
  Fixture f;
  McpSession session = f.WithResources();
  Open(session);
  EXPECT_EQ(
      Reply(session, R"({"jsonrpc":"2.0","id":5,"method":"tools/list"})"),
      R"({"id":5,"jsonrpc":"2.0","result":{"tools":[)"
      R"({"annotations":{"destructiveHint":false,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":true},"description":"","inputSchema":{"additionalProperties":false,"type":"object"},"name":"sequence_state","title":"Sequence state"},)"
      R"({"annotations":{"destructiveHint":true,"idempotentHint":false,"openWorldHint":false,"readOnlyHint":false},"description":"","inputSchema":{"additionalProperties":false,"properties":{"clip_id":{"minimum":1,"type":"integer"}},"required":["clip_id"],"type":"object"},"name":"trim_clip","title":""}]}})");

  struct Row {
    std::string params;
    std::string reply;
  };
  const Row rows[] = {
      {R"({"name":"sequence_state"})",
       R"({"id":9,"jsonrpc":"2.0","result":{"content":[{"text":"{\"clips\":2}","type":"text"}],"isError":false,"structuredContent":{"clips":2}}})"},
      {R"({"name":"sequence_state","arguments":[]})",
       R"({"error":{"code":-32602,"message":"tool arguments must be an object"},"id":9,"jsonrpc":"2.0"})"},
      {R"({"name":"sequence_state","arguments":null})",
       R"({"error":{"code":-32602,"message":"tool arguments must be an object"},"id":9,"jsonrpc":"2.0"})"},
      {R"({"name":"nope","arguments":7})",
       R"({"error":{"code":-32602,"message":"Unknown tool: nope"},"id":9,"jsonrpc":"2.0"})"},
      {R"({"arguments":{}})",
       R"({"error":{"code":-32602,"message":"tools/call requires a tool name and object arguments"},"id":9,"jsonrpc":"2.0"})"},
      {R"({"name":"trim_clip","arguments":{"clip_id":"a"}})",
       R"({"error":{"code":-32602,"message":"trim_clip: `clip_id` takes a whole number, and got text."},"id":9,"jsonrpc":"2.0"})"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":)" + row.params + "}"),
              row.reply)
        << row.params;
  }
  EXPECT_EQ(f.calls, std::vector<std::string>{"sequence_state {}"});

  f.next = ToolCallResult::Error("edit_rejected", "the clip is on a locked track");
  f.next.images.push_back({"image/png", {1, 2, 3}});
  EXPECT_EQ(
      Reply(
          session,
          R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"trim_clip","arguments":{"clip_id":4}}})"),
      R"({"id":10,"jsonrpc":"2.0","result":{"content":[{"text":"edit_rejected: the clip is on a locked track","type":"text"}],"isError":true,)"
      R"("structuredContent":{"error":{"code":"edit_rejected","message":"the clip is on a locked track"}}}})");

  f.next = ToolCallResult::Success(Json::MakeObject());
  f.next.images.push_back({"image/png", {'a', 'b', 'c'}});
  f.next.images.push_back({"image/jpeg", {0xff}});
  const Json images =
      Parsed(Reply(session, R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{"name":"sequence_state"}})"));
  EXPECT_EQ(
      images["result"]["content"].Write(),
      R"([{"text":"{}","type":"text"},{"data":"YWJj","mimeType":"image/png","type":"image"},{"data":"/w==","mimeType":"image/jpeg","type":"image"}])");
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":12,"method":"prompts/list"})"),
            R"({"error":{"code":-32601,"message":"Method not found: prompts/list"},"id":12,"jsonrpc":"2.0"})");
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":10}})"),
            "<none>");
}

TEST(McpSession, Resources) {
  ScopedAppInfo app(Editor());
  Fixture f;
  McpSession session = f.WithResources();
  Open(session);
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":1,"method":"resources/list","params":null})"),
            R"({"id":1,"jsonrpc":"2.0","result":{"resources":[{"name":"guide","uri":"montra://agent/guide"}]}})");
  EXPECT_EQ(
      Reply(session, R"({"jsonrpc":"2.0","id":1,"method":"resources/list","params":[]})"),
      R"({"error":{"code":-32602,"message":"resources/list parameters must be an object"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_EQ(
      Reply(session, R"({"jsonrpc":"2.0","id":2,"method":"resources/read","params":{"uri":"montra://agent/guide"}})"),
      R"({"id":2,"jsonrpc":"2.0","result":{"contents":[{"mimeType":"text/markdown","text":"hello","uri":"montra://agent/guide"}]}})");
  f.read = ResourceReadResult::Success(ResourceContent{"montra://x", "", "ignored", "AAEC"});
  EXPECT_EQ(
      Reply(session, R"({"jsonrpc":"2.0","id":3,"method":"resources/read","params":{"uri":"montra://agent/guide"}})"),
      R"({"id":3,"jsonrpc":"2.0","result":{"contents":[{"blob":"AAEC","uri":"montra://x"}]}})");
  f.read = ResourceReadResult::Error("not_found", "no guide");
  EXPECT_EQ(
      Reply(session, R"({"jsonrpc":"2.0","id":4,"method":"resources/read","params":{"uri":"montra://agent/guide"}})"),
      R"({"error":{"code":-32002,"message":"not_found: no guide"},"id":4,"jsonrpc":"2.0"})");
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":5,"method":"resources/read","params":{"uri":"montra://other"}})"),
            R"({"error":{"code":-32602,"message":"Unknown resource: montra://other"},"id":5,"jsonrpc":"2.0"})");
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":6,"method":"resources/read","params":{}})"),
            R"({"error":{"code":-32602,"message":"resources/read requires a resource URI"},"id":6,"jsonrpc":"2.0"})");
}

TEST(McpSession, WithoutResourcesOrCallbacks) {
  ScopedAppInfo app(Editor());
  Fixture f;
  McpSession session = f.Plain();
  const Json init = Parsed(Reply(session, kInit));
  EXPECT_EQ(init["result"]["capabilities"].Write(), R"({"tools":{}})");
  Reply(session, kReady);
  EXPECT_EQ(Reply(session, R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"a"}})"),
            R"({"error":{"code":-32601,"message":"Method not found: resources/read"},"id":1,"jsonrpc":"2.0"})");
  EXPECT_EQ(
      Reply(session, R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"sequence_state"}})"),
      R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"app_unavailable: this application's automation is unavailable","type":"text"}],"isError":true,)"
      R"("structuredContent":{"error":{"code":"app_unavailable","message":"this application's automation is unavailable"}}}})");
}

TEST(McpSession, AgentInstructionsFollowTheFixedText) {
  AppInfo info = Editor();
  info.agentHandshakeInstructions = L"Open a project first.";
  ScopedAppInfo app(info);
  Fixture f;
  McpSession session = f.Plain();
  const std::string instructions = Parsed(Reply(session, kInit))["result"]["instructions"].AsString();
  EXPECT_NE(instructions.find("prior tool result. Open a project first."), std::string::npos) << instructions;
}

TEST(ToolDefinitions, ListsAndLookups) {
  EXPECT_EQ(ToolDefinitionsJson({}).Write(), "[]");
  EXPECT_EQ(ResourceDefinitionsJson({}).Write(), "[]");
  ResourceDefinition rated = Resource("montra://a", "a");
  rated.priority = 0.5;
  EXPECT_EQ(ResourceDefinitionsJson({rated}).Write(),
            R"([{"annotations":{"priority":0.5},"name":"a","uri":"montra://a"}])");
  ResourceDefinition full{"montra://b",          "b",          "B",    "Bee", "text/plain", 12,
                          {"user", "assistant"}, std::nullopt, "today"};
  EXPECT_EQ(
      ResourceDefinitionsJson({full}).Write(),
      R"([{"annotations":{"audience":["user","assistant"],"lastModified":"today"},"description":"Bee","mimeType":"text/plain","name":"b","size":12,"title":"B","uri":"montra://b"}])");
  const std::vector<ToolDefinition> tools = Tools();
  EXPECT_EQ(FindTool(tools, "Sequence_State"), nullptr);
  ASSERT_NE(FindTool(tools, "trim_clip"), nullptr);
  std::vector<ToolDefinition> twice = {tools[0], tools[0]};
  twice[1].title = "second";
  EXPECT_EQ(FindTool(twice, "sequence_state")->title, "Sequence state");
  EXPECT_EQ(FindResource({rated, full}, "montra://b")->name, "b");
  EXPECT_TRUE(ToolCallResult::Error("x", "y").json.IsObject());
  EXPECT_EQ(ToolCallResult::Error("x", "y").json.Size(), 0u);
}

TEST(ToolDefinitions, ErrorMessagesPassTheTextRewriteButCodesDoNot) {
  zk::text::SetUiTextRewrite([](std::wstring& text) { text += L"!"; });
  const ToolCallResult result = ToolCallResult::Error("not_found", "no clip");
  const ResourceReadResult read = ResourceReadResult::Error("not_found", "no guide");
  zk::text::SetUiTextRewrite(nullptr);
  EXPECT_EQ(result.error_code, "not_found");
  EXPECT_EQ(result.message, "no clip!");
  EXPECT_EQ(read.message, "no guide!");
}

}  // namespace
}  // namespace zk::automation
