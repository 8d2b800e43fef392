#include "framework/automation/ToolValidation.h"

#include "framework/automation/ToolSchemas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::automation {
namespace {

using zk::platform::Json;

Json Parsed(const char* text) {
  Json value;
  EXPECT_TRUE(Json::Parse(text, &value)) << text;
  return value;
}

// A schema as tools build them: clip ids, a sequence, a mode, a gain, flags and nested items.
Json ClipSchema() {
  Json item = Json::MakeObject();
  item.Set("start", IntegerSchema(0, std::nullopt, ""));
  Json properties = Json::MakeObject();
  properties.Set("clip_ids", ArraySchema(IntegerSchema(1, std::nullopt, ""), 1, 4, true, "Clips to change."));
  properties.Set("sequence_id", IntegerSchema(0, std::nullopt, ""));
  properties.Set("mode", EnumSchema({"ripple", "overwrite"}, ""));
  properties.Set("gain", NumberSchema(-96.0, 12.0, "Gain in dB."));
  properties.Set("solo", BooleanSchema(""));
  properties.Set("ranges", ArraySchema(ObjectSchema(item, {"start"}), 0, std::nullopt, false, ""));
  return ObjectSchema(properties, {"sequence_id"});
}

TEST(ToolSchemas, BuildersEmitExactlyTheirKeywords) {
  EXPECT_EQ(IntegerSchema(0, std::nullopt, "").Write(), R"({"minimum":0,"type":"integer"})");
  const Json number = NumberSchema(0, 1, "Opacity.");
  EXPECT_EQ(number.Write(), R"({"description":"Opacity.","maximum":1,"minimum":0,"type":"number"})");
  EXPECT_TRUE(number["minimum"].IsDouble());
  EXPECT_TRUE(number["maximum"].IsDouble());
  EXPECT_EQ(ArraySchema(StringSchema(""), 1, std::nullopt, true, "").Write(),
            R"({"items":{"type":"string"},"minItems":1,"type":"array","uniqueItems":true})");
  EXPECT_FALSE(ArraySchema(StringSchema(""), 0, 3, false, "").Has("uniqueItems"));
  EXPECT_FALSE(ObjectSchema(Json::MakeObject(), {}).Has("required"));
  EXPECT_FALSE(EmptyObjectSchema().Has("properties"));
  EXPECT_EQ(EmptyObjectSchema().Write(), R"({"additionalProperties":false,"type":"object"})");
  EXPECT_EQ(EnumSchema({}, "").Write(), R"({"enum":[],"type":"string"})");
  EXPECT_EQ(BooleanSchema("On.").Write(), R"({"description":"On.","type":"boolean"})");
}

TEST(ToolValidation, RefusalsNameTheArgument) {
  struct Row {
    const char* arguments;
    const char* refusal;  // empty: accepted
  };
  const Row rows[] = {
      {R"({"sequence_id": 3})", ""},
      {R"([1, 2])", "arguments takes an object, and got a list."},
      {R"({"sequence_id": 3, "x": 1})",
       "There is no argument named `x`. It takes: clip_ids, gain, mode, ranges, sequence_id, solo."},
      {R"({"x": 1})", "There is no argument named `x`. It takes: clip_ids, gain, mode, ranges, sequence_id, solo."},
      {R"({})", "`sequence_id` is required."},
      {R"({"sequence_id": 2.5})", "`sequence_id` takes a whole number, and got a number."},
      {R"({"sequence_id": 3.0})", "`sequence_id` takes a whole number, and got a number."},
      {R"({"sequence_id": "3"})", "`sequence_id` takes a whole number, and got text."},
      {R"({"sequence_id": -1})", "`sequence_id` takes a whole number no smaller than 0, and got -1."},
      {R"({"sequence_id": 0})", ""},
      {R"({"sequence_id": 1, "gain": 12.5})", "`gain` takes a number no larger than 12, and got 12.5."},
      {R"({"sequence_id": 1, "gain": 12})", ""},
      {R"({"sequence_id": 1, "gain": null})", "`gain` takes a number, and got nothing."},
      {R"({"sequence_id": 1, "solo": 1})", "`solo` takes true or false, and got a whole number."},
      {R"({"sequence_id": 1, "mode": "Ripple"})", "`mode` takes one of ripple, overwrite, and got `Ripple`."},
      {R"({"sequence_id": 1, "clip_ids": []})", "`clip_ids` needs at least 1 and got 0."},
      {R"({"sequence_id": 1, "clip_ids": [1, 2, 3, 4, 5]})", "`clip_ids` takes at most 4 and got 5."},
      {R"({"sequence_id": 1, "clip_ids": [1, 2, 1]})", "`clip_ids` lists 1 more than once."},
      {R"({"sequence_id": 1, "clip_ids": [1, 1.0]})", "`clip_ids` lists 1 more than once."},
      {R"({"sequence_id": 1, "clip_ids": [1, "2"]})", "`clip_ids` item 2 takes a whole number, and got text."},
      {R"({"sequence_id": 1, "clip_ids": [1, 0]})",
       "`clip_ids` item 2 takes a whole number no smaller than 1, and got 0."},
      {R"({"sequence_id": 1, "ranges": [{"start": 1}, {"start": 2, "x": 0}]})",
       "There is no argument named `x`. It takes: start."},
      {R"({"sequence_id": 1, "ranges": [{}]})", "`start` is required."},
      {R"({"sequence_id": 1, "ranges": "all"})", "`ranges` takes a list, and got text."},
      {R"({"mode": "ripple", "x": true})",
       "There is no argument named `x`. It takes: clip_ids, gain, mode, ranges, sequence_id, solo."},
  };
  const Json schema = ClipSchema();
  for (const Row& row : rows) {
    std::string refusal = "untouched";
    const bool accepted = ValidateToolArguments(schema, Parsed(row.arguments), &refusal);
    if (*row.refusal == '\0') {
      EXPECT_TRUE(accepted) << row.arguments << ": " << refusal;
      EXPECT_EQ(refusal, "untouched");
    } else {
      EXPECT_FALSE(accepted) << row.arguments;
      EXPECT_EQ(refusal, row.refusal) << row.arguments;
    }
  }
}

TEST(ToolValidation, SchemaEdges) {
  std::string refusal;
  EXPECT_TRUE(ValidateToolArguments(Json(), Parsed("[1]"), &refusal));
  EXPECT_FALSE(ValidateToolArguments(EmptyObjectSchema(), Parsed(R"({"a": 1})"), &refusal));
  EXPECT_EQ(refusal, "There is no argument named `a`. This tool takes none.");
  EXPECT_TRUE(ValidateToolArguments(EmptyObjectSchema(), Parsed("{}"), nullptr));
  EXPECT_FALSE(ValidateToolArguments(EmptyObjectSchema(), Parsed("{\"a\": 1}"), nullptr));
  // "additionalProperties" closes only when false or 0.
  EXPECT_TRUE(
      ValidateToolArguments(Parsed(R"({"type": "object", "additionalProperties": {}})"), Parsed(R"({"a": 1})")));
  EXPECT_FALSE(
      ValidateToolArguments(Parsed(R"({"type": "object", "additionalProperties": 0})"), Parsed(R"({"a": 1})")));
  // An enumeration without values accepts no text; unknown keywords are ignored.
  Json properties = Json::MakeObject();
  properties.Set("kind", EnumSchema({}, ""));
  EXPECT_FALSE(ValidateToolArguments(ObjectSchema(properties, {}), Parsed(R"({"kind": ""})"), &refusal));
  EXPECT_EQ(refusal, "`kind` takes one of , and got ``.");
  EXPECT_TRUE(
      ValidateToolArguments(Parsed(R"({"type": "object", "properties": {"s": {"type": "string", "pattern": "^a"}}})"),
                            Parsed(R"({"s": "b"})")));
  EXPECT_TRUE(ValidateToolArguments(
      Parsed(R"({"type": "object", "properties": {"a": {"type": "array", "uniqueItems": true}}})"),
      Parsed(R"({"a": [{"a": 1, "b": 2}, {"c": 1}]})")));
  EXPECT_FALSE(ValidateToolArguments(
      Parsed(R"({"type": "object", "properties": {"a": {"type": "array", "uniqueItems": true}}})"),
      Parsed(R"({"a": [{"a": 1, "b": 2}, {"b": 2, "a": 1}]})"), &refusal));
  EXPECT_EQ(refusal, R"(`a` lists {"a":1,"b":2} more than once.)");
}

ToolDefinition Tool(const char* name, Json schema = EmptyObjectSchema()) {
  ToolDefinition tool;
  tool.name = name;
  tool.input_schema = std::move(schema);
  return tool;
}

TEST(ToolValidation, TablesWithAFaultNameTheFirst) {
  std::string error;
  EXPECT_TRUE(ValidateToolTable({}, &error));
  ToolDefinition both = Tool("render");
  both.off_thread = true;
  both.deferred = true;
  ToolDefinition prepared = Tool("import_media");
  prepared.prepared = true;
  EXPECT_TRUE(ValidateToolTable({prepared, Tool("ping")}, &error));

  EXPECT_FALSE(ValidateToolTable({Tool("ping"), both, Tool("ping")}, &error));
  EXPECT_EQ(error, "`render` declares more than one automation execution mode.");
  EXPECT_FALSE(ValidateToolTable({Tool("ping"), Tool("ping")}, &error));
  EXPECT_EQ(error, "Two tools are named `ping`, so the second one can never be called.");
  ToolDefinition twiceBoth = both;
  twiceBoth.name = "ping";
  EXPECT_FALSE(ValidateToolTable({Tool("ping"), twiceBoth}, &error));
  EXPECT_EQ(error, "`ping` declares more than one automation execution mode.");

  Json properties = Json::MakeObject();
  properties.Set("clip_id", IntegerSchema(1, std::nullopt, ""));
  EXPECT_FALSE(ValidateToolTable({Tool("trim", ObjectSchema(properties, {"sequence_id"}))}, &error));
  EXPECT_EQ(error, "`trim` requires `sequence_id`, which its schema does not declare, so every call to it is refused.");
  EXPECT_FALSE(ValidateToolTable({Tool("cut", Parsed(R"({"type": "object", "required": ["at"]})"))}, &error));
  EXPECT_EQ(error, "`cut` requires `at`, which its schema does not declare, so every call to it is refused.");
}

}  // namespace
}  // namespace zk::automation
