#include "framework/automation/McpBridge.h"

#include "framework/automation/AutomationClient.h"

#include <iostream>
#include <string>

namespace zk::automation {

using zk::platform::Json;

namespace {

AutomationClient BridgeClient() {
  return AutomationClient(AutomationClientOptions{{}, {}, 5000, 30000});
}

McpSession::CallTool Forwarding(const AutomationClient& client) {
  return [&client](std::string_view tool, const Json& arguments) { return client.Call(std::string(tool), arguments); };
}

}  // namespace

Json RpcParseError(std::string_view message) {
  Json error = Json::MakeObject();
  error.Set("code", Json(int64_t{-32700}));
  error.Set("message", Json(message));
  Json reply = Json::MakeObject();
  reply.Set("jsonrpc", Json("2.0"));
  reply.Set("id", Json());
  reply.Set("error", std::move(error));
  return reply;
}

void RunMcpBridgeLoop(McpSession& session, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::optional<Json> reply;
    if (line.size() > kMaxMcpLineBytes) {
      reply = RpcParseError("message exceeds the maximum line length");
    } else {
      Json message;
      std::string error;
      if (!Json::Parse(line, &message, &error)) {
        reply = RpcParseError("invalid JSON: " + error);
      } else {
        reply = session.Handle(message);
      }
    }
    if (reply) {
      out << reply->Write() << '\n';
      out.flush();
    }
  }
}

int RunMcpBridge(const std::vector<ToolDefinition>& tools) {
  const AutomationClient client = BridgeClient();
  McpSession session(tools, Forwarding(client));
  RunMcpBridgeLoop(session, std::cin, std::cout);
  return 0;
}

int RunMcpBridge(const std::vector<ToolDefinition>& tools, const std::vector<ResourceDefinition>& resources,
                 McpSession::ReadResource read_resource) {
  const AutomationClient client = BridgeClient();
  McpSession session(tools, Forwarding(client), resources, std::move(read_resource));
  RunMcpBridgeLoop(session, std::cin, std::cout);
  return 0;
}

}  // namespace zk::automation
