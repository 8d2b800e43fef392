#pragma once
// Unicode character classification and simple case mapping that does not depend on the
// process locale. The C library's "C" locale says that letters such as 'é' or CJK
// ideographs are not letters; these functions classify by a UTF-8 locale made once for
// the process, so they agree on every thread whatever setlocale was called with.
// Code points outside the Unicode range (or surrogates) are never letters, digits or
// space and map to themselves.

namespace zk {

// Any alphabetic character, e.g. 'é', 'ж', '字'; digits of other scripts than ASCII
// count as letters here, so that they stay inside words.
bool IsLetter(char32_t c) noexcept;
bool IsDigit(char32_t c) noexcept;      // the decimal digits '0'..'9' only
bool IsSpace(char32_t c) noexcept;      // white space, including e.g. U+3000 ideographic space
bool IsAlnum(char32_t c) noexcept;      // IsLetter or IsDigit
char32_t ToLower(char32_t c) noexcept;  // simple one-to-one mapping: 'É' -> 'é'
char32_t ToUpper(char32_t c) noexcept;  // simple one-to-one mapping: 'é' -> 'É'

}  // namespace zk
