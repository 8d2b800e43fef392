#pragma once
// Conversions between UTF-8 (files, JSON, automation, file-system paths) and
// wide text (UI text: one 32-bit code point per wchar_t).
//
// None of these functions fails or throws: every malformed input is repaired
// with U+FFFD so that text from outside can always be shown and written back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zk {

// UTF-8 bytes -> wide text, one code point per character. Every byte that does
// not begin a whole, shortest-form sequence of a scalar value (U+0000..U+10FFFF
// without the surrogates D800..DFFF) becomes one U+FFFD, and decoding goes on at
// the next byte: a truncated, overlong, surrogate or too-large sequence gives one
// U+FFFD per byte (C0 80 gives two, ED A0 80 three), as do the bytes F5..FF. An
// embedded NUL is an ordinary character. Empty input gives empty text; the result
// never has more characters than the input has bytes.
std::wstring ToWide(std::string_view utf8);

// Wide text -> UTF-8 bytes. A surrogate code point or a value above 10FFFF
// becomes U+FFFD (EF BF BD). Empty input gives empty text.
std::string ToUtf8(std::wstring_view wide);

// A file-system path made from UTF-8 bytes unchanged (the native path encoding
// is UTF-8; nothing is validated or normalised).
std::filesystem::path PathFromUtf8(std::string_view utf8);

// Wide text of a path and a path of wide text, through UTF-8. Unlike
// path::wstring() and path(std::wstring), these never depend on the process
// locale and never throw: under the "C" locale the standard conversions throw
// for any non-ASCII name.
std::wstring PathToWide(const std::filesystem::path& path);
std::filesystem::path PathFromWide(std::wstring_view wide);

namespace detail {

// Appends the UTF-8 form (1 to 4 bytes) of one code point to `text`. A
// surrogate (D800..DFFF) or a value above 10FFFF is appended as U+FFFD.
void AppendUtf8Scalar(std::string& text, std::uint32_t codePoint);

}  // namespace detail
}  // namespace zk
