#include "framework/core/NaturalOrder.h"

#include "framework/core/CharClass.h"

namespace zk {
namespace {

bool IsDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

}  // namespace

bool NaturalTextLess(std::wstring_view a, std::wstring_view b) noexcept {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t zi = i;
      std::size_t zj = j;
      while (zi < a.size() && a[zi] == L'0') ++zi;
      while (zj < b.size() && b[zj] == L'0') ++zj;
      std::size_t ei = zi;
      std::size_t ej = zj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      if (ei - zi != ej - zj) return ei - zi < ej - zj;
      for (std::size_t k = 0; k < ei - zi; ++k) {
        if (a[zi + k] != b[zj + k]) return a[zi + k] < b[zj + k];
      }
      if (ei - i != ej - j) return ei - i < ej - j;
      i = ei;
      j = ej;
      continue;
    }
    const char32_t ca = ToLower(static_cast<char32_t>(a[i]));
    const char32_t cb = ToLower(static_cast<char32_t>(b[j]));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  return a.size() < b.size();
}

}  // namespace zk
