#pragma once
// The MCP bridge an MCP client launches ("montra mcp"): JSON-RPC 2.0, one
// message per line, on standard input and output; it never listens on a
// port. It carries the tool table itself, so the handshake, ping and
// tools/list are answered while the editor is closed; only tools/call reaches
// the running editor, through the automation client. Messages are handled one
// at a time in input order; the bridge ends when its input ends.

#include "framework/automation/McpSession.h"
#include "framework/automation/ToolDefinitions.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

namespace zk::automation {

// Lines longer than this are answered with a parse error and not parsed.
inline constexpr std::size_t kMaxMcpLineBytes = 8'388'608;

int RunMcpBridge(const std::vector<ToolDefinition>& tools);
int RunMcpBridge(const std::vector<ToolDefinition>& tools, const std::vector<ResourceDefinition>& resources,
                 McpSession::ReadResource read_resource);

// The line loop over any streams (standard input and output in the bridge).
void RunMcpBridgeLoop(McpSession& session, std::istream& in, std::ostream& out);

// {"error":{"code":-32700,"message":...},"id":null,"jsonrpc":"2.0"}
zk::platform::Json RpcParseError(std::string_view message);

}  // namespace zk::automation
