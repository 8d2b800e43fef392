#pragma once

// ICU works on UTF-16 while our text is one wide character per code point: the text
// as UTF-16 units, with the character index each unit came from (and one more entry,
// the text's length, for the end position). Values beyond U+10FFFF become U+FFFD.

#include <unicode/umachine.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zk::text::detail {

struct Utf16Text {
  std::vector<UChar> units;
  std::vector<std::size_t> charOf;  // UTF-16 index -> character index; size units + 1
};

inline Utf16Text ToUtf16Indexed(std::wstring_view text) {
  Utf16Text out;
  out.units.reserve(text.size());
  out.charOf.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(text[i]);
    if (c > 0xFFFF && c <= 0x10FFFF) {
      out.units.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
      out.units.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      out.charOf.push_back(i);
      out.charOf.push_back(i);
    } else {
      out.units.push_back(static_cast<UChar>(c > 0x10FFFF ? 0xFFFD : c));
      out.charOf.push_back(i);
    }
  }
  out.charOf.push_back(text.size());
  return out;
}

}  // namespace zk::text::detail
