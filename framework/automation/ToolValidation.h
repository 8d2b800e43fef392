#pragma once
// Checks of tool arguments and tool tables, each reporting the first fault in
// one sentence.
//
// ValidateToolArguments honours exactly the keywords the schema builders emit
// ("type", "properties", "additionalProperties" closing only when false or 0,
// "required", "minimum", "maximum", string "enum", "minItems", "maxItems",
// "uniqueItems", "items") and ignores every other. Refusals name the argument
// in backquotes: "`clip_id` takes a whole number, and got text." A schema
// that is not an object accepts anything. On failure the text replaces
// *error (when given); on success *error is untouched. Any thread.

#include "framework/automation/ToolDefinitions.h"
#include "framework/platform/Json.h"

#include <string>
#include <vector>

namespace zk::automation {

bool ValidateToolArguments(const zk::platform::Json& schema, const zk::platform::Json& arguments,
                           std::string* error = nullptr);

// A tool claiming two execution modes, two tools of one name, or a schema
// requiring an argument it does not declare (every call to it would fail).
// An empty table passes.
bool ValidateToolTable(const std::vector<ToolDefinition>& tools, std::string* error = nullptr);

}  // namespace zk::automation
