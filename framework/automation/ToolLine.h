#pragma once
// A tool line: one line a person types to run a tool, in the flag form
// (`set_playhead --at-seconds 12.5`) or the JSON form
// (`set_playhead {"at_seconds": 12.5}`). The line is split into tokens, the
// tool found, its arguments built and checked; a problem is one sentence with
// the byte span of the line it is about, for the editor to underline. Pure;
// any thread.

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

struct ParsedToolLine {
  std::string name;                          // the first token, unquoted
  std::vector<std::string> argument_tokens;  // every token after it
  zk::platform::Json arguments = zk::platform::Json::MakeObject();
  std::string error;            // empty when the line parsed and passed its checks
  std::size_t error_begin = 0;  // byte span of the line the error is about
  std::size_t error_end = 0;
  const ToolDefinition* tool = nullptr;  // into the table; valid while it is unchanged
};

// Blanks are space and tab. A double-quoted token takes backslash-escaped
// characters literally; right after the tool name, a "{" starts one token
// that runs to the end of the line.
std::vector<std::string> TokenizeToolLine(std::string_view line);

// True for an empty line, or a known tool whose arguments pass every check.
bool ParseToolLine(std::string_view line, const std::vector<ToolDefinition>& tools, ParsedToolLine* result);

}  // namespace zk::automation
