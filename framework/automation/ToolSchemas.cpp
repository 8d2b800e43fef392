#include "framework/automation/ToolSchemas.h"

#include <utility>

namespace zk::automation {

using zk::platform::Json;

namespace {

Json Typed(const char* type, std::string description) {
  Json schema = Json::MakeObject();
  schema.Set("type", Json(type));
  if (!description.empty()) schema.Set("description", Json(std::move(description)));
  return schema;
}

}  // namespace

Json EmptyObjectSchema() {
  Json schema = Json::MakeObject();
  schema.Set("type", Json("object"));
  schema.Set("additionalProperties", Json(false));
  return schema;
}

Json IntegerSchema(std::int64_t minimum, std::optional<std::int64_t> maximum, std::string description) {
  Json schema = Typed("integer", std::move(description));
  schema.Set("minimum", Json(minimum));
  if (maximum) schema.Set("maximum", Json(*maximum));
  return schema;
}

Json NumberSchema(double minimum, std::optional<double> maximum, std::string description) {
  Json schema = Typed("number", std::move(description));
  schema.Set("minimum", Json(minimum));
  if (maximum) schema.Set("maximum", Json(*maximum));
  return schema;
}

Json StringSchema(std::string description) {
  return Typed("string", std::move(description));
}

Json BooleanSchema(std::string description) {
  return Typed("boolean", std::move(description));
}

Json EnumSchema(std::vector<std::string> values, std::string description) {
  Json schema = Typed("string", std::move(description));
  Json list = Json::MakeArray();
  for (std::string& value : values) list.Push(Json(std::move(value)));
  schema.Set("enum", std::move(list));
  return schema;
}

Json ArraySchema(Json items, std::int64_t min_items, std::optional<std::int64_t> max_items, bool unique_items,
                 std::string description) {
  Json schema = Typed("array", std::move(description));
  schema.Set("items", std::move(items));
  schema.Set("minItems", Json(min_items));
  if (max_items) schema.Set("maxItems", Json(*max_items));
  if (unique_items) schema.Set("uniqueItems", Json(true));
  return schema;
}

Json ObjectSchema(Json properties, std::vector<std::string> required) {
  Json schema = Json::MakeObject();
  schema.Set("type", Json("object"));
  schema.Set("properties", std::move(properties));
  schema.Set("additionalProperties", Json(false));
  if (!required.empty()) {
    Json names = Json::MakeArray();
    for (std::string& name : required) names.Push(Json(std::move(name)));
    schema.Set("required", std::move(names));
  }
  return schema;
}

}  // namespace zk::automation
