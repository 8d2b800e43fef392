#include "framework/automation/ToolLine.h"

#include "framework/automation/ToolFlags.h"
#include "framework/automation/ToolValidation.h"

#include <utility>

namespace zk::automation {

using zk::platform::Json;

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Token n (the tool name is 0) located again in the line as typed; the whole
// line when there are fewer tokens. A JSON tail is spanned to its first blank.
Span TokenSpan(std::string_view line, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t index = 0;; ++index) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) return {0, line.size()};
    const std::size_t begin = i;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      i = i < line.size() ? i + 1 : line.size();
    } else {
      while (i < line.size() && !IsBlank(line[i])) ++i;
    }
    if (index == n) return {begin, std::min(i, line.size())};
  }
}

void SetErrorSpan(std::string_view line, const std::vector<std::string>& tokens, const ToolDefinition& tool,
                  ParsedToolLine* result) {
  const auto use = [&](std::size_t index) {
    const Span span = TokenSpan(line, index);
    result->error_begin = span.begin;
    result->error_end = span.end;
  };
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const std::string& token = tokens[k];
    if (token.size() <= 2 || token.compare(0, 2, "--") != 0) continue;
    const std::string flag = token.substr(0, token.find('='));
    if (flag == "--arguments") continue;
    if (PropertyForFlag(tool, flag).empty()) {
      use(k);
      return;
    }
  }
  const Json& properties = tool.input_schema["properties"];
  if (properties.IsObject()) {
    for (const auto& [name, schema] : properties.AsObject()) {
      const std::string flag = FlagForProperty(name);
      const bool mentioned = name.empty() || result->error.find(name) != std::string::npos ||
                             result->error.find(flag) != std::string::npos;
      if (!mentioned) continue;
      if (tokens.size() >= 2) {
        for (std::size_t k = 1; k < tokens.size(); ++k) {
          const std::string& token = tokens[k];
          if (token == flag || token.rfind(flag + "=", 0) == 0 || token.rfind(name + "=", 0) == 0) {
            use(k);
            return;
          }
        }
      }
      const std::size_t quoted = line.find("\"" + name + "\"");
      if (quoted != std::string_view::npos) {
        result->error_begin = quoted;
        result->error_end = quoted + name.size() + 2;
        return;
      }
    }
  }
  if (tokens.size() >= 2) use(tokens.size() - 1);
}

}  // namespace

std::vector<std::string> TokenizeToolLine(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  while (i < line.size()) {
    if (tokens.size() == 1 && line[i] == '{') {
      tokens.emplace_back(line.substr(i));
      break;
    }
    std::string token;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          token += line[i + 1];
          i += 2;
        } else {
          token += line[i++];
        }
      }
      if (i < line.size()) ++i;  // the closing quote
    } else {
      while (i < line.size() && !IsBlank(line[i])) token += line[i++];
    }
    tokens.push_back(std::move(token));
    while (i < line.size() && IsBlank(line[i])) ++i;
  }
  return tokens;
}

bool ParseToolLine(std::string_view line, const std::vector<ToolDefinition>& tools, ParsedToolLine* result) {
  if (result == nullptr) return false;
  *result = ParsedToolLine{};
  std::vector<std::string> tokens = TokenizeToolLine(line);
  if (tokens.empty()) return true;
  result->name = tokens.front();
  result->argument_tokens.assign(tokens.begin() + 1, tokens.end());
  result->tool = FindTool(tools, result->name);
  if (result->tool == nullptr) {
    result->error = "Unknown tool: " + result->name;
    const Span span = TokenSpan(line, 0);
    result->error_begin = span.begin;
    result->error_end = span.end;
    return false;
  }
  const ToolDefinition& tool = *result->tool;
  if (result->argument_tokens.size() == 1 && !result->argument_tokens[0].empty() &&
      result->argument_tokens[0][0] == '{') {
    Json parsed;
    std::string parseError;
    if (Json::Parse(result->argument_tokens[0], &parsed, &parseError) && parsed.IsObject()) {
      result->arguments = std::move(parsed);
      ValidateToolArguments(tool.input_schema, result->arguments, &result->error);
      if (!result->error.empty()) SetErrorSpan(line, tokens, tool, result);
      return result->error.empty();
    }
    result->error = parseError.empty() ? "arguments take a JSON object." : parseError;
    const Span span = TokenSpan(line, 1);
    result->error_begin = span.begin;
    result->error_end = span.end;
    return false;
  }
  result->arguments = ParseToolArguments(result->argument_tokens, &result->error, &tool);
  if (!result->error.empty()) SetErrorSpan(line, tokens, tool, result);
  return result->error.empty();
}

}  // namespace zk::automation
