#include "framework/automation/ToolFlags.h"

#include "framework/automation/ToolValidation.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace zk::automation {

using zk::platform::Json;

namespace {

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool IsFlagToken(std::string_view token) {
  return token.size() > 2 && token.substr(0, 2) == "--";
}

const Json& PropertiesOf(const ToolDefinition& tool) {
  return tool.input_schema["properties"];
}

std::vector<std::string> RequiredPropertyNames(const ToolDefinition& tool) {
  std::vector<std::string> names;
  for (const Json& entry : tool.input_schema["required"].AsArray()) {
    if (entry.IsString() && !entry.AsStringView().empty()) names.push_back(entry.AsString());
  }
  return names;
}

std::string PropertyType(const ToolDefinition* tool, const std::string& property) {
  if (tool == nullptr) return {};
  const Json& type = PropertiesOf(*tool)[property]["type"];
  return type.IsString() ? type.AsString() : std::string();
}

std::vector<std::string> EnumValues(const Json& schema) {
  std::vector<std::string> values;
  for (const Json& entry : schema["enum"].AsArray()) {
    if (entry.IsString() && !entry.AsStringView().empty()) values.push_back(entry.AsString());
  }
  return values;
}

// Whole: the conversion consumed every byte without a range error (C locale).
bool WholeInteger(const std::string& text, int64_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size()) return false;
  *out = value;
  return true;
}

bool WholeDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // The number format must not follow the user's locale: "12.5" is 12.5 everywhere.
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  const double value = c ? strtod_l(text.c_str(), &end, c) : std::strtod(text.c_str(), &end);
  if (c) freelocale(c);
  if (errno == ERANGE || end != text.c_str() + text.size()) return false;
  *out = value;
  return true;
}

Json CoerceScalar(const std::string& type, const std::string& text) {
  int64_t integer = 0;
  double number = 0;
  if (type == "boolean") {
    if (text == "true") return Json(true);
    if (text == "false") return Json(false);
    return Json(text);
  }
  if (type == "integer") return WholeInteger(text, &integer) ? Json(integer) : Json(text);
  if (type == "number") {
    if (WholeInteger(text, &integer)) return Json(integer);
    return WholeDouble(text, &number) ? Json(number) : Json(text);
  }
  if (type == "string") return Json(text);
  if (type == "object") {
    Json parsed;
    return Json::Parse(text, &parsed) && parsed.IsObject() ? parsed : Json(text);
  }
  if (text == "true") return Json(true);
  if (text == "false") return Json(false);
  return WholeInteger(text, &integer) ? Json(integer) : Json(text);
}

struct Reader {
  const ToolDefinition* tool = nullptr;
  Json arguments = Json::MakeObject();
  std::vector<std::string> once;

  bool SetScalarOnce(const std::string& property, Json value, const std::string& flag, std::string* error) {
    if (std::find(once.begin(), once.end(), property) != once.end()) {
      return Fail(error, "`" + flag + "` was given more than once, and it takes a single value.");
    }
    once.push_back(property);
    arguments.Set(property, std::move(value));
    return true;
  }

