#pragma once
// The server side of the Model Context Protocol over JSON-RPC 2.0, one message
// at a time. No input or output and no threads: the caller (the command-line
// bridge) reads a message, hands it to Handle and writes the reply, if any.
//
// Served: initialize, ping, tools/list, tools/call, resources/list and
// resources/read; the notifications initialized and cancelled are accepted,
// others ignored, other methods refused. A tool call is checked against the
// tool's schema, then handed to `call_tool`; tool failures are results with
// "isError": true, never JSON-RPC errors. Requests other than initialize are
// served only after initialize and notifications/initialized.
//
// One thread; callbacks run synchronously inside Handle.

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

inline constexpr const char* kMcpProtocolVersion = "2025-11-25";

class McpSession {
 public:
  using CallTool = std::function<ToolCallResult(std::string_view name, const zk::platform::Json& arguments)>;
  using ReadResource = std::function<ResourceReadResult(std::string_view uri)>;

  // The tables belong to the caller and must outlive the session.
  McpSession(const std::vector<ToolDefinition>& tools, CallTool call_tool);
  McpSession(const std::vector<ToolDefinition>& tools, CallTool call_tool,
             const std::vector<ResourceDefinition>& resources, ReadResource read_resource);

  // The reply, or nothing when none is due (notifications).
  std::optional<zk::platform::Json> Handle(const zk::platform::Json& message);

  zk::platform::Json ErrorResponse(const zk::platform::Json& id, std::int64_t code, const std::string& message) const;
  zk::platform::Json ResultResponse(const zk::platform::Json& id, zk::platform::Json result) const;

 private:
  zk::platform::Json Initialize(const zk::platform::Json& id, const zk::platform::Json& params);
  zk::platform::Json ReadResourceReply(const zk::platform::Json& id, const zk::platform::Json& params);
  zk::platform::Json CallToolReply(const zk::platform::Json& id, const zk::platform::Json& params);

  const std::vector<ToolDefinition>& tools_;
  CallTool call_tool_;
  const std::vector<ResourceDefinition>* resources_ = nullptr;
  ReadResource read_resource_;
  bool initialized_ = false;
  bool ready_ = false;
};

}  // namespace zk::automation
