#pragma once
// How JSON text spells strings and doubles, shared by the tree writer (Json::Write)
// and the streaming writer (JsonStreamWriter), so both give the same bytes.
//
// A Sink has Append(char) and Append(const char*, std::size_t).

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace zk::platform::detail {

// Bytes written escaped: controls, the double quote and the backslash.
constexpr std::array<bool, 256> MakeJsonEscapeTable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}
inline constexpr auto kJsonNeedsEscape = MakeJsonEscapeTable();

// The string in double quotes: runs without escapes copied whole, the short escapes
// for the usual controls, \u00XX for the others. Bytes above 0x7F are copied as they
// are (the text is UTF-8 already).
template <class Sink>
void WriteJsonString(Sink& sink, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  sink.Append('"');
  const char* data = text.data();
  const std::size_t n = text.size();
  std::size_t run = 0;  // start of the pending run of bytes copied unchanged
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (!kJsonNeedsEscape[c]) continue;
    if (i > run) sink.Append(data + run, i - run);
    run = i + 1;
    char escaped[6] = {'\\', 0, '0', '0', 0, 0};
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
        escaped[4] = kHex[c >> 4];
        escaped[5] = kHex[c & 0xF];
        length = 6;
        break;
    }
    sink.Append(escaped, length);
  }
  if (n > run) sink.Append(data + run, n - run);
  sink.Append('"');
}

// 17 significant digits in the "%g" form: every double reads back exactly, and the
// text does not depend on the C locale. Infinities and NaN, which JSON cannot hold,
// are written as 0.
template <class Sink>
void WriteJsonDouble(Sink& sink, double value) {
  if (!std::isfinite(value)) {
    sink.Append('0');
    return;
  }
  char digits[40];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
  sink.Append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace zk::platform::detail