  bool Assign(const std::string& property, const std::string& text, const std::string& flag, std::string* error) {
    const std::string type = PropertyType(tool, property);
    if (tool != nullptr && type == "array") {
      const Json& itemType = PropertiesOf(*tool)[property]["items"]["type"];
      const std::string items = itemType.IsString() ? itemType.AsString() : std::string();
      Json list = arguments[property].IsArray() ? arguments[property] : Json::MakeArray();
      std::size_t start = 0;
      while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) list.Push(CoerceScalar(items, text.substr(start, end - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (!list.IsArray()) list = Json::MakeArray();
      arguments.Set(property, std::move(list));
      return true;
    }
    return SetScalarOnce(property, CoerceScalar(type, text), flag, error);
  }
};

}  // namespace

std::string FlagForProperty(std::string_view property) {
  std::string text;
  for (std::size_t i = 0; i < property.size(); ++i) {
    const char c = property[i];
    if (c == ' ' || c == '-' || c == '_') {
      if (!text.empty() && text.back() != '-') text += '-';
    } else if (c >= 'A' && c <= 'Z') {
      const char before = i > 0 ? property[i - 1] : '\0';
      const bool wordEnd = (before >= 'a' && before <= 'z') || (before >= '0' && before <= '9');
      if (!text.empty() && text.back() != '-' && wordEnd) text += '-';
      text += static_cast<char>(c - 'A' + 'a');
    } else {
      text += c;
    }
  }
  return "--" + text;
}

std::string PropertyForFlag(const ToolDefinition& tool, std::string_view flag) {
  const Json& properties = PropertiesOf(tool);
  if (!properties.IsObject()) return {};
  for (const auto& [name, schema] : properties.AsObject()) {
    if ("--" + name == flag) return name;
  }
  for (const auto& [name, schema] : properties.AsObject()) {
    if (FlagForProperty(name) == flag) return name;
  }
  return {};
}

bool ToolFlagsAreUnambiguous(const std::vector<ToolDefinition>& tools, std::string* error) {
  for (const ToolDefinition& tool : tools) {
    const Json& properties = PropertiesOf(tool);
    if (!properties.IsObject()) continue;
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& [name, schema] : properties.AsObject()) {
      const std::string flag = FlagForProperty(name);
      if (flag == "--arguments") {
        return Fail(error, tool.name + " takes `" + name +
                               "`, whose flag is the raw JSON escape hatch, so it cannot be typed.");
      }
      for (const auto& [earlierFlag, earlier] : seen) {
        if (earlierFlag == flag) {
          return Fail(error, tool.name + " spells both `" + earlier + "` and `" + name + "` as " + flag +
                                 ", so one of them cannot be reached.");
        }
      }
      seen.emplace_back(flag, name);
    }
  }
  return true;
}

bool MissingRequiredArguments(const ToolDefinition& tool, const Json& arguments, std::string* error) {
  std::string missing;
  for (const std::string& name : RequiredPropertyNames(tool)) {
    if (arguments.Has(name)) continue;
    if (!missing.empty()) missing += ", ";
    missing += FlagForProperty(name);
  }
  if (missing.empty()) return false;
  if (error) *error = tool.name + " needs " + missing + ".";
  return true;
}

Json ParseToolArguments(const std::vector<std::string>& tokens, std::string* error, const ToolDefinition* tool) {
  if (error) error->clear();
  Reader reader;
  reader.tool = tool;
  std::string local;
  std::string* sink = error ? error : &local;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string& token = tokens[k];
    if (IsFlagToken(token)) {
      const std::size_t equals = token.find('=');
      const std::string flag = token.substr(0, equals);
      const bool inline_value = equals != std::string::npos;
      const std::string value = inline_value ? token.substr(equals + 1) : std::string();
      if (flag == "--arguments") {
        std::string text;
        if (inline_value) {
          text = value;
        } else if (k + 1 < tokens.size()) {
          text = tokens[++k];
        } else {
          Fail(sink, "--arguments needs a JSON object.");
          return reader.arguments;
        }
        Json parsed;
        std::string parseError;
        if (!Json::Parse(text, &parsed, &parseError) || !parsed.IsObject()) {
          Fail(sink, "--arguments takes a JSON object" + (parseError.empty() ? std::string(".") : ": " + parseError));
          return reader.arguments;
        }
        for (const auto& [name, member] : parsed.AsObject()) reader.arguments.Set(name, member);
        continue;
      }
      if (tool == nullptr) {
        Fail(sink, "`" + flag + "` cannot be read without the tool's arguments. Name a tool this application has.");
        return reader.arguments;
      }
      const std::string property = PropertyForFlag(*tool, flag);
      if (property.empty()) {
        std::string text = flag + " is not an option for " + tool->name + ".";
        const Json& properties = PropertiesOf(*tool);
        if (properties.IsObject() && properties.Size() > 0) {
          std::string flags;
          for (const auto& [name, schema] : properties.AsObject()) {
            if (!flags.empty()) flags += ", ";
            flags += FlagForProperty(name);
          }
          text += " It takes: " + flags + ".";
        } else {
          text += " It takes none.";
        }
        Fail(sink, std::move(text));
        return reader.arguments;
      }
      if (inline_value) {
        if (!reader.Assign(property, value, flag, sink)) return reader.arguments;
        continue;
      }
      if (k + 1 < tokens.size() && !IsFlagToken(tokens[k + 1])) {
        if (!reader.Assign(property, tokens[++k], flag, sink)) return reader.arguments;
        continue;
      }
      if (PropertyType(tool, property) == "boolean") {
        if (!reader.SetScalarOnce(property, Json(true), flag, sink)) return reader.arguments;
        continue;
      }
      Fail(sink, flag + " needs a value.");
      return reader.arguments;
    }
    const std::size_t equals = token.find('=');
    if (equals != std::string::npos && equals >= 1) {
      const std::string name = token.substr(0, equals);
      if (!reader.Assign(name, token.substr(equals + 1), name, sink)) return reader.arguments;
      continue;
    }
    Fail(sink, "arguments are `--flag value` pairs, and `" + token + "` is not one.");
    return reader.arguments;
  }
  if (error && tool) {
    if (!MissingRequiredArguments(*tool, reader.arguments, error)) {
      ValidateToolArguments(tool->input_schema, reader.arguments, error);
    }
  }
  return reader.arguments;
}

