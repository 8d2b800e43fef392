#include "framework/automation/ToolFlags.h"

#include "framework/automation/ToolSchemas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::automation {
namespace {

using zk::platform::Json;

ToolDefinition SeekDemo() {
  ToolDefinition tool;
  tool.name = "seek_demo";
  Json properties = Json::MakeObject();
  properties.Set("at_seconds", NumberSchema(0, std::nullopt, "Where to go."));
  properties.Set("clip_ids", ArraySchema(IntegerSchema(1, std::nullopt, ""), 0, std::nullopt, false, ""));
  properties.Set("names", ArraySchema(StringSchema(""), 0, std::nullopt, false, ""));
  properties.Set("loop", BooleanSchema(""));
  properties.Set("mode", EnumSchema({"fast", "exact"}, ""));
  properties.Set("sequence_id", IntegerSchema(0, std::nullopt, ""));
  properties.Set("offset", IntegerSchema(-100, std::nullopt, ""));
  tool.input_schema = ObjectSchema(properties, {"at_seconds"});
  return tool;
}

TEST(ToolFlags, SpellingOfFlags) {
  const std::pair<const char*, const char*> rows[] = {
      {"sequence_id", "--sequence-id"}, {"clipIds", "--clip-ids"}, {"IDList", "--idlist"},
      {"scale2D", "--scale2-d"},        {"_x__y_", "--x-y-"},      {"at seconds", "--at-seconds"},
  };
  for (const auto& [property, flag] : rows) EXPECT_EQ(FlagForProperty(property), flag) << property;
  const ToolDefinition tool = SeekDemo();
  EXPECT_EQ(PropertyForFlag(tool, "--sequence-id"), "sequence_id");
  EXPECT_EQ(PropertyForFlag(tool, "--sequence_id"), "sequence_id");
  EXPECT_EQ(PropertyForFlag(tool, "--Sequence-Id"), "");
  EXPECT_EQ(PropertyForFlag(tool, "--sequence-id=1"), "");
}

TEST(ToolFlags, AmbiguousTables) {
  ToolDefinition clash;
  clash.name = "clash";
  Json properties = Json::MakeObject();
  properties.Set("a_b", StringSchema(""));
  properties.Set("a-b", StringSchema(""));
  clash.input_schema = ObjectSchema(properties, {});
  std::string error;
  EXPECT_FALSE(ToolFlagsAreUnambiguous({clash}, &error));
  EXPECT_EQ(error, "clash spells both `a-b` and `a_b` as --a-b, so one of them cannot be reached.");
  EXPECT_EQ(PropertyForFlag(clash, "--a-b"), "a-b");
  EXPECT_EQ(PropertyForFlag(clash, "--a_b"), "a_b");
  ToolDefinition hatch;
  hatch.name = "hatch";
  Json one = Json::MakeObject();
  one.Set("arguments", StringSchema(""));
  hatch.input_schema = ObjectSchema(one, {});
  EXPECT_FALSE(ToolFlagsAreUnambiguous({hatch}, &error));
  EXPECT_EQ(error, "hatch takes `arguments`, whose flag is the raw JSON escape hatch, so it cannot be typed.");
  EXPECT_TRUE(ToolFlagsAreUnambiguous({SeekDemo()}, &error));
}

TEST(ToolFlags, ArgumentsFromTokens) {
  const ToolDefinition tool = SeekDemo();
  struct Row {
    std::vector<std::string> tokens;
    const char* arguments;  // compact JSON when accepted
    const char* error;      // empty when accepted
  };
  const Row rows[] = {
      {{"--at-seconds", "12.5"}, R"({"at_seconds":12.5})", ""},
      {{"--at-seconds", "12"}, R"({"at_seconds":12})", ""},
      {{"--at-seconds", "1e3"}, R"({"at_seconds":1000})", ""},
      {{"--at-seconds=2", "--loop"}, R"({"at_seconds":2,"loop":true})", ""},
      {{"--loop", "--at-seconds", "2"}, R"({"at_seconds":2,"loop":true})", ""},
      {{"--at-seconds", "2", "--loop", "false"}, R"({"at_seconds":2,"loop":false})", ""},
      {{"--at-seconds", "2", "--offset", "-5"}, R"({"at_seconds":2,"offset":-5})", ""},
      {{"--at-seconds", "2", "--sequence-id", "007"}, R"({"at_seconds":2,"sequence_id":7})", ""},
      {{"--at-seconds", "2", "--clip-ids", "4,5", "--clip-ids", "6"}, R"({"at_seconds":2,"clip_ids":[4,5,6]})", ""},
      {{"--at-seconds", "2", "--clip-ids", ",4,,5,"}, R"({"at_seconds":2,"clip_ids":[4,5]})", ""},
      {{"--at-seconds", "2", "--clip-ids", ""}, R"({"at_seconds":2,"clip_ids":[]})", ""},
      {{"--at-seconds", "2", "--names", "a, b"}, R"({"at_seconds":2,"names":["a"," b"]})", ""},
      {{"at_seconds=3"}, R"({"at_seconds":3})", ""},
      {{"--sequence-id", "1", "--arguments", R"({"sequence_id":2,"at_seconds":1})"},
       R"({"at_seconds":1,"sequence_id":2})",
       ""},
      {{"--arguments", R"({"sequence_id":2,"at_seconds":1})", "--sequence-id", "1"},
       R"({"at_seconds":1,"sequence_id":1})",
       ""},
      {{}, nullptr, "seek_demo needs --at-seconds."},
      {{"--at-seconds", "2", "--loop", "maybe"}, nullptr, "`loop` takes true or false, and got text."},
      {{"--at-seconds", "2", "--sequence-id", "1e3"}, nullptr, "`sequence_id` takes a whole number, and got text."},
      {{"--at-seconds", "1", "--sequence-id", "1", "--sequence_id", "2"},
       nullptr,
       "`--sequence_id` was given more than once, and it takes a single value."},
      {{"sequence_id=1", "--sequence-id", "2"},
       nullptr,
       "`--sequence-id` was given more than once, and it takes a single value."},
      {{"--mode"}, nullptr, "--mode needs a value."},
      {{"--mode", "--loop"}, nullptr, "--mode needs a value."},
      {{"--speed", "2"},
       nullptr,
       "--speed is not an option for seek_demo. It takes: --at-seconds, --clip-ids, --loop, --mode, --names, --offset, "
       "--sequence-id."},
      {{"fast"}, nullptr, "arguments are `--flag value` pairs, and `fast` is not one."},
      {{"--arguments"}, nullptr, "--arguments needs a JSON object."},
      {{"--arguments", "5"}, nullptr, "--arguments takes a JSON object."},
      {{"--arguments", "{\"a\":"}, nullptr, nullptr},  // the parser's own text follows
  };
  for (const Row& row : rows) {
    std::string error = "stale";
    const Json arguments = ParseToolArguments(row.tokens, &error, &tool);
    const std::string label = row.tokens.empty() ? "(none)" : row.tokens.front() + "...";
    if (row.arguments) {
      EXPECT_EQ(error, "") << label;
      EXPECT_EQ(arguments.Write(), row.arguments) << label;
    } else if (row.error) {
      EXPECT_EQ(error, row.error) << label;
    } else {
      EXPECT_EQ(error.rfind("--arguments takes a JSON object: ", 0), 0u) << error;
    }
  }
  std::string error;
  EXPECT_EQ(ParseToolArguments({"a=1", "--arguments", "{\"b\":2}"}, &error, nullptr).Write(), R"({"a":1,"b":2})");
  EXPECT_EQ(error, "");
  ParseToolArguments({"--x", "1"}, &error, nullptr);
  EXPECT_EQ(error, "`--x` cannot be read without the tool's arguments. Name a tool this application has.");
}

TEST(ToolFlags, DescriptionsAndHints) {
  ToolDefinition tool = SeekDemo();
  const std::vector<std::string> lines = DescribeToolArguments(tool);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "--at-seconds <number>, required. Where to go.");
  EXPECT_EQ(lines[1], "--clip-ids <whole number, repeatable or comma separated>");
  EXPECT_EQ(lines[2], "--loop [true|false]");
  EXPECT_EQ(lines[3], "--mode <text>, one of fast, exact");
  EXPECT_EQ(
      ToolSignatureHint(tool),
      "seek_demo --at-seconds <at_seconds> [--clip-ids <clip_ids>] [--loop] [--mode fast|exact] [--names <names>] "
      "[--offset <offset>] [--sequence-id <sequence_id>]");
  ToolDefinition bare;
  bare.name = "ping";
  bare.input_schema = EmptyObjectSchema();
  EXPECT_EQ(ToolSignatureHint(bare), "ping");
  EXPECT_TRUE(DescribeToolArguments(bare).empty());
}

}  // namespace
}  // namespace zk::automation
