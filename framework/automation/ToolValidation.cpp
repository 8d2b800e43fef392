#include "framework/automation/ToolValidation.h"

#include <cmath>
#include <string_view>

namespace zk::automation {

using zk::platform::Json;

namespace {

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string ShapeOf(const Json& value) {
  switch (value.GetKind()) {
    case Json::Kind::Null:
      return "nothing";
    case Json::Kind::Bool:
      return "true or false";
    case Json::Kind::Int:
    case Json::Kind::Uint:
      return "a whole number";
    case Json::Kind::Double:
      return "a number";
    case Json::Kind::String:
      return "text";
    case Json::Kind::Array:
      return "a list";
    case Json::Kind::Object:
      return "an object";
  }
  return "a value";
}

std::string Backquoted(std::string_view name) {
  return "`" + std::string(name) + "`";
}

// The declared property names, in ascending byte order, joined with ", ".
std::string NameList(const Json& properties) {
  std::string names;
  for (const auto& [name, schema] : properties.AsObject()) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::string JoinedStrings(const Json& array) {
  std::string joined;
  bool first = true;
  for (const Json& entry : array.AsArray()) {
    if (!first) joined += ", ";
    first = false;
    joined += entry.AsStringRef();
  }
  return joined;
}

bool CheckValue(const Json& schema, const Json& value, const std::string& path, std::string* error);

bool CheckObject(const Json& schema, const Json& value, const std::string& path, std::string* error) {
  if (!value.IsObject()) return Fail(error, path + " takes an object, and got " + ShapeOf(value) + ".");
  const Json& properties = schema["properties"];
  if (schema.Has("additionalProperties") && !schema["additionalProperties"].AsBool(true)) {
    for (const auto& [name, member] : value.AsObject()) {
      if (properties.IsObject() && properties.Has(name)) continue;
      std::string text = "There is no argument named " + Backquoted(name) + ".";
      if (properties.IsObject() && properties.Size() > 0) {
        text += " It takes: " + NameList(properties) + ".";
      } else {
        text += " This tool takes none.";
      }
      return Fail(error, std::move(text));
    }
  }
  for (const Json& required : schema["required"].AsArray()) {
    const std::string& name = required.AsStringRef();
    if (!value.Has(name)) return Fail(error, Backquoted(name) + " is required.");
  }
  if (properties.IsObject()) {
    for (const auto& [name, member] : value.AsObject()) {
      if (!properties.Has(name)) continue;
      if (!CheckValue(properties[name], member, Backquoted(name), error)) return false;
    }
  }
  return true;
}

bool CheckBounds(const Json& schema, const Json& value, const std::string& path, const char* kind, bool whole,
                 std::string* error) {
  const double v = value.AsDouble();
  if (!std::isfinite(v))
    return Fail(error, path + (whole ? " takes a finite whole number." : " takes a finite number."));
  if (schema.Has("minimum") && v < schema["minimum"].AsDouble()) {
    return Fail(error, path + " takes " + kind + " no smaller than " + schema["minimum"].Write() + ", and got " +
                           value.Write() + ".");
  }
  if (schema.Has("maximum") && v > schema["maximum"].AsDouble()) {
    return Fail(error, path + " takes " + kind + " no larger than " + schema["maximum"].Write() + ", and got " +
                           value.Write() + ".");
  }
  return true;
}

bool CheckValue(const Json& schema, const Json& value, const std::string& path, std::string* error) {
  if (!schema.IsObject()) return true;
  const std::string_view type = schema["type"].AsStringView();
  if (type == "object") return CheckObject(schema, value, path, error);
  if (type == "integer") {
    if (!value.IsInteger()) return Fail(error, path + " takes a whole number, and got " + ShapeOf(value) + ".");
    return CheckBounds(schema, value, path, "a whole number", true, error);
  }
  if (type == "number") {
    if (!value.IsNumber()) return Fail(error, path + " takes a number, and got " + ShapeOf(value) + ".");
    return CheckBounds(schema, value, path, "a number", false, error);
  }
  if (type == "boolean") {
    if (!value.IsBool()) return Fail(error, path + " takes true or false, and got " + ShapeOf(value) + ".");
    return true;
  }
  if (type == "string") {
    if (!value.IsString()) return Fail(error, path + " takes text, and got " + ShapeOf(value) + ".");
    const Json& options = schema["enum"];
    if (options.IsArray()) {
      for (const Json& option : options.AsArray()) {
        if (option.AsStringView() == value.AsStringView()) return true;
      }
      return Fail(error, path + " takes one of " + JoinedStrings(options) + ", and got `" +
                             std::string(value.AsStringView()) + "`.");
    }
    return true;
  }
  if (type == "array") {
    if (!value.IsArray()) return Fail(error, path + " takes a list, and got " + ShapeOf(value) + ".");
    const std::size_t n = value.Size();
    if (schema.Has("minItems") && static_cast<std::int64_t>(n) < schema["minItems"].AsInt()) {
      return Fail(error,
                  path + " needs at least " + schema["minItems"].Write() + " and got " + std::to_string(n) + ".");
    }
    if (schema.Has("maxItems") && static_cast<std::int64_t>(n) > schema["maxItems"].AsInt()) {
      return Fail(error, path + " takes at most " + schema["maxItems"].Write() + " and got " + std::to_string(n) + ".");
    }
    if (schema["uniqueItems"].AsBool(false)) {
      std::vector<std::string> seen;
      for (const Json& element : value.AsArray()) {
        std::string text = element.Write();
        for (const std::string& earlier : seen) {
          if (earlier == text) return Fail(error, path + " lists " + text + " more than once.");
        }
        seen.push_back(std::move(text));
      }
    }
    std::size_t k = 0;
    for (const Json& element : value.AsArray()) {
      ++k;
      if (!CheckValue(schema["items"], element, path + " item " + std::to_string(k), error)) return false;
    }
    return true;
  }
  return true;
}

}  // namespace

bool ValidateToolArguments(const Json& schema, const Json& arguments, std::string* error) {
  if (!schema.IsObject()) return true;
  return CheckObject(schema, arguments, "arguments", error);
}

bool ValidateToolTable(const std::vector<ToolDefinition>& tools, std::string* error) {
  std::vector<std::string_view> seen;
  for (const ToolDefinition& tool : tools) {
    if (int{tool.off_thread} + int{tool.prepared} + int{tool.deferred} > 1) {
      return Fail(error, Backquoted(tool.name) + " declares more than one automation execution mode.");
    }
    for (const std::string_view earlier : seen) {
      if (earlier == tool.name) {
        return Fail(error, "Two tools are named " + Backquoted(tool.name) + ", so the second one can never be called.");
      }
    }
    seen.push_back(tool.name);
    const Json& properties = tool.input_schema["properties"];
    for (const Json& required : tool.input_schema["required"].AsArray()) {
      const std::string& name = required.AsStringRef();
      if (!properties.IsObject() || !properties.Has(name)) {
        return Fail(error, Backquoted(tool.name) + " requires " + Backquoted(name) +
                               ", which its schema does not declare, so every call to it is refused.");
      }
    }
  }
  return true;
}

}  // namespace zk::automation