namespace {

std::string ShapeWord(const Json& schema) {
  const Json& type = schema["type"];
  if (!type.IsString() || type.AsStringView().empty()) return "value";
  const std::string name = type.AsString();
  if (name == "integer") return "whole number";
  if (name == "number") return "number";
  if (name == "boolean") return "true or false";
  if (name == "string") return "text";
  if (name == "object") return "object";
  if (name == "array") {
    const Json& items = schema["items"];
    const std::string inner =
        items["type"].IsString() && !items["type"].AsStringView().empty() ? ShapeWord(items) : std::string("value");
    return inner + ", repeatable or comma separated";
  }
  return name;
}

bool IsRequired(const ToolDefinition& tool, const std::string& name) {
  for (const Json& entry : tool.input_schema["required"].AsArray()) {
    if (entry.IsString() && entry.AsStringView() == name) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> DescribeToolArguments(const ToolDefinition& tool) {
  std::vector<std::string> lines;
  const Json& properties = PropertiesOf(tool);
  if (!properties.IsObject()) return lines;
  for (const auto& [name, schema] : properties.AsObject()) {
    std::string line = FlagForProperty(name);
    line += schema["type"].AsStringView() == "boolean" ? " [true|false]" : " <" + ShapeWord(schema) + ">";
    if (IsRequired(tool, name)) line += ", required";
    const Json& options = schema["enum"];
    if (options.IsArray() && options.Size() > 0) {
      line += ", one of ";
      bool first = true;
      for (const Json& option : options.AsArray()) {
        if (!first) line += ", ";
        first = false;
        line += std::string(option.AsStringView());
      }
    }
    if (schema["description"].IsString() && !schema["description"].AsStringView().empty()) {
      line += ". " + schema["description"].AsString();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string ToolSignatureHint(const ToolDefinition& tool) {
  std::string hint = tool.name;
  const Json& properties = PropertiesOf(tool);
  if (!properties.IsObject()) return hint;
  const auto item = [&](const std::string& name, bool optional) {
    const Json& schema = properties[name];
    std::string text = FlagForProperty(name);
    const std::vector<std::string> options = EnumValues(schema);
    if (schema["type"].AsStringView() == "boolean") {
    } else if (!options.empty()) {
      text += " ";
      for (std::size_t i = 0; i < options.size(); ++i) text += (i ? "|" : "") + options[i];
    } else {
      text += " <" + name + ">";
    }
    hint += optional ? " [" + text + "]" : " " + text;
  };
  const std::vector<std::string> required = RequiredPropertyNames(tool);
  for (const std::string& name : required) item(name, false);
  for (const auto& [name, schema] : properties.AsObject()) {
    if (std::find(required.begin(), required.end(), name) == required.end()) item(name, true);
  }
  return hint;
}

int PrintToolList(const std::vector<ToolDefinition>& tools, bool json) {
  if (json) {
    std::fputs(ToolDefinitionsJson(tools).Write(2).c_str(), stdout);  // ends with its line feed
    return 0;
  }
  for (const ToolDefinition& tool : tools) {
    std::printf("  %-18s %s%s\n", tool.name.c_str(), tool.read_only ? "" : "[changes state] ",
                tool.description.c_str());
    for (const std::string& line : DescribeToolArguments(tool)) std::printf("  %-18s   %s\n", "", line.c_str());
  }
  return 0;
}

}  // namespace zk::automation
