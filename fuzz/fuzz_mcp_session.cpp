// Feeds arbitrary bytes to the MCP side of automation as the bridge reads
// them: each line is parsed and handed to one session (which keeps its state
// across lines, so handshakes and calls mix), and the first line is also read
// as tool arguments against a schema with every keyword. Properties: no crash,
// no undefined behaviour; every reply is an object naming "2.0"; a request
// with an id always gets a reply.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/automation/McpSession.h"
#include "framework/automation/ToolSchemas.h"
#include "framework/automation/ToolValidation.h"
#include "framework/platform/Json.h"

using zk::platform::Json;

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

const std::vector<zk::automation::ToolDefinition>& Tools() {
  static const std::vector<zk::automation::ToolDefinition> tools = [] {
    zk::automation::ToolDefinition tool;
    tool.name = "edit";
    Json item = Json::MakeObject();
    item.Set("at", zk::automation::NumberSchema(0, 10, ""));
    Json properties = Json::MakeObject();
    properties.Set("id", zk::automation::IntegerSchema(1, 100, ""));
    properties.Set("mode", zk::automation::EnumSchema({"a", "b"}, ""));
    properties.Set("on", zk::automation::BooleanSchema(""));
    properties.Set("list", zk::automation::ArraySchema(zk::automation::ObjectSchema(item, {"at"}), 1, 3, true, ""));
    tool.input_schema = zk::automation::ObjectSchema(properties, {"id"});
    return std::vector<zk::automation::ToolDefinition>{tool};
  }();
  return tools;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zk::automation::McpSession session(Tools(), [](std::string_view, const Json&) {
    return zk::automation::ToolCallResult::Success(Json::MakeObject());
  });
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    Json message;
    if (Json::Parse(text.substr(start, end - start), &message)) {
      if (first) {
        std::string error;
        zk::automation::ValidateToolArguments(Tools()[0].input_schema, message, &error);
        first = false;
      }
      const std::optional<Json> reply = session.Handle(message);
      if (reply) {
        Check(reply->IsObject() && (*reply)["jsonrpc"].AsStringView() == "2.0", "replies are JSON-RPC 2.0");
      }
      const bool request = message.IsObject() && message.Has("id") && message["method"].IsString() &&
                           message["jsonrpc"].AsStringView() == "2.0";
      const bool notification = request && message["method"].AsStringView().rfind("notifications/", 0) == 0;
      if (request && !notification) Check(reply.has_value(), "a request gets a reply");
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return 0;
}
