#include "framework/ui/element/TextInputClient.h"

#include <algorithm>

namespace zk::ui {
namespace {

bool IsLineBreak(wchar_t c) {
  return c == L'\n' || c == L'\r';
}

}  // namespace

std::size_t TextInputClient::TextInputLineBoundary(bool forward) const {
  const std::wstring t = TextForTextInput();
  std::size_t i = std::min(TextInputSelectionEndpoints().second, t.size());
  if (forward) {
    while (i < t.size() && !IsLineBreak(t[i])) ++i;
  } else {
    while (i > 0 && !IsLineBreak(t[i - 1])) --i;
  }
  return i;
}

TextInputReplacement TextInputClient::PrepareTextInputReplacement(std::size_t start, std::size_t length,
                                                                  const std::wstring& text) const {
  const std::wstring t = TextForTextInput();
  const std::size_t s = std::min(start, t.size());
  const std::size_t l = std::min(length, t.size() - s);
  if (!HasComposition()) return {s, l, text, 0};
  const auto [cs, cl] = CompositionRange();
  const auto [rs, rl] = CompositionReplacementRange();
  const std::size_t e = s + l;
  const std::size_t lo = std::min(s, cs);
  // The composition may claim more than the text holds; never read past it.
  const std::size_t hi = std::min(std::max(e, cs + cl), t.size());
  TextInputReplacement r;
  r.start = lo;
  r.text = t.substr(lo, s - lo) + text + t.substr(e, hi > e ? hi - e : 0);
  // Model characters: the composition's shown characters count as the model
  // characters they stand for.
  const long long replaced =
      static_cast<long long>(hi - lo) - static_cast<long long>(cs + cl) + static_cast<long long>(rs + rl);
  r.length = replaced > 0 ? static_cast<std::size_t>(replaced) : 0;
  r.insertionOffset = s - lo;
  return r;
}

}  // namespace zk::ui
