#include "framework/automation/ToolLine.h"

#include "framework/automation/ToolSchemas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::automation {
namespace {

using zk::platform::Json;

std::vector<ToolDefinition> Tools() {
  ToolDefinition seek;
  seek.name = "set_playhead";
  Json properties = Json::MakeObject();
  properties.Set("at_seconds", NumberSchema(0, 3600, ""));
  properties.Set("sequence_id", IntegerSchema(0, std::nullopt, ""));
  seek.input_schema = ObjectSchema(properties, {"at_seconds"});
  return {seek};
}

TEST(ToolLine, Tokens) {
  struct Row {
    const char* line;
    std::vector<std::string> tokens;
  };
  const Row rows[] = {
      {"", {}},
      {" \t ", {}},
      {R"(x --name "a b"c)", {"x", "--name", "a b", "c"}},
      {R"(x "say \"hi\"" "back\\slash" "\n")", {"x", "say \"hi\"", "back\\slash", "n"}},
      {R"(x "open to the end\)", {"x", "open to the end\\"}},
      {R"(x "" a"b)", {"x", "", "a\"b"}},
      {R"(x {"a": 1,  "b" } tail  )", {"x", R"({"a": 1,  "b" } tail  )"}},
      {R"(x y {"a":1})", {"x", "y", R"({"a":1})"}},
  };
  for (const Row& row : rows) EXPECT_EQ(TokenizeToolLine(row.line), row.tokens) << row.line;
}

TEST(ToolLine, ParsingWithSpans) {
  const std::vector<ToolDefinition> tools = Tools();
  struct Row {
    const char* line;
    bool ok;
    const char* error;  // a prefix of the error
    std::size_t begin;
    std::size_t end;
  };
  const Row rows[] = {
      {"", true, "", 0, 0},
      {"  nope more", false, "Unknown tool: nope", 2, 6},
      {"Set_Playhead", false, "Unknown tool: Set_Playhead", 0, 12},
      {"set_playhead --at-seconds 12.5", true, "", 0, 0},
      {R"(set_playhead {"at_seconds": 12.5})", true, "", 0, 0},
      {R"(set_playhead "{\"at_seconds\": 3}")", true, "", 0, 0},
      {R"(set_playhead {"at_seconds": 1} more)", false, "trailing content at byte 18", 13, 27},
      {R"(set_playhead {"at_seconds": 4000})", false, "`at_seconds` takes a number no larger than 3600", 14, 26},
      {R"(set_playhead {"sequence_id": 1})", false, "`at_seconds` is required.", 13, 28},
      {"set_playhead [1,2]", false, "arguments are `--flag value` pairs", 13, 18},
      {"set_playhead --at-seconds 2 --speed 3", false, "--speed is not an option for set_playhead.", 28, 35},
      {"set_playhead --at-seconds 9999", false, "`at_seconds` takes a number no larger", 13, 25},
      {"set_playhead --sequence-id 1", false, "set_playhead needs --at-seconds.", 27, 28},  // the last token
  };
  for (const Row& row : rows) {
    ParsedToolLine parsed;
    EXPECT_EQ(ParseToolLine(row.line, tools, &parsed), row.ok) << row.line;
    EXPECT_EQ(parsed.error.rfind(row.error, 0), 0u) << row.line << " -> " << parsed.error;
    EXPECT_EQ(parsed.error_begin, row.begin) << row.line;
    EXPECT_EQ(parsed.error_end, row.end) << row.line;
  }
  ParsedToolLine parsed;
  ASSERT_TRUE(ParseToolLine("  set_playhead --at-seconds 2", tools, &parsed));
  EXPECT_EQ(parsed.tool, &tools[0]);
  EXPECT_EQ(parsed.arguments.Write(), R"({"at_seconds":2})");
  EXPECT_FALSE(ParseToolLine("x", tools, nullptr));
}

}  // namespace
}  // namespace zk::automation
