#pragma once
// One tool call from the command line, for scripts: the words after the tool
// name become its JSON arguments, the running editor answers through the
// automation client, images the result carries are saved as files, and one
// JSON envelope goes to standard output. Exit codes: 0 success; 2 a wrong
// command line; 3 the tool failed (or its images could not be saved); 4 the
// editor is not running or not reachable ("app_unavailable").

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

int CallRunningApplication(std::string_view program, const std::string& tool, const std::vector<std::string>& words,
                           const ToolDefinition* definition);

// {"ok": true, "result": ...} or {"ok": false, "error": {"code", "message"}}.
zk::platform::Json ToolCallEnvelope(bool ok, zk::platform::Json result, const std::string& code,
                                    const std::string& message);

// Writes each image as <tool>-<n>.<png|jpg|bin> in `folder` (never replacing a
// file: -2, -3, ... are tried), each through an atomic creation. *paths
// receives the written paths; false with *error at the first failure.
bool SaveToolImageFiles(const std::string& tool, const std::vector<ToolImage>& images,
                        const std::filesystem::path& folder, zk::platform::Json* paths, std::string* error);

}  // namespace zk::automation
