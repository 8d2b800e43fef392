#include "framework/platform/JsonStreamWriter.h"

#include "framework/platform/detail/JsonText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zk::platform {
namespace {

// The streaming writer's output as a sink of the shared text spelling.
struct StringSink {
  std::string& out;
  void Append(char c) { out.push_back(c); }
  void Append(const char* data, std::size_t size) { out.append(data, size); }
};

}  // namespace

JsonStreamWriter::JsonStreamWriter(std::string* out, int indent) : out_(*out), indent_(indent) {
  levels_.reserve(16);
}

void JsonStreamWriter::BeginObject() {
  Open('{', true);
}
void JsonStreamWriter::EndObject() {
  Close('}');
}
void JsonStreamWriter::BeginArray() {
  Open('[', false);
}
void JsonStreamWriter::EndArray() {
  Close(']');
}

void JsonStreamWriter::BeginObject(std::string_view key) {
  Key(key);
  Open('{', true);
}

void JsonStreamWriter::BeginArray(std::string_view key) {
  Key(key);
  Open('[', false);
}

void JsonStreamWriter::Key(std::string_view key) {
  BeginItem();
  WriteString(key);
  if (indent_ > 0) {
    out_.append(": ", 2);
  } else {
    out_.push_back(':');
  }
}

void JsonStreamWriter::Null() {
  BeforeValue();
  out_.append("null", 4);
  AfterValue();
}

void JsonStreamWriter::Value(std::string_view text) {
  BeforeValue();
  WriteString(text);
  AfterValue();
}

void JsonStreamWriter::WriteBool(bool value) {
  BeforeValue();
  if (value) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
  AfterValue();
}

void JsonStreamWriter::WriteInt(std::int64_t value) {
  BeforeValue();
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, static_cast<std::size_t>(result.ptr - digits));
  AfterValue();
}

void JsonStreamWriter::WriteUint(std::uint64_t value) {
  BeforeValue();
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, static_cast<std::size_t>(result.ptr - digits));
  AfterValue();
}

void JsonStreamWriter::WriteDouble(double value) {
  BeforeValue();
  StringSink sink{out_};
  detail::WriteJsonDouble(sink, value);
  AfterValue();
}

void JsonStreamWriter::BeginItem() {
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (indent_ > 0) NewLine(levels_.size());
}

void JsonStreamWriter::BeforeValue() {
  if (!levels_.empty() && !levels_.back().object) BeginItem();
}

void JsonStreamWriter::AfterValue() {
  if (levels_.empty() && indent_ > 0) out_.push_back('\n');
}

void JsonStreamWriter::Open(char bracket, bool object) {
  BeforeValue();
  out_.push_back(bracket);
  levels_.push_back(Level{object, true});
}

void JsonStreamWriter::Close(char bracket) {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  // An empty container stays on its line: "{}" and "[]".
  if (!empty && indent_ > 0) NewLine(levels_.size());
  out_.push_back(bracket);
  AfterValue();
}

void JsonStreamWriter::NewLine(std::size_t depth) {
  out_.push_back('\n');
  out_.append(static_cast<std::size_t>(indent_) * depth, ' ');
}

void JsonStreamWriter::WriteString(std::string_view text) {
  StringSink sink{out_};
  detail::WriteJsonString(sink, text);
}

}  // namespace zk::platform
