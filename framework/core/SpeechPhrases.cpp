#include "framework/core/SpeechPhrases.h"

#include "framework/core/CharClass.h"

#include <algorithm>

namespace zk {

std::wstring NormalizeSpeechWord(std::wstring_view word) {
  size_t begin = 0;
  size_t end = word.size();
  while (begin < end && !IsAlnum(static_cast<char32_t>(word[begin]))) ++begin;
  while (end > begin && !IsAlnum(static_cast<char32_t>(word[end - 1]))) --end;
  std::wstring out;
  out.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) out.push_back(static_cast<wchar_t>(ToLower(static_cast<char32_t>(word[i]))));
  return out;
}

std::span<const std::wstring> DefaultFillerPhrases(std::wstring_view language) {
  static const std::vector<std::wstring> kEnglish = {L"um", L"uh", L"umm", L"uhh", L"erm",
                                                     L"er", L"ah", L"hmm", L"mmm", L"mm"};
  std::wstring code;
  for (wchar_t c : language) {
    if (c == L'_') c = L'-';
    if (c == L'-') break;
    code.push_back(static_cast<wchar_t>(ToLower(static_cast<char32_t>(c))));
  }
  if (code.empty() || code == L"en") return kEnglish;
  return {};
}

std::vector<SpeechPhraseMatch> FindSpeechPhraseMatches(std::span<const std::wstring> words,
                                                       std::span<const std::wstring> phrases) {
  std::vector<std::wstring> normalized;
  normalized.reserve(words.size());
  for (const std::wstring& w : words) normalized.push_back(NormalizeSpeechWord(w));

  std::vector<std::vector<std::wstring>> tokenized;
  for (const std::wstring& phrase : phrases) {
    std::vector<std::wstring> tokens;
    size_t i = 0;
    while (i < phrase.size()) {
      while (i < phrase.size() && IsSpace(static_cast<char32_t>(phrase[i]))) ++i;
      size_t start = i;
      while (i < phrase.size() && !IsSpace(static_cast<char32_t>(phrase[i]))) ++i;
      if (i > start) {
        std::wstring token = NormalizeSpeechWord(std::wstring_view(phrase).substr(start, i - start));
        if (!token.empty()) tokens.push_back(std::move(token));
      }
    }
    if (!tokens.empty()) tokenized.push_back(std::move(tokens));
  }
  std::stable_sort(tokenized.begin(), tokenized.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });

  std::vector<SpeechPhraseMatch> matches;
  size_t i = 0;
  while (i < normalized.size()) {
    size_t advance = 1;
    for (const auto& tokens : tokenized) {
      if (tokens.size() > normalized.size() - i) continue;
      // An empty word never equals a token: tokens are never empty.
      if (std::equal(tokens.begin(), tokens.end(), normalized.begin() + static_cast<std::ptrdiff_t>(i))) {
        matches.push_back({i, tokens.size()});
        advance = tokens.size();
        break;
      }
    }
    i += advance;
  }
  return matches;
}

}  // namespace zk
