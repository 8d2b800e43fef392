#include "framework/automation/McpSession.h"

#include "framework/automation/ToolValidation.h"
#include "framework/core/AppInfo.h"
#include "framework/core/Base64.h"
#include "framework/core/Unicode.h"

#include <utility>

namespace zk::automation {

using zk::platform::Json;

namespace {

constexpr std::int64_t kInvalidRequest = -32600;
constexpr std::int64_t kMethodNotFound = -32601;
constexpr std::int64_t kInvalidParams = -32602;
constexpr std::int64_t kNotInitialized = -32002;

constexpr const char* kInstructions =
    "Start with read-only discovery. List resources and inspect the relevant live state before changing it. Tool "
    "results carry JSON in structuredContent; use that data instead of parsing the text block. Prefer the most "
    "specific tool over simulating pointer or keyboard input. After a mutation, inspect its returned state and then "
    "read the document or status resource named by the tool description. Do not treat a successful call as visual "
    "approval: it means the stated operation completed or started. Use semantic state for editable facts and a "
    "screenshot only when the task requires pixel-level rendering judgment. When the application offers "
    "image-returning tools, use them instead of inferring pixels from semantic state or requesting a file export. "
    "Never invent an ID, enum value, path, or time; take it from a resource, a catalog, or a prior tool result.";

std::string ServerInstructions(const AppInfo& info) {
  std::string text = kInstructions;
  const std::string extra = zk::ToUtf8(info.agentHandshakeInstructions);
  if (!extra.empty()) text += " " + extra;
  return text;
}

Json RpcEnvelope(const Json& id, const char* member, Json value) {
  Json envelope = Json::MakeObject();
  envelope.Set("jsonrpc", Json("2.0"));
  envelope.Set("id", id);
  envelope.Set(member, std::move(value));
  return envelope;
}

Json TextBlock(std::string text) {
  Json block = Json::MakeObject();
  block.Set("type", Json("text"));
  block.Set("text", Json(std::move(text)));
  return block;
}

Json ToolResultJson(const ToolCallResult& result) {
  Json reply = Json::MakeObject();
  Json content = Json::MakeArray();
  if (result.ok) {
    content.Push(TextBlock(result.json.Write()));
    for (const ToolImage& image : result.images) {
      Json block = Json::MakeObject();
      block.Set("type", Json("image"));
      block.Set("data", Json(zk::EncodeBase64(image.data.data(), image.data.size())));
      block.Set("mimeType", Json(image.mime_type));
      content.Push(std::move(block));
    }
    reply.Set("structuredContent", result.json);
  } else {
    content.Push(TextBlock(result.error_code + ": " + result.message));
    Json error = Json::MakeObject();
    error.Set("code", Json(result.error_code));
    error.Set("message", Json(result.message));
    Json structured = Json::MakeObject();
    structured.Set("error", std::move(error));
    reply.Set("structuredContent", std::move(structured));
  }
  reply.Set("content", std::move(content));
  reply.Set("isError", Json(!result.ok));
  return reply;
}

}  // namespace

McpSession::McpSession(const std::vector<ToolDefinition>& tools, CallTool call_tool)
    : tools_(tools), call_tool_(std::move(call_tool)) {}

McpSession::McpSession(const std::vector<ToolDefinition>& tools, CallTool call_tool,
                       const std::vector<ResourceDefinition>& resources, ReadResource read_resource)
    : tools_(tools),
      call_tool_(std::move(call_tool)),
      resources_(&resources),
      read_resource_(std::move(read_resource)) {}

Json McpSession::ErrorResponse(const Json& id, std::int64_t code, const std::string& message) const {
  Json error = Json::MakeObject();
  error.Set("code", Json(code));
  error.Set("message", Json(message));
  return RpcEnvelope(id, "error", std::move(error));
}

Json McpSession::ResultResponse(const Json& id, Json result) const {
  return RpcEnvelope(id, "result", std::move(result));
}

std::optional<Json> McpSession::Handle(const Json& message) {
  if (!message.IsObject() || message["jsonrpc"].AsStringView() != "2.0" || !message["method"].IsString()) {
    return ErrorResponse(Json(), kInvalidRequest, "Invalid JSON-RPC request");
  }
  const std::string method(message["method"].AsStringView());
  const Json& params = message["params"];
  const bool hasId = message.Has("id");
  const Json& id = message["id"];

  if (method == "notifications/initialized") {
    if (initialized_) ready_ = true;
    return std::nullopt;
  }
  if (method == "notifications/cancelled" || !hasId) return std::nullopt;
  if (method == "initialize") return Initialize(id, params);
  if (!ready_) return ErrorResponse(id, kNotInitialized, "MCP connection is not initialized");

  if (method == "ping") return ResultResponse(id, Json::MakeObject());
  if (method == "tools/list") {
    Json result = Json::MakeObject();
    result.Set("tools", ToolDefinitionsJson(tools_));
    return ResultResponse(id, std::move(result));
  }
  if (method == "resources/list") {
    if (resources_ == nullptr) return ErrorResponse(id, kMethodNotFound, "Method not found: " + method);
    if (!params.IsNull() && !params.IsObject()) {
      return ErrorResponse(id, kInvalidParams, "resources/list parameters must be an object");
    }
    Json result = Json::MakeObject();
    result.Set("resources", ResourceDefinitionsJson(*resources_));
    return ResultResponse(id, std::move(result));
  }
  if (method == "resources/read") {
    if (resources_ == nullptr) return ErrorResponse(id, kMethodNotFound, "Method not found: " + method);
    return ReadResourceReply(id, params);
  }
  if (method == "tools/call") return CallToolReply(id, params);
  return ErrorResponse(id, kMethodNotFound, "Method not found: " + method);
}

Json McpSession::Initialize(const Json& id, const Json& params) {
  if (initialized_) return ErrorResponse(id, kInvalidRequest, "MCP connection is already initialized");
  const Json& client = params["clientInfo"];
  if (!params.IsObject() || !params["protocolVersion"].IsString() || !params["capabilities"].IsObject() ||
      !client.IsObject() || !client["name"].IsString() || !client["version"].IsString()) {
    return ErrorResponse(id, kInvalidParams, "initialize requires protocolVersion, capabilities, and clientInfo");
  }
  const AppInfo& info = GetAppInfo();
  Json capabilities = Json::MakeObject();
  capabilities.Set("tools", Json::MakeObject());
  if (resources_ != nullptr) capabilities.Set("resources", Json::MakeObject());
  Json server = Json::MakeObject();
  server.Set("name", Json(info.lowerCaseId));
  server.Set("title", Json(zk::ToUtf8(info.displayName)));
  server.Set("version", Json(info.version));
  Json result = Json::MakeObject();
  result.Set("protocolVersion", Json(kMcpProtocolVersion));
  result.Set("capabilities", std::move(capabilities));
  result.Set("serverInfo", std::move(server));
  result.Set("instructions", Json(ServerInstructions(info)));
  initialized_ = true;
  return ResultResponse(id, std::move(result));
}

Json McpSession::ReadResourceReply(const Json& id, const Json& params) {
  if (!params.IsObject() || !params["uri"].IsString()) {
    return ErrorResponse(id, kInvalidParams, "resources/read requires a resource URI");
  }
  const std::string uri(params["uri"].AsStringView());
  if (FindResource(*resources_, uri) == nullptr) return ErrorResponse(id, kInvalidParams, "Unknown resource: " + uri);
  const ResourceReadResult read =
      read_resource_ ? read_resource_(uri)
                     : ResourceReadResult::Error("app_unavailable", "this application's resources are unavailable");
  if (!read.ok) {
    return ErrorResponse(id, kNotInitialized,
                         read.error_code.empty() ? read.message : read.error_code + ": " + read.message);
  }
  Json contents = Json::MakeArray();
  for (const ResourceContent& item : read.contents) {
    Json entry = Json::MakeObject();
    entry.Set("uri", Json(item.uri.empty() ? uri : item.uri));
    if (!item.mime_type.empty()) entry.Set("mimeType", Json(item.mime_type));
    if (!item.blob.empty()) {
      entry.Set("blob", Json(item.blob));
    } else {
      entry.Set("text", Json(item.text));
    }
    contents.Push(std::move(entry));
  }
  Json result = Json::MakeObject();
  result.Set("contents", std::move(contents));
  return ResultResponse(id, std::move(result));
}

Json McpSession::CallToolReply(const Json& id, const Json& params) {
  if (!params.IsObject() || !params["name"].IsString()) {
    return ErrorResponse(id, kInvalidParams, "tools/call requires a tool name and object arguments");
  }
  const std::string name(params["name"].AsStringView());
  const ToolDefinition* tool = FindTool(tools_, name);
  if (tool == nullptr) return ErrorResponse(id, kInvalidParams, "Unknown tool: " + name);
  Json arguments = Json::MakeObject();
  if (params.Has("arguments")) {
    if (!params["arguments"].IsObject()) return ErrorResponse(id, kInvalidParams, "tool arguments must be an object");
    arguments = params["arguments"];
  }
  std::string refusal;
  if (!ValidateToolArguments(tool->input_schema, arguments, &refusal)) {
    return ErrorResponse(id, kInvalidParams, name + ": " + refusal);
  }
  const ToolCallResult result =
      call_tool_ ? call_tool_(name, arguments)
                 : ToolCallResult::Error("app_unavailable", "this application's automation is unavailable");
  return ResultResponse(id, ToolResultJson(result));
}

}  // namespace zk::automation
