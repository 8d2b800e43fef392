#pragma once
// Internal to zk_platform: the bytes behind "%XX" escapes of a URI part
// ("a%20b" -> "a b"; either letter case). None for an escape cut short or not
// made of two hexadecimal digits. "%00" decodes to a NUL byte: callers that make
// a path of the result refuse it.

#include <optional>
#include <string>
#include <string_view>

namespace zk::platform::detail {

inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace zk::platform::detail
