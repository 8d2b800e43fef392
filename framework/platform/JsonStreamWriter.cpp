#include "framework/platform/JsonStreamWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zk::platform {
namespace {

// Bytes written escaped: controls, the double quote and the backslash.
constexpr std::array<bool, 256> MakeEscapeTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}
constexpr auto kNeedsEscape = MakeEscapeTable();

// The position of the first byte from `from` on that is written escaped; `size` when none.
std::size_t FirstToEscape(const char* data, std::size_t from, std::size_t size) {
  while (from < size && !kNeedsEscape[static_cast<unsigned char>(data[from])]) ++from;
  return from;
}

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
  if (!std::isfinite(value)) {
    out_.push_back('0');
  } else {
    // 17 significant digits in the "%g" form: every double reads back exactly, and
    // the text does not depend on the C locale.
    char digits[40];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
    out_.append(digits, static_cast<std::size_t>(result.ptr - digits));
  }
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
  static constexpr char kHex[] = "0123456789abcdef";
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t run = 0;  // start of the pending run of bytes copied unchanged
  out_.push_back('"');
  for (std::size_t i = FirstToEscape(data, 0, n); i < n; i = FirstToEscape(data, run, n)) {
    const auto c = static_cast<unsigned char>(data[i]);
    out_.append(data + run, i - run);
    run = i + 1;
    char escaped[6] = {'\\', 0, 0, 0, 0, 0};
    std::size_t length = 2;
    switch (c) {
      case '"':
        escaped[1] = '"';
        break;
      case '\\':
        escaped[1] = '\\';
        break;
      case '\b':
        escaped[1] = 'b';
        break;
      case '\t':
        escaped[1] = 't';
        break;
      case '\n':
        escaped[1] = 'n';
        break;
      case '\f':
        escaped[1] = 'f';
        break;
      case '\r':
        escaped[1] = 'r';
        break;
      default:
        escaped[1] = 'u';
        escaped[2] = '0';
        escaped[3] = '0';
        escaped[4] = kHex[c >> 4];
        escaped[5] = kHex[c & 0xF];
        length = 6;
        break;
    }
    out_.append(escaped, length);
  }
  if (n > run) out_.append(data + run, n - run);
  out_.push_back('"');
}

}  // namespace zk::platform
