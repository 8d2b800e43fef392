// Feeds arbitrary bytes to the tool-line parser as a person's typed line, over
// a table with every kind of argument. Properties: no crash; an error span
// lies inside the line; a line that parses gives arguments its tool's schema
// accepts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "framework/automation/ToolLine.h"
#include "framework/automation/ToolSchemas.h"
#include "framework/automation/ToolValidation.h"

using zk::platform::Json;

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

const std::vector<zk::automation::ToolDefinition>& Tools() {
  static const std::vector<zk::automation::ToolDefinition> tools = [] {
    zk::automation::ToolDefinition tool;
    tool.name = "t";
    Json properties = Json::MakeObject();
    properties.Set("at_seconds", zk::automation::NumberSchema(-5, 5, ""));
    properties.Set("clip_ids", zk::automation::ArraySchema(zk::automation::IntegerSchema(0, 9, ""), 0, 4, true, ""));
    properties.Set("loop", zk::automation::BooleanSchema(""));
    properties.Set("mode", zk::automation::EnumSchema({"a", "b"}, ""));
    properties.Set("name", zk::automation::StringSchema(""));
    properties.Set("inner", zk::automation::ObjectSchema(Json::MakeObject(), {}));
    tool.input_schema = zk::automation::ObjectSchema(properties, {"at_seconds"});
    return std::vector<zk::automation::ToolDefinition>{tool};
  }();
  return tools;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  zk::automation::ParsedToolLine parsed;
  const bool ok = zk::automation::ParseToolLine(line, Tools(), &parsed);
  Check(parsed.error_begin <= parsed.error_end && parsed.error_end <= line.size(), "the error span lies in the line");
  Check(ok == parsed.error.empty(), "success and an empty error go together");
  if (ok && parsed.tool) {
    Check(zk::automation::ValidateToolArguments(parsed.tool->input_schema, parsed.arguments, nullptr),
          "parsed arguments pass the schema");
  }
  return 0;
}
