#include "framework/text/LineBreaking.h"

#include <unicode/ubrk.h>

#include "framework/text/detail/Utf16Text.h"

namespace zk::text {
namespace {

bool IsWhite(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == 0x3000;
}

}  // namespace

std::vector<std::size_t> LineBreakOpportunities(std::wstring_view text) {
  std::vector<std::size_t> breaks;
  if (text.empty()) return breaks;
  const detail::Utf16Text utf16 = detail::ToUtf16Indexed(text);
  const std::vector<UChar>& u16 = utf16.units;
  const std::vector<std::size_t>& charOf = utf16.charOf;
  UErrorCode status = U_ZERO_ERROR;
  // The root locale's rules: the break rules do not depend on the process locale.
  UBreakIterator* it = ubrk_open(UBRK_LINE, "", u16.data(), static_cast<int32_t>(u16.size()), &status);
  if (U_SUCCESS(status)) {
    for (int32_t p = ubrk_following(it, 0); p != UBRK_DONE; p = ubrk_next(it)) {
      const std::size_t at = charOf[static_cast<std::size_t>(p)];
      if (breaks.empty() || breaks.back() != at) breaks.push_back(at);
    }
  }
  if (it != nullptr) ubrk_close(it);
  if (breaks.empty() || breaks.back() != text.size()) breaks.push_back(text.size());
  return breaks;
}

std::vector<WrappedLine> WrapText(std::wstring_view text, const FontRequest& font, float maxWidth) {
  std::vector<WrappedLine> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring_view para = text.substr(start, end - start);
    const ShapedLine shaped = ShapeLine(para, font);
    const std::vector<std::size_t> breaks = LineBreakOpportunities(para);
    // Width of [a, b) without its trailing white space.
    auto widthOf = [&](std::size_t a, std::size_t b) {
      while (b > a && IsWhite(para[b - 1])) --b;
      float w = 0.0f;
      for (std::size_t i = a; i < b; ++i) w += shaped.charAdvances[i];
      return w;
    };
    std::size_t lineStart = 0;
    std::size_t k = 0;
    if (para.empty()) lines.push_back({start, 0, 0.0f});
    while (lineStart < para.size()) {
      // The furthest break that keeps the line within the width.
      std::size_t best = lineStart;
      while (k < breaks.size() && breaks[k] <= lineStart) ++k;
      std::size_t j = k;
      while (j < breaks.size() && widthOf(lineStart, breaks[j]) <= maxWidth) best = breaks[j++];
      if (best == lineStart) {
        // Not even the first word fits: cut it between characters (at least one).
        const std::size_t wordEnd = k < breaks.size() ? breaks[k] : para.size();
        best = lineStart + 1;
        while (best < wordEnd && widthOf(lineStart, best + 1) <= maxWidth) ++best;
      }
      lines.push_back({start + lineStart, best - lineStart, widthOf(lineStart, best)});
      lineStart = best;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace zk::text
