#include "framework/automation/ToolDefinitions.h"

#include "framework/text/Localization.h"

#include <utility>

namespace zk::automation {

using zk::platform::Json;

ToolCallResult ToolCallResult::Success(Json json) {
  ToolCallResult result;
  result.ok = true;
  result.json = std::move(json);
  return result;
}

ToolCallResult ToolCallResult::Error(std::string code, std::string message) {
  ToolCallResult result;
  result.error_code = std::move(code);
  result.message = zk::text::ApplyUiTextRewrite(message);
  return result;
}

ResourceContent ResourceContent::Text(std::string uri, std::string text, std::string mime_type) {
  return {std::move(uri), std::move(mime_type), std::move(text), {}};
}

ResourceContent ResourceContent::Blob(std::string uri, std::string blob, std::string mime_type) {
  return {std::move(uri), std::move(mime_type), {}, std::move(blob)};
}

ResourceReadResult ResourceReadResult::Success(ResourceContent content) {
  ResourceReadResult result;
  result.ok = true;
  result.contents.push_back(std::move(content));
  return result;
}

ResourceReadResult ResourceReadResult::Success(std::vector<ResourceContent> contents) {
  ResourceReadResult result;
  result.ok = true;
  result.contents = std::move(contents);
  return result;
}

ResourceReadResult ResourceReadResult::Error(std::string code, std::string message) {
  ResourceReadResult result;
  result.error_code = std::move(code);
  result.message = zk::text::ApplyUiTextRewrite(message);
  return result;
}

const ToolDefinition* FindTool(const std::vector<ToolDefinition>& tools, std::string_view name) {
  for (const ToolDefinition& tool : tools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

const ResourceDefinition* FindResource(const std::vector<ResourceDefinition>& resources, std::string_view uri) {
  for (const ResourceDefinition& resource : resources) {
    if (resource.uri == uri) return &resource;
  }
  return nullptr;
}

Json ToolDefinitionsJson(const std::vector<ToolDefinition>& tools) {
  Json list = Json::MakeArray();
  for (const ToolDefinition& tool : tools) {
    Json entry = Json::MakeObject();
    entry.Set("name", Json(tool.name));
    entry.Set("title", Json(tool.title));
    entry.Set("description", Json(tool.description));
    entry.Set("inputSchema", tool.input_schema);
    Json annotations = Json::MakeObject();
    annotations.Set("readOnlyHint", Json(tool.read_only));
    annotations.Set("destructiveHint", Json(tool.destructive));
    annotations.Set("idempotentHint", Json(tool.idempotent));
    annotations.Set("openWorldHint", Json(false));
    entry.Set("annotations", std::move(annotations));
    list.Push(std::move(entry));
  }
  return list;
}

Json ResourceDefinitionsJson(const std::vector<ResourceDefinition>& resources) {
  Json list = Json::MakeArray();
  for (const ResourceDefinition& resource : resources) {
    Json entry = Json::MakeObject();
    entry.Set("uri", Json(resource.uri));
    entry.Set("name", Json(resource.name));
    if (!resource.title.empty()) entry.Set("title", Json(resource.title));
    if (!resource.description.empty()) entry.Set("description", Json(resource.description));
    if (!resource.mime_type.empty()) entry.Set("mimeType", Json(resource.mime_type));
    if (resource.size) entry.Set("size", Json(*resource.size));
    Json annotations = Json::MakeObject();
    if (!resource.audience.empty()) {
      Json audience = Json::MakeArray();
      for (const std::string& who : resource.audience) audience.Push(Json(who));
      annotations.Set("audience", std::move(audience));
    }
    if (resource.priority) annotations.Set("priority", Json(*resource.priority));
    if (!resource.last_modified.empty()) annotations.Set("lastModified", Json(resource.last_modified));
    if (annotations.Size() > 0) entry.Set("annotations", std::move(annotations));
    list.Push(std::move(entry));
  }
  return list;
}

}  // namespace zk::automation
