#pragma once
// The vocabulary every automation caller and callee shares: what a tool is,
// what a call returns (a JSON value, or a snake_case code with a lower-case
// sentence, and optional images), what a resource is and what reading it
// returns; finding either by name; and listing them as the entries of MCP's
// tools/list and resources/list replies. Plain values; any thread.

#include "framework/platform/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

struct ToolDefinition {
  std::string name;  // snake_case; unique within a table
  std::string title;
  std::string description;
  // Schema of the arguments object; a value that is not an object means the
  // arguments are not checked.
  zk::platform::Json input_schema;
  bool read_only = false;
  bool idempotent = false;
  bool destructive = false;
  // Execution modes, at most one: run on the host's worker queue; prepare off
  // the interface thread then commit on it; accept now and answer later.
  // None: run on the interface thread in the tick that takes the request.
  bool off_thread = false;
  bool prepared = false;
  bool deferred = false;
};

struct ToolImage {
  std::string mime_type;  // "image/png", "image/jpeg"
  std::vector<std::uint8_t> data;
};

struct ToolCallResult {
  bool ok = false;
  zk::platform::Json json = zk::platform::Json::MakeObject();  // empty object when failed
  std::string error_code;                                      // snake_case; empty on success
  std::string message;                                         // lower-case sentence; empty on success
  std::vector<ToolImage> images;

  static ToolCallResult Success(zk::platform::Json json);
  // The message passes through the installed UI text rewrite; the code never does.
  static ToolCallResult Error(std::string code, std::string message);
};

struct ResourceDefinition {
  std::string uri;  // under the application's scheme, e.g. "montra://agent/guide"
  std::string name;
  std::string title;
  std::string description;
  std::string mime_type;
  std::optional<std::int64_t> size;
  std::vector<std::string> audience;
  std::optional<double> priority;
  std::string last_modified;
};

struct ResourceContent {
  std::string uri;
  std::string mime_type;
  std::string text;
  std::string blob;  // base64 text of binary content, already encoded by the reader

  static ResourceContent Text(std::string uri, std::string text, std::string mime_type);
  static ResourceContent Blob(std::string uri, std::string blob, std::string mime_type);
};

struct ResourceReadResult {
  bool ok = false;
  std::vector<ResourceContent> contents;
  std::string error_code;
  std::string message;

  static ResourceReadResult Success(ResourceContent content);
  static ResourceReadResult Success(std::vector<ResourceContent> contents);
  static ResourceReadResult Error(std::string code, std::string message);
};

// The first entry whose name (uri) equals the given one byte for byte, or null.
const ToolDefinition* FindTool(const std::vector<ToolDefinition>& tools, std::string_view name);
const ResourceDefinition* FindResource(const std::vector<ResourceDefinition>& resources, std::string_view uri);

// One object per tool, in table order: name, title, description, inputSchema
// and the annotations (the behaviour hints; openWorldHint false). Execution
// modes are not published.
zk::platform::Json ToolDefinitionsJson(const std::vector<ToolDefinition>& tools);
// One object per resource: uri and name always, the rest only when set.
zk::platform::Json ResourceDefinitionsJson(const std::vector<ResourceDefinition>& resources);

}  // namespace zk::automation
