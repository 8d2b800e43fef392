#pragma once
// Tool arguments written as flags, the way people type them on a command line
// or a tool line: `set_playhead --at-seconds 12.5 --clip-ids 4,5`.
//
// Property names (snake_case) are spelled as flags by one rule (sequence_id ->
// --sequence-id); a typed flag finds its property by that spelling or by the
// raw name after the dashes. Values are typed by the tool's schema; arrays
// collect repeated flags and comma-separated lists; `--arguments {json}` sets
// members directly. Reading stops at the first problem with one sentence, and
// what passes here also passes the host's validation of the same schema.
// Pure functions; any thread.

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::automation {

std::string FlagForProperty(std::string_view property);
// The property the flag names, or empty.
std::string PropertyForFlag(const ToolDefinition& tool, std::string_view flag);
// False at the first tool whose flags collide or that has a property spelled --arguments.
bool ToolFlagsAreUnambiguous(const std::vector<ToolDefinition>& tools, std::string* error = nullptr);

zk::platform::Json ParseToolArguments(const std::vector<std::string>& tokens, std::string* error,
                                      const ToolDefinition* tool);
bool MissingRequiredArguments(const ToolDefinition& tool, const zk::platform::Json& arguments, std::string* error);

// One line per property, in key order: "--clip-ids <whole number, repeatable or comma separated>, required. ..."
std::vector<std::string> DescribeToolArguments(const ToolDefinition& tool);
// "seek_demo --at-seconds <at_seconds> [--loop] [--mode fast|exact]"
std::string ToolSignatureHint(const ToolDefinition& tool);
// The table on standard output, as text or as the MCP tools list; returns 0.
int PrintToolList(const std::vector<ToolDefinition>& tools, bool json);

}  // namespace zk::automation
