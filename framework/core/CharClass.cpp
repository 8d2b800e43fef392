#include "framework/core/CharClass.h"

#include <locale.h>
#include <wctype.h>
#include <clocale>
#include <initializer_list>

namespace zk {
namespace {

// One UTF-8 character-type locale for the whole process, made on first use (a function
// static is initialised thread-safely) and never freed: the _l functions read it without
// locking. Falls back to the "C" locale object when no UTF-8 locale is installed.
locale_t ClassLocale() noexcept {
  static const locale_t loc = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) return l;
    }
    return newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

bool InRange(char32_t c) noexcept {
  return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide characters are UTF-32 code points");

}  // namespace

bool IsLetter(char32_t c) noexcept {
  return InRange(c) && iswalpha_l(static_cast<wint_t>(c), ClassLocale()) != 0;
}

bool IsDigit(char32_t c) noexcept {
  return c >= U'0' && c <= U'9';
}

bool IsSpace(char32_t c) noexcept {
  return InRange(c) && iswspace_l(static_cast<wint_t>(c), ClassLocale()) != 0;
}

bool IsAlnum(char32_t c) noexcept {
  return IsDigit(c) || IsLetter(c);
}

char32_t ToLower(char32_t c) noexcept {
  if (!InRange(c)) return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), ClassLocale()));
}

char32_t ToUpper(char32_t c) noexcept {
  if (!InRange(c)) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), ClassLocale()));
}

}  // namespace zk
